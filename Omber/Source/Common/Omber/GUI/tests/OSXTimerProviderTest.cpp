/*
 * Turns the current thread's run loop by hand and checks how often commands fire from a timer
 * provider. The tests give the provider a run loop and a counting command, let the loop run for a
 * few milliseconds, then compare the count. A command also reports its own destruction through an
 * outside counter, which shows whether KillTimer deleted it. Commands on the stack are killed with
 * false, because the provider must not delete them.
 */
#include <Omber/GUI/Native/OSXTimerProvider.h>

#include <Platform/Foundation/NSRunLoop.h>

#include <gtest/gtest.h>

#include <string>

namespace Omber::GUI {
namespace {

class CCountCommand : public Core::ICommand {
 public:
  explicit CCountCommand(int* deleted = nullptr) : deleted_(deleted) {}
  ~CCountCommand() override {
    // The counter lives outside the command, so a test can still read it once the command is gone.
    if (deleted_) ++*deleted_;
  }
  void Execute() override { ++count; }
  int count = 0;

 private:
  int* deleted_;
};

// Runs the current run loop in `mode` until the command has fired `times`
// times; past 3000 turns of at most 10 ms each (a hang) it gives up.
void RunUntil(CFStringRef mode, const CCountCommand& command, int times) {
  for (int i = 0; i < 3000 && command.count < times; ++i) CFRunLoopRunInMode(mode, 0.01, true);
}

TEST(OSXTimerProviderTest, TimersFireInTheDefaultModalAndTrackingModes) {
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  CCountCommand command;
  provider.SetTimer(1, &command);
  // The timer is set once and must fire in all three modes. Counting from `before` keeps firings
  // in an earlier mode from satisfying a later one.
  for (CFStringRef mode : {kCFRunLoopDefaultMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode}) {
    const int before = command.count;
    RunUntil(mode, command, before + 2);
    EXPECT_GE(command.count, before + 2) << CFStringGetCStringPtr(mode, kCFStringEncodingUTF8);
  }
  provider.KillTimer(&command, false);
  const int after = command.count;
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
  EXPECT_EQ(command.count, after);
}

TEST(OSXTimerProviderTest, SettingATimerAgainKeepsOneTimerWithTheNewInterval) {
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  int deleted = 0;
  CCountCommand command(&deleted);
  provider.SetTimer(1, &command);
  // Replaces the 1 ms timer. In the 30 ms that follow the old one would have fired, while one of
  // 60000 ms cannot.
  provider.SetTimer(60000, &command);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.03, false);
  EXPECT_EQ(command.count, 0);  // the 1 ms timer is gone
  provider.SetTimer(1, &command);
  RunUntil(kCFRunLoopDefaultMode, command, 3);
  EXPECT_GE(command.count, 3);
  provider.KillTimer(&command, false);
  EXPECT_EQ(deleted, 0);
}

TEST(OSXTimerProviderTest, ZeroTimeFiresOnceAndKillingStillDeletesTheCommand) {
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  int deleted = 0;
  auto* command = new CCountCommand(&deleted);
  provider.SetTimer(0, command);
  // 50 ms leaves room for many firings, so a count of exactly 1 shows that a zero time does not
  // repeat.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
  EXPECT_EQ(command->count, 1);
  provider.KillTimer(command, true);
  EXPECT_EQ(deleted, 1);

  // Killing a command that has no timer deletes it when asked; null is ignored.
  provider.KillTimer(new CCountCommand(&deleted), true);
  EXPECT_EQ(deleted, 2);
  provider.KillTimer(nullptr, true);
}

TEST(OSXTimerProviderTest, TimersSetBeforeARunLoopIsBoundStartOnceItIs) {
  COSXTimerProvider provider(nullptr);
  CCountCommand command;
  provider.SetTimer(1, &command);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
  EXPECT_EQ(command.count, 0);
  provider.SetRunLoop(CFRunLoopGetCurrent());
  RunUntil(kCFRunLoopDefaultMode, command, 1);
  EXPECT_GE(command.count, 1);
  provider.SetRunLoop(nullptr);  // detached: the timer stays but no longer fires
  const int detached = command.count;
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
  EXPECT_EQ(command.count, detached);
}

TEST(OSXTimerProviderTest, ACommandMayKillItsOwnTimerWhileItRuns) {
  COSXTimerProvider provider(CFRunLoopGetCurrent());
  int deleted = 0;
  class CSelfKilling : public CCountCommand {
   public:
    CSelfKilling(COSXTimerProvider& provider, int* deleted) : CCountCommand(deleted), provider_(provider) {}
    void Execute() override {
      CCountCommand::Execute();
      // This deletes the object while its own Execute is running, so it has to stay the last
      // statement; no member may be touched after it.
      provider_.KillTimer(this, true);
    }

   private:
    COSXTimerProvider& provider_;
  };
  provider.SetTimer(1, new CSelfKilling(provider, &deleted));
  // Watches `deleted` and not the command's count, since the command no longer exists once it has
  // fired.
  for (int i = 0; i < 3000 && deleted == 0; ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  EXPECT_EQ(deleted, 1);
}

}  // namespace
}  // namespace Omber::GUI
