/*
 * Tests CNativeImpl, which loads a compiled script from a private copy of its file. TMPDIR points
 * at a folder of the test's own while a test runs, so each copy and its folder can be found,
 * compared and counted once the instance is destroyed. Refused libraries are checked by the log
 * lines they cause, by the default declarations that remain and by what is left on disk.
 */
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/NativeImpl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScriptTestSupport.h"

namespace PluginsFilters::QuillonFilter {
namespace {

namespace fs = std::filesystem;
using Testing::CLinesLog;

// Every private copy goes into a temporary folder of the test's own, so that
// what remains there afterwards can be counted.
class NativeImpl : public ::testing::Test {
 protected:
  // Runs before a test creates its CNativeImpl, so that the copies land in this folder. An unset
  // TMPDIR and an empty one are both remembered as empty, and TearDown removes the variable in
  // either case.
  void SetUp() override {
    previous_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temp_.c_str(), 1);
    Testing::SetUpFilterData(data_);
  }
  void TearDown() override {
    if (previous_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previous_.c_str(), 1);
  }

  // Counts folders as well as files, at any depth, so an empty folder left behind is noticed too.
  int EntriesInTemp() const {
    int count = 0;
    for (auto it = fs::recursive_directory_iterator(temp_); it != fs::recursive_directory_iterator(); ++it)
      ++count;
    return count;
  }
  static std::string Script(const char* name) {
    return std::string(NATIVE_SCRIPTS_DIR) + "/" + name + ".bin";
  }

