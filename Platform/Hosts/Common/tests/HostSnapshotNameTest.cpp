// Both stand-in hosts draw the editor into a PNG picture only: a snapshot named for another
// format is refused before anything runs, and nothing is written under that name.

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

}  // namespace
