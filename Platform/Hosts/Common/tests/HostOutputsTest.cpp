// What the stand-in hosts leave on disk: a run that fails in any way (the
// script did not run, an output that cannot be written) leaves every earlier
// output byte for byte and no part file; a run that succeeds replaces them
// all. Both tools run over units of the tests' own whose script never loads
// (with --allow-script-errors they render like any unit).

#include <Platform/Hosts/Common/AudioFile.h>
#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The part files left in `folder` (but `except`, a user's file of that name).
std::vector<std::string> PartFiles(const std::string& folder, const std::string& except = std::string()) {
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".part" && entry.path().string() != except)
      parts.push_back(entry.path().string());
  return parts;
}

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& names) {
  for (const auto& [name, value] : names)
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  return text;
}

// A tool run through the shell, its standard output and error read from a pipe.
class CChild {
 public:
  explicit CChild(const std::string& command) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The tool handles the signals itself, even when the tests run where they are ignored.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(signal, SIG_DFL);
      ::dup2(fds[1], STDOUT_FILENO);
      ::dup2(fds[1], STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~CChild() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;

  // Reads until the output holds `text` (true) or ends (false).
  bool WaitFor(const std::string& text) {
    while (text_.find(text) == std::string::npos)
      if (!ReadSome()) return false;
    return true;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  // Waits until the tool has stopped itself (a test pause); false when it ended instead.
  bool WaitStopped() {
    int status = 0;
    while (::waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) return true;
    waited_ = true;
    return false;
  }
  // Reads to the end and waits: the exit status as waitpid gives it. A tool
  // that has not ended within `limit` seconds (a hang) is killed.
  int Wait(int limit = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wait{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) == 0) {
        ADD_FAILURE() << "the tool did not end within " << limit << " s; it is killed";
        ::kill(pid_, SIGKILL);
        break;
      }
      if (!ReadSome()) break;
    }
    int status = -1;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    return status;
  }
  const std::string& Text() const { return text_; }

 private:
  bool ReadSome() {
    char buffer[4096];
    for (;;) {
      const ssize_t read = ::read(out_, buffer, sizeof(buffer));
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) return false;
      text_.append(buffer, static_cast<size_t>(read));
      return true;
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool waited_ = false;
  std::string text_;
};

// How each tool is told the same things.
struct CHostSpelling {
  const char* name;
  std::string tool;       // the tool and its unit
  std::string signal;     // a short generated input
  std::string noSignal;   // the test signal of length 0
  std::string fileInput;  // the option that renders a file (its path follows)
  std::string render;     // what a render without input starts with
  const char* midiOut;
  const char* stateOut;
  const char* stateIn;
  const char* events;
};

const std::vector<CHostSpelling>& Hosts() {
  static const std::vector<CHostSpelling> hosts = {
      {"au-host", std::string(AU_HOST_TOOL) + " " + AU_SCRIPT_ERROR_BUNDLE, "--input test:0.1",
       "--input test:0", "--input", "", "--midi-out", "--save-state", "--load-state", "--midi-events"},
      {"aax-host", std::string(AAX_HOST_TOOL) + " " + AAX_SCRIPT_ERROR_PLUGIN,
       "render --channels 1 --signal 0.1", "render --channels 1 --signal 0", "render --channels 1 --input",
       "render", "--midi-out", "--state-out", "--state-in", "--events"},
  };
  return hosts;
}

}  // namespace

TEST(HostOutputs, AFailedRunLeavesEveryEarlierOutputAndASucceededOneReplacesThem) {
  const struct {
    const char* host;
    std::string render;    // the tool, its unit and the render, without outputs
    const char* midiOut;   // the option naming the MIDI output
    const char* stateOut;  // the option naming the saved state
  } hosts[] = {
      {"au-host", std::string(AU_HOST_TOOL) + " " + AU_SCRIPT_ERROR_BUNDLE + " --quiet --input test:0.1",
       "--midi-out", "--save-state"},
      {"aax-host",
       std::string(AAX_HOST_TOOL) + " " + AAX_SCRIPT_ERROR_PLUGIN +
           " render --quiet --signal 0.1 --channels 1",
       "--midi-out", "--state-out"},
  };
  // "{MIDI}" and "{STATE}" stand for the outputs' paths; "{FOLDER}" is a
  // folder, "{MISSING}" a path in a folder that does not exist.
  const struct {
    const char* failure;
    const char* options;
    const char* midi;
    const char* state;
    int exitCode;
    const char* message;  // with "{MIDI}", "{STATE}"... as above
  } cases[] = {
      {"the script did not run", "", "{MIDI}", "{STATE}", HostCommon::kExitScriptFailed,
       "not written, as the script did not run: {OUT}, {MIDI}, {STATE}"},
      {"the MIDI output's folder is missing", "--allow-script-errors", "{MISSING}", "{STATE}",
       HostCommon::kExitUsage, "{MISSING}: the folder {MISSING_FOLDER} does not exist"},
      {"the state's place is a folder", "--allow-script-errors", "{MIDI}", "{FOLDER}", HostCommon::kExitUsage,
       "{FOLDER}: is a folder"},
      {"the run succeeds", "--allow-script-errors", "{MIDI}", "{STATE}", HostCommon::kExitSuccess, ""},
  };
  for (const auto& host : hosts) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(host.host) + ": " + c.failure);
      pf::testing::CTempFolder dir;
      const std::string out = dir.File("out.wav", "earlier audio");
      const std::string midi = dir.File("midi.txt", "earlier MIDI");
      const std::string state = dir.File("state", "earlier state");
      const std::string folder = dir.Folder("folder");
      const std::string missing = dir / "missing/midi.txt";
      const auto expand = [&](std::string text) {
        const std::pair<std::string, std::string> names[] = {{"{OUT}", out},
                                                             {"{MIDI}", midi},
                                                             {"{STATE}", state},
                                                             {"{FOLDER}", folder},
                                                             {"{MISSING_FOLDER}", dir / "missing"},
                                                             {"{MISSING}", missing}};
        for (const auto& [name, path] : names)
          for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), path);
        return text;
      };
      const std::string log = dir / "log.txt";
      const std::string command = host.render + " " + c.options + " --output " + out + " " + host.midiOut +
                                  " " + expand(c.midi) + " " + host.stateOut + " " + expand(c.state) + " > " +
                                  log + " 2>&1";
      const int status = std::system(command.c_str());
      const std::string text = Read(log);
      ASSERT_TRUE(WIFEXITED(status)) << text;
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << text;
      EXPECT_NE(text.find(expand(c.message)), std::string::npos) << text;
      if (c.exitCode == HostCommon::kExitSuccess) {
        EXPECT_NE(Read(out), "earlier audio");
        EXPECT_EQ(Read(midi), "");  // the unit sends no MIDI
        EXPECT_NE(Read(state), "earlier state");
      } else {
        EXPECT_EQ(Read(out), "earlier audio");
        EXPECT_EQ(Read(midi), "earlier MIDI");
        EXPECT_EQ(Read(state), "earlier state");
      }
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
  }
}