  Omber::System::Testing::CTempFolder folder_;
  // Initialised from folder_, which therefore has to be declared before it.
  fs::path temp_ = folder_.Path();
  std::string previous_;
  FilterData data_;
  CLinesLog log_;
};

TEST_F(NativeImpl, TwoInstancesRunTheirOwnPrivateCopiesAndLeaveNothingBehind) {
  FilterData otherData;
  Testing::SetUpFilterData(otherData);
  auto first = std::make_unique<CNativeImpl>(data_);
  auto second = std::make_unique<CNativeImpl>(otherData);
  ASSERT_TRUE(first->Initialize(Script("Block").c_str(), &log_)) << log_.All();
  ASSERT_TRUE(second->Initialize(Script("Block").c_str(), &log_)) << log_.All();

  // Both paths are copied out now because the checks further down need them after the instances
  // are gone.
  const fs::path firstCopy = first->GetLibraryCopyPath();
  const fs::path secondCopy = second->GetLibraryCopyPath();
  EXPECT_NE(firstCopy.parent_path(), secondCopy.parent_path());
  for (const fs::path& copy : {firstCopy, secondCopy}) {
    EXPECT_TRUE(fs::is_regular_file(copy)) << copy;
    // Each copy sits in a folder of its own directly under TMPDIR, so two copies of one library
    // can never share a path.
    EXPECT_EQ(copy.parent_path().parent_path(), temp_);
    EXPECT_EQ(fs::status(copy.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a folder only its owner can write into";
  }

  // The library's variables are per copy.
  first->DoResetState();
  // Output 2 counts the resets. Two on the first instance and one on the second have to read 2 and
  // 1; variables shared between the copies would read 3 in both.
  first->DoResetState();
  second->DoResetState();
  double value = 0;
  ASSERT_TRUE(first->GetOutputParamValue(2, value));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(second->GetOutputParamValue(2, value));
  EXPECT_EQ(value, 1);

  // Destroying one instance removes its own folder and leaves the copy that the other is still
  // running.
  first.reset();
  EXPECT_FALSE(fs::exists(firstCopy.parent_path()));
  EXPECT_TRUE(fs::exists(secondCopy));
  second.reset();
  EXPECT_EQ(EntriesInTemp(), 0);
}

TEST_F(NativeImpl, AFileThatIsNoLibraryFailsWithTheLoadersReason) {
  const fs::path text = temp_ / "notes.bin";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // Initialize reads it.
  std::ofstream(text) << "not a library";
  auto impl = std::make_unique<CNativeImpl>(data_);
  EXPECT_FALSE(impl->Initialize(text.c_str(), &log_));
  // A fixed heading comes first and the reason follows on a line of its own, so at least two lines
  // are needed before they are indexed.
  ASSERT_GE(log_.lines.size(), 2u) << log_.All();
  EXPECT_EQ(log_.lines[0], "Error|Error: Failed to load module:");
  EXPECT_EQ(log_.lines[1].rfind("Error|", 0), 0u) << log_.All();
  EXPECT_STREQ(data_.inputParams[0].name.GetChar(), "C 0");
  EXPECT_STREQ(data_.inputParams[0].unit.GetChar(), "%");
  EXPECT_FALSE(impl->HasProcessBlockScript());
  // The instance has to go first: what it leaves on disk is counted after its destructor has run.
  impl.reset();
  EXPECT_TRUE(fs::exists(text)) << "the script itself stays";
  EXPECT_EQ(EntriesInTemp(), 1) << "only the script: copy and folder are gone";
}

// A library whose initialiser crashes ends only its trial load in the
// helper's child: it is refused with the reason, never loaded here.
TEST_F(NativeImpl, ALibraryWhoseInitialiserCrashesIsRefusedByItsTrialLoad) {
  auto impl = std::make_unique<CNativeImpl>(data_);
  EXPECT_FALSE(impl->Initialize(TRIAL_CRASH_MODULE, &log_));
  ASSERT_GE(log_.lines.size(), 2u) << log_.All();
  EXPECT_EQ(log_.lines[0], "Error|Error: Failed to load module:");
  // Named as the user's file, not the private copy that was tried.
  EXPECT_NE(log_.lines[1].find(
                std::string(TRIAL_CRASH_MODULE) +
                ": the module stopped its loading process by signal 11 (SIGSEGV); it was not loaded"),
            std::string::npos)
      << log_.All();
  // An empty text is found at position 0, so this check also demands that the instance still knows
  // its copy's path after the refusal.
  EXPECT_EQ(log_.lines[1].find(impl->GetLibraryCopyPath()), std::string::npos) << log_.All();
  EXPECT_FALSE(impl->HasProcessBlockScript());
}

TEST_F(NativeImpl, AScriptThatCannotBeCopiedFailsAndRemovesOnlyWhatItCreated) {
  auto impl = std::make_unique<CNativeImpl>(data_);
  // Nothing exists under this name, so the load fails before there is a copy: the path stays
  // empty, and a folder made on the way has to be removed again.
  EXPECT_FALSE(impl->Initialize((temp_ / "missing.bin").c_str(), &log_));
  EXPECT_STREQ(impl->GetLibraryCopyPath(), "");
  impl.reset();
  EXPECT_EQ(EntriesInTemp(), 0);
}

TEST_F(NativeImpl, TheExampleScriptRampsItsGain) {
  CNativeImpl impl(data_);
  ASSERT_TRUE(impl.Initialize((std::string(NATIVE_SCRIPTS_DIR) + "/Gain.bin").c_str(), &log_)) << log_.All();
  EXPECT_STREQ(data_.name.GetChar(), "Gain");
  EXPECT_EQ(data_.inputParams[0].min, -24);
  Testing::CTestBlock block({{1, 1, 1, 1}, {1, 1, 1, 1}}, 2);
  data_.useCustomParameters = true;
  // The ramp is linear in gain and not in dB: 0 dB is a factor of 1 and +20 dB a factor of 10, so
  // sample 2 of 4 gets 1 + 2 * 9 / 4 = 5.5.
  block.SetVariations(data_.firstScriptParamIndex, 0, 20);  // 0 dB to +20 dB
  ASSERT_TRUE(impl.DoProcessBlock(block.data));
  EXPECT_FLOAT_EQ(block.Output(0)[0], 1.0f);
  EXPECT_FLOAT_EQ(block.Output(1)[2], 1.0f + 2 * (10.0f - 1.0f) / 4);
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
