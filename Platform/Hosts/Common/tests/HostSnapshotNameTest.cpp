// Both stand-in hosts draw the editor into a PNG picture only: a snapshot named for another
// format is refused before anything runs, and nothing is written under that name. The editor's
// options are taken where they can serve and refused, saying why, where they cannot.

#include <Platform/Hosts/Common/tests/ToolRun.h>
#include <Platform/tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(HostSnapshotName, ANameOfAnotherFormatIsRefusedAndNothingIsWritten) {
  const std::string hosts[] = {std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE,
                               std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN + " render --signal 0.1"};
  for (const std::string& host : hosts) {
    for (const char* name : {"editor.jpg", "editor", "editor.png.txt"}) {
      SCOPED_TRACE(host + " " + name);
      pf::testing::CTempFolder dir;
      const std::string snapshot = dir / name;
      const std::string output = dir / "out.wav";
      const bool renders = host.find(" render ") != std::string::npos;
      const std::string command =
          host + " --snapshot " + snapshot + (renders ? " --output " + output : std::string()) + " 2>&1";
      FILE* pipe = ::popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string text;
      char buffer[1024];
      for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, read);
      const int status = ::pclose(pipe);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << text;
      EXPECT_NE(text.find(snapshot + ": the editor is drawn into a PNG picture only"), std::string::npos)
          << text;
      EXPECT_FALSE(std::filesystem::exists(snapshot));
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

using HostTesting::CToolRun;
using HostTesting::RunTool;

// --editor with --snapshot is refused before anything loads, with the reason, whether or not a
// display is set; an editor option a command cannot serve is refused, never ignored; and
// "aax-host MODULE params --editor" asks for the editor (one that cannot be shown fails the run,
// saying why, and lists nothing).
TEST(HostSnapshotName, TheEditorsOptionsAreServedOrRefusedWithTheirReason) {
  pf::testing::CTempFolder dir;
  const std::string snapshot = dir / "editor.png";
  const std::string output = dir / "out.wav";
  struct SCase {
    std::string command;
    int exitCode;
    const char* said;
  };
  const std::string au = std::string(AU_HOST_TOOL) + " " + AU_TEST_BUNDLE;
  const std::string aax = std::string(AAX_HOST_TOOL) + " " + AAX_TEST_PLUGIN;
  const SCase cases[] = {
      {au + " --editor --snapshot " + snapshot, 2,
       "--snapshot draws the editor off-screen, so it cannot go with"},
      {aax + " render --signal 0.1 --output " + output + " --editor --snapshot " + snapshot, 2,
       "--snapshot draws the editor off-screen, so it cannot go with"},
      {aax + " describe --editor", 2, "--editor shows the editor before render or params, not describe"},
      {aax + " params --snapshot " + snapshot, 2, "--snapshot draws the editor before a render, not params"},
      // The test plug-in's editor has no skin: the editor asked for is refused, whatever the display.
      {aax + " params --editor", 1, "editor"},
  };
  for (const char* display : {":0", ""}) {
    for (const SCase& c : cases) {
      const std::string command =
          (*display != 0 ? std::string("DISPLAY=") + display + " " : std::string("env -u DISPLAY ")) +
          c.command;
      SCOPED_TRACE(command);
      const CToolRun run = RunTool(command);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.text;
      EXPECT_NE(run.text.find(c.said), std::string::npos) << run.text;
      EXPECT_EQ(run.text.find("name \"Gain\""), std::string::npos) << run.text;
      EXPECT_FALSE(std::filesystem::exists(snapshot));
      EXPECT_FALSE(std::filesystem::exists(output));
    }
  }
}

}  // namespace