// Every output is known and checked before the run: one that cannot be put in
// its place, or that would replace another output or an input, is refused
// before anything is written (exit 2, naming both); the rest of the command
// line is refused as its help says; what a run writes goes in whole.
TEST(HostOutputs, OutputsAreCheckedBeforeTheRunAndCommittedWhole) {
  // In the options and messages: {SIGNAL}, {FILEIN}, {NOSIGNAL}, {RENDER},
  // {MIDIOUT}, {STATEOUT}, {STATEIN}, {EVENTS} as the host spells them, {DIR}
  // the run's folder (also its current folder).
  const struct {
    const char* name;
    const char* options;
    int exitCode;
    std::vector<const char*> messages;  // each in the output
    const char* written;                // the output replaced by a run that succeeds ("": none)
    const char* header;                 // how the written file begins
  } cases[] = {
      {"two spellings of one output",
       "{SIGNAL} --output out.wav {MIDIOUT} ./out.wav",
       2,
       {"--output out.wav and --midi-out ./out.wav name one file"},
       "",
       ""},
      {"a relative and an absolute spelling",
       "{SIGNAL} --output out.wav {STATEOUT} {DIR}/out.wav",
       2,
       {"--output out.wav and {STATEOUT} {DIR}/out.wav name one file"},
       "",
       ""},
      {"a hard link of another output",
       "{SIGNAL} --output out.wav {MIDIOUT} hard.wav",
       2,
       {"--output out.wav and --midi-out hard.wav name one file"},
       "",
       ""},
      {"a new file through a linked folder",
       "{SIGNAL} --output new.wav {MIDIOUT} here/new.wav",
       2,
       {"--output new.wav and --midi-out here/new.wav name one file"},
       "",
       ""},
      {"the snapshot over the audio",
       "{SIGNAL} --snapshot out.wav --output ./out.wav",
       2,
       {"--output ./out.wav and --snapshot out.wav name one file"},
       "",
       ""},
      {"the audio over its input",
       "{FILEIN} in.wav --output in.wav",
       2,
       {"--output in.wav and --input in.wav name one file: an output cannot replace what the run reads"},
       "",
       ""},
      {"the state over the state read",
       "{SIGNAL} {STATEIN} state --output out.wav {STATEOUT} state",
       2,
       {"{STATEOUT} state and {STATEIN} state name one file"},
       "",
       ""},
      {"the MIDI over the events read",
       "{SIGNAL} {EVENTS} events.txt --output out.wav {MIDIOUT} events.txt",
       2,
       {"--midi-out events.txt and {EVENTS} events.txt name one file"},
       "",
       ""},
      {"a missing folder",
       "{SIGNAL} --output out.wav {MIDIOUT} missing/midi.txt",
       2,
       {"--midi-out missing/midi.txt: the folder missing does not exist"},
       "",
       ""},
      {"a folder in the state's place",
       "{SIGNAL} --output out.wav {STATEOUT} folder",
       2,
       {"{STATEOUT} folder: is a folder"},
       "",
       ""},
      {"an empty audio name", "{SIGNAL} --output ''", 2, {"--output: an empty file name"}, "", ""},
      {"a format the tool does not write",
       "{SIGNAL} --output out.mp3",
       2,
       {"out.mp3: cannot write the audio format its name says (.mp3)"},
       "",
       ""},
      {"no input to render", "{RENDER} --output out.wav", 2, {"needs --input"}, "", ""},
      {"a test signal of no length", "{NOSIGNAL} --output out.wav", 2, {"a length of more than 0"}, "", ""},
      {"an event list that does not parse",
       "{SIGNAL} --output out.wav {EVENTS} zz",
       2,
       {"MIDI event 'zz'"},
       "",
       ""},
      {"a transport of tempo 0",
       "{SIGNAL} --output out.wav --transport tempo=0",
       2,
       {"tempo must be from 1 to 1000"},
       "",
       ""},
      {"a state that does not exist",
       "{SIGNAL} --output out.wav {STATEIN} nosuch",
       1,
       {"error: nosuch: cannot open the file (No such file or directory)"},
       "",
       ""},
      {"a folder as the state",
       "{SIGNAL} --output out.wav {STATEIN} folder",
       1,
       {"error: folder: is a folder"},
       "",
       ""},
      {"the script did not run",
       "{SIGNAL} --output out.wav {MIDIOUT} midi.txt",
       3,
       {"not written, as the script did not run: out.wav, midi.txt",
        "not written to out.wav (the script did not run)"},
       "",
       ""},
      {"a user's file named like a part file",
       "{SIGNAL} --allow-script-errors --output out.wav {MIDIOUT} out.wav.part",
       0,
       {"into out.wav"},
       "out.wav",
       "RIFF"},
      {"FLAC by its name",
       "{SIGNAL} --allow-script-errors --output out.flac",
       0,
       {"into out.flac"},
       "out.flac",
       "fLaC"},
  };
  for (const CHostSpelling& host : Hosts()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(host.name) + ": " + c.name);
      pf::testing::CTempFolder dir;
      const std::vector<std::string> earlier = {"out.wav", "out.flac",   "midi.txt",    "state",
                                                "in.wav",  "events.txt", "out.wav.part"};
      for (const std::string& name : earlier) dir.File(name, "earlier " + name);
      std::filesystem::create_hard_link(dir / "out.wav", dir / "hard.wav");
      std::filesystem::create_directory_symlink(dir.Path(), dir / "here");
      dir.Folder("folder");
      const std::vector<std::pair<std::string, std::string>> names = {
          {"{SIGNAL}", host.signal},   {"{NOSIGNAL}", host.noSignal}, {"{FILEIN}", host.fileInput},
          {"{RENDER}", host.render},   {"{MIDIOUT}", host.midiOut},   {"{STATEOUT}", host.stateOut},
          {"{STATEIN}", host.stateIn}, {"{EVENTS}", host.events},     {"{DIR}", dir.Path()}};
      const auto listing = [&dir] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
          if (entry.path().filename() != "log.txt") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
      };
      const std::vector<std::string> before = listing();
      const std::string log = dir / "log.txt";
      const std::string command =
          "cd " + dir.Path() + " && " + host.tool + " " + Replaced(c.options, names) + " > " + log + " 2>&1";
      const int status = std::system(command.c_str());
      const std::string text = Read(log);
      ASSERT_TRUE(WIFEXITED(status)) << text;
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << text;
      for (const char* message : c.messages)
        EXPECT_NE(text.find(Replaced(message, names)), std::string::npos) << text;
      // A refused command line is refused before the render.
      if (c.exitCode == HostCommon::kExitUsage) {
        EXPECT_EQ(text.find("rendering"), std::string::npos) << text;
      }
      const bool partNamedFile = std::string(c.options).find("out.wav.part") != std::string::npos;
      for (const std::string& name : earlier) {
        if (name == c.written) {
          EXPECT_EQ(Read(dir / name).rfind(c.header, 0), 0u) << name;
        } else if (c.exitCode == 0 && partNamedFile && name == "out.wav.part") {
          EXPECT_EQ(Read(dir / name), "");  // the MIDI output: the unit sends none
        } else {
          EXPECT_EQ(Read(dir / name), "earlier " + name) << name;
        }
      }
      // A failed run adds no file.
      if (c.exitCode != 0) {
        EXPECT_EQ(listing(), before);
      }
      EXPECT_EQ(PartFiles(dir.Path(), dir / "out.wav.part"), std::vector<std::string>());
    }
  }
}

