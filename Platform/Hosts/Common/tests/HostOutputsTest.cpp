// What the stand-in hosts leave on disk: a run that fails in any way (the
// script did not run, an output that cannot be written) leaves every earlier
// output byte for byte and no part file; a run that succeeds replaces them
// all. Both tools run over units of the tests' own whose script never loads
// (with --allow-script-errors they render like any unit).

#include <Platform/Hosts/Common/ScriptStatus.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
      {"the MIDI output cannot be written", "--allow-script-errors", "{MISSING}", "{STATE}",
       HostCommon::kExitFailure, "{MISSING}: cannot write the file (No such file or directory)"},
      {"the state cannot be written", "--allow-script-errors", "{MIDI}", "{FOLDER}", HostCommon::kExitFailure,
       "{FOLDER}: cannot write the file (Is a directory)"},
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
