// File descriptors as run-loop sources: a pipe written on another thread is
// handled on the run loop's thread, in the source's modes only, once per
// enabling; invalidation drops what was not run and closes when asked.

#include <Platform/CoreFoundation/CFFileDescriptor.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Log {
  std::vector<CFOptionFlags> types;
  std::vector<std::thread::id> threads;
  bool reenable = false;
  bool readByte = true;
};

void OnReady(CFFileDescriptorRef f, CFOptionFlags types, void* info) {
  auto* log = static_cast<Log*>(info);
  log->types.push_back(types);
  log->threads.push_back(std::this_thread::get_id());
  if (log->readByte && (types & kCFFileDescriptorReadCallBack)) {
    char byte = 0;
    EXPECT_EQ(read(CFFileDescriptorGetNativeDescriptor(f), &byte, 1), 1);
  }
  if (log->reenable) CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
}

// Runs the current run loop in `mode` until `done`; past 30 s (a hang, far
// beyond what a busy machine takes) it gives up and the test's checks fail.
template <class Done>
void RunUntil(CFStringRef mode, Done done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
    CFRunLoopRunInMode(mode, 0.01, true);
}

class CFFileDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[1]);
    if (fds_[0] >= 0) close(fds_[0]);
  }
  CFFileDescriptorRef Make(Log& log, bool closeOnInvalidate = false) {
    CFFileDescriptorContext context = {0, &log, nullptr, nullptr, nullptr};
    return CFFileDescriptorCreate(nullptr, fds_[0], closeOnInvalidate, OnReady, &context);
  }
  void WriteFromAnotherThread(int bytes) {
    std::thread([&] {
      for (int i = 0; i < bytes; ++i) EXPECT_EQ(write(fds_[1], "x", 1), 1);
    }).join();
  }
  int fds_[2] = {-1, -1};
};

TEST_F(CFFileDescriptorTest, AReadableDescriptorCallsItsCalloutOnTheRunLoopsThreadOncePerEnabling) {
  Log log;
  CFFileDescriptorRef f = Make(log);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, f, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  EXPECT_TRUE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode));
  CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);

  WriteFromAnotherThread(2);
  // Not in a mode the source was added to.
  CFRunLoopRunInMode(CFSTR("NSEventTrackingRunLoopMode"), 0.1, false);
  EXPECT_TRUE(log.types.empty());
  RunUntil(kCFRunLoopDefaultMode, [&] { return !log.types.empty(); });
  ASSERT_EQ(log.types.size(), 1u);
  EXPECT_EQ(log.types[0], kCFFileDescriptorReadCallBack);
  EXPECT_EQ(log.threads[0], std::this_thread::get_id());
  // One byte is still there, but the callback is one-shot until enabled again.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_EQ(log.types.size(), 1u);
  CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
  RunUntil(kCFRunLoopDefaultMode, [&] { return log.types.size() == 2; });
  EXPECT_EQ(log.types.size(), 2u);

  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode));
  CFRelease(source);
  CFFileDescriptorInvalidate(f);
  CFRelease(f);
}

TEST_F(CFFileDescriptorTest, CommonModesServeEveryCommonModeAndACalloutMayEnableItselfAgain) {
  Log log;
  log.reenable = true;
  CFFileDescriptorRef f = Make(log);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, f, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
  CFRelease(source);  // the run loop keeps it while it is in a mode
  CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
  WriteFromAnotherThread(1);
  RunUntil(CFSTR("NSModalPanelRunLoopMode"), [&] { return log.types.size() == 1; });
  WriteFromAnotherThread(1);
  RunUntil(kCFRunLoopDefaultMode, [&] { return log.types.size() == 2; });
  EXPECT_EQ(log.types.size(), 2u);
  CFFileDescriptorInvalidate(f);
  CFRelease(f);
}

TEST_F(CFFileDescriptorTest, TheWritersHangUpReadsAsReadable) {
  Log log;
  log.readByte = false;
  CFFileDescriptorRef f = Make(log);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, f, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  CFRelease(source);
  CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
  close(fds_[1]);
  fds_[1] = open("/dev/null", O_WRONLY);
  RunUntil(kCFRunLoopDefaultMode, [&] { return !log.types.empty(); });
  ASSERT_EQ(log.types.size(), 1u);
  char byte = 0;
  EXPECT_EQ(read(fds_[0], &byte, 1), 0) << "the end of the data";
  CFFileDescriptorInvalidate(f);
  CFRelease(f);
}

TEST_F(CFFileDescriptorTest, InvalidationDropsCalloutsNotYetRunAndClosesWhenAsked) {
  Log log;
  CFFileDescriptorRef f = Make(log, true);
  CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, f, 0);
  EXPECT_EQ(CFFileDescriptorCreateRunLoopSource(nullptr, f, 0), source);
  CFRelease(source);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  CFFileDescriptorEnableCallBacks(f, kCFFileDescriptorReadCallBack);
  WriteFromAnotherThread(1);
  // Let the watcher hand the callout over, then invalidate before it runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  CFRunLoopSourceInvalidate(source);
  EXPECT_FALSE(CFRunLoopSourceIsValid(source));
  EXPECT_FALSE(CFFileDescriptorIsValid(f));
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
  EXPECT_TRUE(log.types.empty());
  EXPECT_EQ(fcntl(fds_[0], F_GETFD), -1) << "closed on invalidation";
  fds_[0] = -1;
  CFRelease(source);
  CFRelease(f);
}

}  // namespace