// Two runs writing one file at the same time: both finish, and the file is
// whole, the output of one of them.
TEST(HostOutputs, TwoRunsWritingOneFileLeaveTheOutputOfOneOfThem) {
  for (const CHostSpelling& host : Hosts()) {
    SCOPED_TRACE(host.name);
    pf::testing::CTempFolder dir;
    const std::string out = dir.File("out.wav", "earlier audio");
    const auto render = [&](const char* seconds, const std::string& path) {
      std::string signal = host.signal;
      signal.replace(signal.find("0.1"), 3, seconds);
      return host.tool + " " + signal + " --quiet --allow-script-errors --output " + path;
    };
    ASSERT_EQ(std::system((render("1", dir / "one.wav") + " > /dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((render("2", dir / "two.wav") + " > /dev/null 2>&1").c_str()), 0);
    CChild longer(render("2", out));
    CChild shorter(render("1", out));
    const int longerStatus = longer.Wait();
    const int shorterStatus = shorter.Wait();
    EXPECT_TRUE(WIFEXITED(longerStatus) && WEXITSTATUS(longerStatus) == 0) << longer.Text();
    EXPECT_TRUE(WIFEXITED(shorterStatus) && WEXITSTATUS(shorterStatus) == 0) << shorter.Text();
    // The audio of one of them, whole (the header's time stamp aside).
    HostCommon::CAudioData result, one, two;
    std::string error;
    ASSERT_TRUE(HostCommon::ReadAudioFile(out, result, error)) << error;
    ASSERT_TRUE(HostCommon::ReadAudioFile(dir / "one.wav", one, error)) << error;
    ASSERT_TRUE(HostCommon::ReadAudioFile(dir / "two.wav", two, error)) << error;
    EXPECT_TRUE(result.channels == one.channels || result.channels == two.channels)
        << "the file holds " << result.GetFrameCount() << " frames";
    EXPECT_EQ(std::filesystem::file_size(out),
              std::filesystem::file_size(result.GetFrameCount() == one.GetFrameCount() ? dir / "one.wav"
                                                                                       : dir / "two.wav"));
    EXPECT_EQ(PartFiles(dir.Path()), std::vector<std::string>());
  }
}

// Ctrl-C or SIGTERM during a render removes the run's part files, says that
// the earlier files stay, and ends with 128 plus the signal.
TEST(HostOutputs, AnInterruptedRenderLeavesTheEarlierFilesAndNoPart) {
  for (const CHostSpelling& host : Hosts()) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(host.name) + (signal == SIGINT ? ": SIGINT" : ": SIGTERM"));
      pf::testing::CTempFolder dir;
      const std::string out = dir.File("out.wav", "earlier audio");
      const std::string midi = dir.File("midi.txt", "earlier MIDI");
      std::string longSignal = host.signal;
      longSignal.replace(longSignal.find("0.1"), 3, "3600");
      // Blocks of one frame: a render of an hour that takes far longer than the test.
      CChild run(host.tool + " " + longSignal + " --rate 8000 --block 1 --allow-script-errors --output " +
                 out + " --midi-out " + midi);
      ASSERT_TRUE(run.WaitFor("rendering: ")) << run.Text();
      EXPECT_EQ(PartFiles(dir.Path()).size(), 1u);  // the audio's part file, being written
      run.Signal(signal);
      const int status = run.Wait();
      ASSERT_TRUE(WIFEXITED(status)) << run.Text();
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << run.Text();
      EXPECT_NE(run.Text().find(std::string(host.name) + ": interrupted (" +
                                (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                                "): nothing was written; the earlier files stay as they were"),
                std::string::npos)
          << run.Text();
      EXPECT_EQ(Read(out), "earlier audio");
      EXPECT_EQ(Read(midi), "earlier MIDI");
      EXPECT_EQ(PartFiles(dir.Path()), std::vector<std::string>());
    }
  }
}

// One rule for parameter values in both tools: the parameter's own units
// (its unit may follow the number), -n for positions 0 to 1; output
// parameters, a unit not the parameter's and a position past the render's
// end are refused. One test per tool.
struct SParamTool {
  const char* name;
  std::string tool;            // the tool and its gain unit (Gain 0 to 2, shown "1.00")
  std::string list;            // what lists the parameters after the settings
  std::string gainAtAQuarter;  // the listing's Gain line at position 0.25
  std::string render;          // a render of 0.1 s at 48 kHz, before its output
};

class HostParamUnits : public ::testing::TestWithParam<int> {
 protected:
  static SParamTool Tool(int index) {
    const SParamTool tools[] = {
        {"au_host", std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE, "--quiet --list-params",
         "value 0.50  position 0.25",
         std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE + " --input test:0.1 --rate 48000"},
        {"aax_host", std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN, "params",
         "value 0.50\tnormalized 0.250000",
         std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN + " render --signal 0.1 --rate 48000"},
    };
    return tools[index];
  }
};

TEST_P(HostParamUnits, BothToolsTakeParameterValuesInTheirUnits) {
  const SParamTool host = Tool(GetParam());
  const struct {
    const char* options;
    int exitCode;
    const char* message;  // "": the Gain at position 0.25
  } cases[] = {
      {"-p Gain=0.5", 0, ""},
      {"-p Gain=0.5@0", 0, ""},
      {"-n -p Gain=0.25", 0, ""},
      {"--normalized --param Gain=0.25", 0, ""},
      {"-p Gain=0.5dB", 2, "'dB' is not the parameter's unit (it has none)"},
      {"-n -p Gain=0.25Hz", 2, "a normalized value (0 to 1) takes no unit"},
      {"-p OUT:Level=0.5", 2, "OUT:Level is an output of the"},
      {"-p Gain=x", 2, "'x' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    CChild run(host.tool + " " + host.list + " " + c.options);
    const int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << run.Text();
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << run.Text();
    const std::string expected = *c.message != '\0' ? std::string(c.message) : host.gainAtAQuarter;
    EXPECT_NE(run.Text().find(expected), std::string::npos) << run.Text();
  }
  // A change at or past the render's end never happens: it is refused.
  pf::testing::CTempFolder dir;
  CChild run(host.render + " --output " + (dir / "out.wav") + " -p Gain=1@4800 -p Gain=2@4800");
  const int status = run.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << run.Text();
  EXPECT_NE(run.Text().find("sample 4800 is at or past the render's end (4800 frames)"), std::string::npos)
      << run.Text();
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

INSTANTIATE_TEST_SUITE_P(EachTool, HostParamUnits, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "au_host" : "aax_host");
                         });

// What a tool prints on standard output is its result: when it does not all
// reach it (a full device), the run fails and says so; the same run into
// /dev/null succeeds.
TEST(HostOutputs, AListingThatStandardOutputDoesNotTakeFailsTheRun) {
  const std::string au = std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE;
  const std::string aax = std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN;
  const std::string runs[] = {au + " --list-params", aax + " params", aax + " describe", au + " --help",
                              std::string(AAX_HOST_TOOL) + " --help"};
  for (const std::string& command : runs) {
    for (const char* sink : {"/dev/full", "/dev/null"}) {
      SCOPED_TRACE(command + " > " + sink);
      CChild run(command + " > " + sink);
      const int status = run.Wait();
      ASSERT_TRUE(WIFEXITED(status)) << run.Text();
      const bool full = std::string(sink) == "/dev/full";
      EXPECT_EQ(WEXITSTATUS(status), full ? 1 : 0) << run.Text();
      EXPECT_EQ(run.Text().find("error: standard output: what the run printed there was not all written (") !=
                    std::string::npos,
                full)
          << run.Text();
    }
  }
}

namespace {

// Runs `script` with /bin/sh in `folder`; its exit status.
int Shell(const std::string& folder, const std::string& script) {
  return std::system(("cd " + folder + " && { " + script + "\n}").c_str());
}

// The audio of `path`, read back; empty channels when it does not read.
HostCommon::CAudioData AudioOf(const std::string& path) {
  HostCommon::CAudioData data;
  std::string error;
  HostCommon::ReadAudioFile(path, data, error);
  return data;
}

}  // namespace

// An output is the file it names: a link is written at its target and stays a
// link, a dangling link or a loop is refused before the run, standard output
// ("-", a link to it) and FIFOs get the audio whole in a form that needs no
// seeking (the summary lines go to standard error), a stream that is also
// standard error is refused, a replaced file keeps its mode, and one with
// other hard links is said to be split from them. The links to the
// process's descriptors are the test's own.
TEST(HostOutputs, EveryKindOfOutputGetsTheAudioWhereItPoints) {
  // In the scripts: {HOST} the tool rendering a short signal, {FAILING} the
  // same without --allow-script-errors; each run writes its exit status to
  // "rc", its messages to "log"; "got.wav" is where the audio is expected,
  // "check" a shell test of what is left.
  const struct {
    const char* name;
    const char* setup;
    const char* run;
    int exitCode;
    const char* message;  // in the log
    const char* audioAt;  // "" when the run writes no audio
    const char* check;
  } cases[] = {
      {"a link to a file", "echo earlier > got.wav && ln -s got.wav out.wav",
       "{HOST} --output out.wav > log 2>&1; echo $? > rc", 0, "into out.wav", "got.wav",
       "test -L out.wav && test \"$(readlink out.wav)\" = got.wav"},
      {"a link into another folder",
       "mkdir -p other && echo earlier > other/take.wav && ln -s other/take.wav out.wav && ln -s "
       "other/take.wav got.wav",
       "{HOST} --output out.wav > log 2>&1; echo $? > rc", 0, "into out.wav", "got.wav",
       "test -L out.wav && test -f other/take.wav && test ! -L other/take.wav"},
      {"a dangling link", "ln -s nosuch.wav out.wav", "{HOST} --output out.wav > log 2>&1; echo $? > rc", 2,
       "--output out.wav: a link to ./nosuch.wav, which does not exist", "",
       "test -L out.wav && test ! -e nosuch.wav"},
      {"a loop of links", "ln -s b.wav a.wav && ln -s a.wav b.wav",
       "{HOST} --output a.wav > log 2>&1; echo $? > rc", 2, "--output a.wav: a loop of links", "",
       "test -L a.wav && test -L b.wav"},
      {"a link to standard output redirected to a file", "ln -s /proc/self/fd/1 so",
       "{HOST} --output so > got.wav 2> log; echo $? > rc", 0, "into so", "got.wav", "test -L so"},
      {"a link to standard output to a pipe", "ln -s /proc/self/fd/1 so",
       "{ {HOST} --output so 2> log; echo $? > rc; } | cat > got.wav", 0, "into so", "got.wav", "test -L so"},
      {"a descriptor of the process by its /proc link", "",
       "{HOST} --output /proc/self/fd/3 3> got.wav > log 2>&1; echo $? > rc", 0, "into /proc/self/fd/3",
       "got.wav", "test -f got.wav"},
      {"- to a pipe", "", "{ {HOST} --output - 2> log; echo $? > rc; } | cat > got.wav", 0, "into -",
       "got.wav", "test ! -e ./-"},
      {"- redirected to a file", "", "{HOST} --output - > got.wav 2> log; echo $? > rc", 0, "into -",
       "got.wav", "test ! -e ./-"},
      {"a FIFO", "mkfifo f.wav", "cat f.wav > got.wav & {HOST} --output f.wav > log 2>&1; echo $? > rc; wait",
       0, "into f.wav", "got.wav", "test -p f.wav"},
      {"two outputs to standard output", "",
       "{ {HOST} --output - {MIDIOUT} /proc/self/fd/1 2> log; echo $? > rc; } | cat > got.wav", 2,
       "--output - and {MIDIOUT} /proc/self/fd/1 name one file", "", "test ! -s got.wav"},
      {"- when standard output is a terminal", "",
       "script -qec \"{HOST} --output -\" /dev/null > log 2>&1; echo $? > rc", 2,
       "--output -: standard output is a terminal; redirect it to a file or a pipe", "", "test ! -e ./-"},
      {"a link to standard output when it is a terminal", "ln -s /proc/self/fd/1 so",
       "script -qec \"{HOST} --output so\" /dev/null > log 2>&1; echo $? > rc", 2,
       "--output so: standard output is a terminal", "", "test -L so"},
      // The program's messages never go into the audio: a stream that is
      // standard error too is refused (/dev/null keeps nothing and is taken).
      {"- when standard error is standard output too", "", "{HOST} --output - > log 2>&1; echo $? > rc", 2,
       "--output -: is also standard error, where the program writes its messages", "", "true"},
      {"a link to standard error", "ln -s /proc/self/fd/2 se", "{HOST} --output se 2> log; echo $? > rc", 2,
       "--output se: is also standard error", "", "test -L se"},
      {"a descriptor that is standard error", "", "{HOST} --output /proc/self/fd/3 3> log 2>&3; echo $? > rc",
       2, "--output /proc/self/fd/3: is also standard error", "", "true"},
      {"- and standard error both discarded", "", "{HOST} --output - > /dev/null 2>&1; echo $? > rc", 0, "",
       "", "true"},
      // A standard descriptor closed at the start is held on /dev/null: "-" is
      // never a descriptor the program made, and is refused.
      {"- when standard output was closed at the start", "", "{HOST} --output - >&- 2> log; echo $? > rc", 2,
       "--output -: standard output was closed when the program started", "", "true"},
      {"- when standard input and error were closed at the start", "",
       "{ {HOST} --output - <&- 2>&-; echo $? > rc; } | cat > got.wav", 0, "", "got.wav", "true"},
      // A stream that got the audio of a run whose script did not run says so.
      {"- of a run whose script did not run", "",
       "{ {FAILING} --output - 2> log; echo $? > rc; } | cat > got.wav", 3,
       "streamed into - as it went, although the script did not run", "got.wav",
       "! grep -q 'not written to -' log"},
      // The file size limit ends the run as a signal does: no part, the earlier file kept, said.
      {"a file past the file size limit", "echo earlier > got.wav",
       "(ulimit -f 20; {HOST} --output got.wav > log 2>&1; echo $? > rc)", 128 + SIGXFSZ,
       "interrupted (SIGXFSZ: a file reached the size limit of the process): nothing was written", "",
       "test \"$(cat got.wav)\" = earlier"},
      {"- past the file size limit", "", "(ulimit -f 20; {HOST} --output - > got.wav 2> log; echo $? > rc)",
       128 + SIGXFSZ, "interrupted (SIGXFSZ: a file reached the size limit of the process): cut short: -", "",
       "true"},
      {"a file of mode 0600", "echo earlier > got.wav && chmod 600 got.wav",
       "{HOST} --output got.wav > log 2>&1; echo $? > rc", 0, "into got.wav", "got.wav",
       "test \"$(stat -c %a got.wav)\" = 600"},
      {"a file of mode 0755", "echo earlier > got.wav && chmod 755 got.wav",
       "{HOST} --output got.wav > log 2>&1; echo $? > rc", 0, "into got.wav", "got.wav",
       "test \"$(stat -c %a got.wav)\" = 755"},
      {"a file with another hard link", "echo earlier > got.wav && ln got.wav other.wav",
       "{HOST} --output got.wav > log 2>&1; echo $? > rc", 0,
       "got.wav: replaced by a new file; its 1 other hard link keeps the earlier contents", "got.wav",
       "test \"$(cat other.wav)\" = earlier"},
  };
  for (const CHostSpelling& host : Hosts()) {
    // The audio as a render to a new file gives it.
    pf::testing::CTempFolder reference;
    const std::string render = host.tool + " " + host.signal + " --allow-script-errors";
    ASSERT_EQ(Shell(reference.Path(), render + " --output ref.wav > /dev/null 2>&1"), 0);
    const HostCommon::CAudioData expected = AudioOf(reference / "ref.wav");
    ASSERT_GT(expected.GetFrameCount(), 0);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(host.name) + ": " + c.name);
      pf::testing::CTempFolder dir;
      ASSERT_EQ(Shell(dir.Path(), *c.setup != '\0' ? c.setup : "true"), 0);
      const int ran = Shell(dir.Path(), Replaced(c.run, {{"{HOST}", render},
                                                         {"{FAILING}", host.tool + " " + host.signal},
                                                         {"{MIDIOUT}", host.midiOut}}));
      ASSERT_EQ(ran, 0);
      const std::string log = Read(dir / "log");
      EXPECT_EQ(Read(dir / "rc"), std::to_string(c.exitCode) + "\n") << log;
      EXPECT_NE(log.find(Replaced(c.message, {{"{MIDIOUT}", host.midiOut}})), std::string::npos) << log;
      if (*c.audioAt != '\0') {
        const HostCommon::CAudioData got = AudioOf(dir / c.audioAt);
        EXPECT_EQ(got.sampleRate, expected.sampleRate);
        EXPECT_EQ(got.GetFrameCount(), expected.GetFrameCount());
        EXPECT_TRUE(got.channels == expected.channels);
        EXPECT_EQ(Read(dir / c.audioAt).find("rendered"), std::string::npos);  // no summary in the audio
      }
      EXPECT_EQ(Shell(dir.Path(), c.check), 0) << c.check;
      EXPECT_EQ(PartFiles(dir.Path()), std::vector<std::string>());
    }
  }
}

