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
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGTERM, SIG_DFL);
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
  // Reads to the end and waits: the exit status as waitpid gives it.
  int Wait() {
    while (ReadSome()) {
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
// end are refused.
TEST(HostOutputs, BothToolsTakeParameterValuesInTheirUnits) {
  const struct {
    const char* name;
    std::string tool;            // the tool and its gain unit (Gain 0 to 2, shown "1.00")
    std::string list;            // what lists the parameters after the settings
    std::string gainAtAQuarter;  // the listing's Gain line at position 0.25
  } hosts[] = {
      {"au-host", std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE, "--quiet --list-params",
       "value 0.50  position 0.25"},
      {"aax-host", std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN, "params",
       "value 0.50\tnormalized 0.250000"},
  };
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
  for (const auto& host : hosts) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(host.name) + ": " + c.options);
      pf::testing::CTempFolder dir;
      CChild run(host.tool + " " + host.list + " " + c.options);
      const int status = run.Wait();
      ASSERT_TRUE(WIFEXITED(status)) << run.Text();
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << run.Text();
      const std::string expected = *c.message != '\0' ? std::string(c.message) : host.gainAtAQuarter;
      EXPECT_NE(run.Text().find(expected), std::string::npos) << run.Text();
    }
  }
  // A change at or past the render's end never happens: it is refused.
  pf::testing::CTempFolder dir;
  const std::string renders[] = {
      std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE + " --input test:0.1 --rate 48000",
      std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN + " render --signal 0.1 --rate 48000"};
  for (const std::string& render : renders) {
    CChild run(render + " --output " + (dir / "out.wav") + " -p Gain=1@4800 -p Gain=2@4800");
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << run.Text();
    EXPECT_NE(run.Text().find("sample 4800 is at or past the render's end (4800 frames)"), std::string::npos)
        << run.Text();
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
  }
}
