/*
 * Drives a command with a script that counts its runs and reports its own destruction through
 * references to the test's locals. The tests follow ownership through construction, replacement
 * and destruction: an owned script goes with its command or its replacement, an unowned one stays
 * with the test.
 */
#include <Omber/AngelScriptEngine/ASCommand.h>

#include <gtest/gtest.h>

namespace Omber::AngelScriptEngine {
namespace {

// Counts its runs and its destruction.
class CCountingScript : public IASScript {
 public:
  CCountingScript(int& runs, bool& deleted) : runs_(runs), deleted_(deleted) {}
  ~CCountingScript() override { deleted_ = true; }
  bool Execute(Core::IMessageLog* log) const override {
    ++runs_;
    m_lastLog = log;
    return false;
  }
  bool ExecuteWithResult(void*, int, Core::IMessageLog*) const override { return false; }
  // Mutable because Execute is const and still has to record the log it was given.
  mutable Core::IMessageLog* m_lastLog = nullptr;

 private:
  // These refer to the test's locals, so the results can still be read once the script is deleted.
  int& runs_;
  bool& deleted_;
};

TEST(CASCommand, RunsItsScriptWithItsLog) {
  int runs = 0;
  bool deleted = false;
  auto* script = new CCountingScript(runs, deleted);
  // A made-up address: it is only passed along and compared, never dereferenced.
  auto* log = reinterpret_cast<Core::IMessageLog*>(0x1234);
  {
    CASCommand command(script, Core::kOwned, log);
    EXPECT_TRUE(command.HasScript());
    command.Execute();
    command.Execute();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(script->m_lastLog, log);
  }
  EXPECT_TRUE(deleted);
}

TEST(CASCommand, WithoutScriptDoesNothing) {
  CASCommand command(nullptr, Core::kNotOwned, nullptr);
  EXPECT_FALSE(command.HasScript());
  command.Execute();
}

TEST(CASCommand, SetScriptDeletesOnlyAnOwnedPreviousScript) {
  int runs = 0;
  bool firstDeleted = false, secondDeleted = false;
  auto* first = new CCountingScript(runs, firstDeleted);
  CASCommand command(first, Core::kOwned, nullptr);

  // The same script again only changes the ownership.
  command.SetScript(first, Core::kOwned);
  EXPECT_FALSE(firstDeleted);
  command.Execute();
  EXPECT_EQ(runs, 1);

  auto* second = new CCountingScript(runs, secondDeleted);
  command.SetScript(second, Core::kNotOwned);
  EXPECT_TRUE(firstDeleted);

  command.SetScript(nullptr, Core::kNotOwned);
  EXPECT_FALSE(secondDeleted);
  EXPECT_FALSE(command.HasScript());
  command.Execute();
  EXPECT_EQ(runs, 1);
  // The command already holds null here, so the test alone frees the unowned script.
  delete second;
}

TEST(CASCommand, DestroyingLeavesAnUnownedScriptAlive) {
  int runs = 0;
  bool deleted = false;
  CCountingScript script(runs, deleted);
  { CASCommand command(&script, Core::kNotOwned, nullptr); }
  EXPECT_FALSE(deleted);
}

}  // namespace
}  // namespace Omber::AngelScriptEngine