// Every file of the unit's bundle, or of the data folder beside a module
// outside a bundle, is an input by what it resolves to: an output inside the
// bundle or inside a folder it links to, a hard link of one of its files or
// the file one of its links points to is refused before the run, and
// everything stays whole. So are the user's files the plug-in reads as it
// runs, found from the names in its project file: a user skin, a user preset,
// the global preferences.
TEST(HostOutputs, NoOutputMayNameAFileOfTheBundleOrOfThePluginsUserFolders) {
  const struct {
    const char* name;
    std::string tool;
    std::string module;  // the module file, copied to `moduleAt`
    const char* unit;    // what the command line names
    const char* moduleAt;
    const char* data;  // the module's data folder
    std::string render;
  } hosts[] = {
      {"au-host", AU_HOST_TOOL, std::string(AU_SCRIPT_ERROR_BUNDLE) + "/Contents/MacOS/ScriptError",
       "ScriptError.component", "ScriptError.component/Contents/MacOS/ScriptError",
       "ScriptError.component/Contents/Resources/ScriptError data", "--input test:0.1"},
      {"aax-host", AAX_HOST_TOOL, AAX_SCRIPT_ERROR_PLUGIN, "ScriptError.aaxplugin",
       "ScriptError.aaxplugin/Contents/MacOS/ScriptError",
       "ScriptError.aaxplugin/Contents/Resources/ScriptError data", "render --channels 1 --signal 0.1"},
      {"aax-host, a module beside its data folder", AAX_HOST_TOOL, AAX_SCRIPT_ERROR_PLUGIN, "ScriptError.so",
       "ScriptError.so", "ScriptError data", "render --channels 1 --signal 0.1"},
  };
  // The user's files, as the plug-in named in the project file finds them.
  const std::string docs = "home/Documents/Test Maker/Test Package/TestComponent";
  const std::string prefs = "config/Test Maker/ScriptError";
  // Each file that must stay as it is, with its contents.
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"{DATA}/Resources/dsp-scripts/default.cxx", "void f(){}"},
      {"outside.cxx", "void g(){}"},     // linked from the data folder's scripts
      {"skins/default.xml", "<SKIN/>"},  // the data folder's Skins links to the folder
      {docs + "/Skins/mine.xml", "<SKIN/>"},
      {docs + "/Presets/mine.preset", "preset"},
      {prefs + "/global.pref", "<PREFS/>"},
  };
  for (const auto& host : hosts) {
    const bool bundled = std::string(host.unit) != host.moduleAt;
    for (const char* output :
         {"{DATA}/Resources/dsp-scripts/default.cxx", "{DIR}/linked.cxx", "{DIR}/outside.cxx",
          "{DIR}/skins/default.xml", "{DIR}/skins/new.xml", "{DIR}/{DOCS}/Skins/mine.xml",
          "{DIR}/{DOCS}/Presets/mine.preset", "{DIR}/{PREFS}/global.pref", "{UNIT}/Contents/Info.plist"}) {
      if (!bundled && std::string(output).rfind("{UNIT}", 0) == 0) continue;
      SCOPED_TRACE(std::string(host.name) + ": " + output);
      pf::testing::CTempFolder dir;
      const std::vector<std::pair<std::string, std::string>> names = {{"{UNIT}", dir / host.unit},
                                                                      {"{DATA}", dir / host.data},
                                                                      {"{DIR}", dir.Path()},
                                                                      {"{DOCS}", docs},
                                                                      {"{PREFS}", prefs}};
      for (const auto& [file, content] : kept) dir.File(Replaced(file, {{"{DATA}", host.data}}), content);
      const std::string data = dir / host.data;
      dir.File(std::string(host.data) + "/Resources/plugin.dat",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n    <package manufacturer=\"Test Maker\" "
               "name=\"Test Package\" component_name=\"TestComponent\"/>\n</Root>\n");
      std::filesystem::create_symlink(dir / "outside.cxx", data + "/Resources/dsp-scripts/linked.cxx");
      std::filesystem::create_directory_symlink(dir / "skins", data + "/Skins");
      std::filesystem::create_hard_link(data + "/Resources/dsp-scripts/default.cxx", dir / "linked.cxx");
      std::filesystem::create_directories(std::filesystem::path(dir / host.moduleAt).parent_path());
      std::filesystem::copy_file(host.module, dir / host.moduleAt);
      if (bundled)
        dir.File(std::string(host.unit) + "/Contents/Info.plist",
                 Read(std::string(AU_SCRIPT_ERROR_BUNDLE) + "/Contents/Info.plist"));
      const std::string plist = Read(dir / host.unit + "/Contents/Info.plist");
      const std::string path = Replaced(output, names);
      CChild run("env HOME=" + (dir / "home") + " XDG_CONFIG_HOME=" + (dir / "config") + " XDG_DATA_HOME=" +
                 (dir / "data") + " " + host.tool + " '" + (dir / host.unit) + "' " + host.render +
                 " --allow-script-errors --output " + (dir / "out.wav") + " --midi-out '" + path + "'");
      const int status = run.Wait();
      ASSERT_TRUE(WIFEXITED(status)) << run.Text();
      EXPECT_EQ(WEXITSTATUS(status), HostCommon::kExitUsage) << run.Text();
      EXPECT_NE(run.Text().find("--midi-out " + path), std::string::npos) << run.Text();
      EXPECT_NE(run.Text().find("an output cannot replace what the run reads"), std::string::npos)
          << run.Text();
      for (const auto& [file, content] : kept)
        EXPECT_EQ(Read(dir / Replaced(file, {{"{DATA}", host.data}})), content) << file;
      EXPECT_FALSE(std::filesystem::exists(dir / "skins/new.xml"));
      EXPECT_EQ(Read(dir / host.unit + "/Contents/Info.plist"), plist);
      EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    }
  }
}

// A signal at any moment of a run ends it with 128 plus its number, leaves no
// part file, and says exactly which outputs were written and which were not:
// during the render, between a part's creation and its record (none written),
// during the commit or after it (all written: the commit is never cut short),
// during a commit whose second rename fails (the first written, the second
// not), while the commit waits for the reader of a FIFO (the file written,
// the FIFO not: no stream holds a signal back). The tools stop themselves at
// a moment for the test to signal them.
TEST(HostOutputs, ASignalAtAnyMomentSaysWhatWasWrittenAndLeavesNoPart) {
  const struct {
    const char* moment;
    const char* pause;    // where the tool stops ("": a long render, signalled as it renders)
    bool breakMidi;       // the MIDI output's place becomes a folder while the tool is stopped
    bool fifoMidi;        // the MIDI output is a FIFO that no one reads
    const char* message;  // after "interrupted (SIGNAL)"; {OUT} and {MIDI} the outputs
    bool audioWritten;
    bool midiWritten;
  } cases[] = {
      {"during the render", "", false, false, ": nothing was written; the earlier files stay as they were",
       false, false},
      {"between a part's creation and its record", "part", false, false,
       ": nothing was written; the earlier files stay as they were", false, false},
      {"during the commit", "commit", false, false, " once the outputs were written: {OUT}, {MIDI}", true,
       true},
      {"during a commit whose second rename fails", "commit", true, false,
       ": written: {OUT}; not written, the earlier files stay as they were: {MIDI}", true, false},
      {"while the commit waits for a FIFO's reader", "commit", false, true,
       ": written: {OUT}; not written, the earlier files stay as they were: {MIDI}", true, false},
      {"after the commit", "committed", false, false, " once the outputs were written: {OUT}, {MIDI}", true,
       true},
  };
  const struct {
    int number;
    const char* name;
  } signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  for (const CHostSpelling& host : Hosts()) {
    for (const auto& c : cases) {
      for (const auto& signal : signals) {
        SCOPED_TRACE(std::string(host.name) + ": " + signal.name + " " + c.moment);
        pf::testing::CTempFolder dir;
        const std::string out = dir.File("out.wav", "earlier audio");
        std::string midi = dir / "midi.txt";
        if (c.fifoMidi)
          ASSERT_EQ(::mkfifo(midi.c_str(), 0600), 0);
        else
          midi = dir.File("midi.txt", "earlier MIDI");
        std::string render = host.signal;
        // Blocks of one frame: a render of an hour that takes far longer than the test, so
        // that a signal before the commit is taken long before it.
        if (std::string(c.pause) == "" || std::string(c.pause) == "part")
          render.replace(render.find("0.1"), 3, "3600 --rate 8000 --block 1");
        CChild run(std::string("env OMBER_TEST_OUTPUT_PAUSE=") + c.pause + " " + host.tool + " " + render +
                   " --allow-script-errors --output " + out + " --midi-out " + midi);
        if (*c.pause == '\0') {
          ASSERT_TRUE(run.WaitFor("rendering: ")) << run.Text();
        } else {
          ASSERT_TRUE(run.WaitFor(std::string(host.name) + ": test pause: " + c.pause)) << run.Text();
          ASSERT_TRUE(run.WaitStopped()) << run.Text();
          if (c.breakMidi) {
            std::filesystem::remove(midi);
            dir.Folder("midi.txt/inside");
          }
        }
        run.Signal(signal.number);
        run.Signal(SIGCONT);
        const int status = run.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << run.Text();
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal.number) << run.Text();
        const std::string message = std::string(host.name) + ": interrupted (" + signal.name + ")" +
                                    Replaced(c.message, {{"{OUT}", out}, {"{MIDI}", midi}});
        EXPECT_NE(run.Text().find(message), std::string::npos) << run.Text();
        EXPECT_EQ(Read(out).rfind("RIFF", 0) == 0, c.audioWritten);
        if (c.audioWritten) {
          EXPECT_GT(AudioOf(out).GetFrameCount(), 0);
        } else {
          EXPECT_EQ(Read(out), "earlier audio");
        }
        if (!c.breakMidi && !c.fifoMidi) {
          EXPECT_EQ(Read(midi), c.midiWritten ? "" : "earlier MIDI");  // the unit sends no MIDI
        }
        EXPECT_EQ(PartFiles(dir.Path()), std::vector<std::string>());
      }
    }
  }
}

// A part's data is on disk before it is renamed over the earlier file, and
// the rename is on disk before the run says it is done (its folder flushed
// after it), as the system calls of a run show them.
TEST(HostOutputs, EachPartIsOnDiskBeforeItsRenameAndItsFolderAfterIt) {
  if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot run here";
  for (const CHostSpelling& host : Hosts()) {
    SCOPED_TRACE(host.name);
    pf::testing::CTempFolder dir;
    dir.File("out.wav", "earlier audio");
    dir.File("midi.txt", "earlier MIDI");
    const std::string trace = dir / "trace.txt";
    // Leak checking (a sanitized build) does not work under strace.
    ASSERT_EQ(
        Shell(dir.Path(), "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o " + trace +
                              " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 " + host.tool +
                              " " + host.signal + " --quiet --allow-script-errors --output out.wav " +
                              host.midiOut + " midi.txt > log 2>&1"),
        0)
        << Read(dir / "log");
    // The calls of the trace, without their process ids.
    std::vector<std::string> calls;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
      calls.push_back(line.substr(std::min(line.find_first_not_of("0123456789 "), line.size())));
    // Each part is made and renamed in its folder's descriptor, opened when the run was planned:
    // renameat(FOLDER, "part", FOLDER, "name").
    int renames = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind("renameat", 0) != 0) continue;
      const size_t quote = calls[i].find(", \"");
      if (quote == std::string::npos) continue;
      ++renames;
      const std::string folder = calls[i].substr(calls[i].find('(') + 1, quote - calls[i].find('(') - 1);
      const std::string part = calls[i].substr(quote + 3, calls[i].find('"', quote + 3) - quote - 3);
      SCOPED_TRACE(part);
      EXPECT_NE(part.find(".part"), std::string::npos);
      // Its creation in that folder, then a flush of its descriptor before the rename.
      std::string descriptor;
      bool flushed = false;
      for (size_t j = 0; j < i; ++j) {
        if (calls[j].rfind("openat(" + folder + ", \"" + part + "\"", 0) == 0 &&
            calls[j].find("O_EXCL") != std::string::npos)
          descriptor = calls[j].substr(calls[j].rfind("= ") + 2);
        else if (!descriptor.empty() && calls[j].rfind("fsync(" + descriptor + ")", 0) == 0)
          flushed = true;
      }
      EXPECT_TRUE(flushed) << "no fsync of the part before its rename";
      // The folder flushed after it.
      bool folderFlushed = false;
      for (size_t j = i + 1; j < calls.size() && !folderFlushed; ++j)
        folderFlushed = calls[j].rfind("fsync(" + folder + ")", 0) == 0;
      EXPECT_TRUE(folderFlushed) << "no fsync of the folder after the rename";
    }
    EXPECT_EQ(renames, 2);
  }
}
