/*
 * Checks how NSThread identifies threads and how performSelector:onThread: delivers calls.
 * Messages go through objc::Send to a target class built at run time, whose record: method counts
 * its calls and notes the thread it ran on in two globals. Both tests must start on the main
 * thread, because they compare against it and run its run loop by hand.
 */
#include <Platform/Foundation/NSThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

id ThreadClass() {
  return reinterpret_cast<id>(objc_getClass("NSThread"));
}

std::atomic<int> gCalls{0};
std::atomic<id> gCalledOn{nullptr};

void Record(id, SEL, id) {
  ++gCalls;
  gCalledOn = objc::Send<id>(ThreadClass(), Sel("currentThread"));
}

Class TargetClass() {
  // The static initializer registers the class once; allocating a second pair under the same name
  // would yield Nil.
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSThreadTestTarget", 0);
    class_addMethod(c, Sel("record:"), reinterpret_cast<IMP>(Record), "v@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

TEST(NSThreadTest, ThreadObjectsNameTheMainAndTheCurrentThread) {
  id main = objc::Send<id>(ThreadClass(), Sel("mainThread"));
  EXPECT_EQ(objc::Send<id>(ThreadClass(), Sel("currentThread")), main);
  EXPECT_TRUE(objc::Send<BOOL>(ThreadClass(), Sel("isMainThread")));
  EXPECT_TRUE(objc::Send<BOOL>(main, Sel("isMainThread")));
  id worker = nullptr;
  BOOL workerIsMain = YES;
  // The immediate join orders the lambda's writes before the checks below, so plain locals
  // suffice.
  std::thread([&] {
    worker = objc::Send<id>(ThreadClass(), Sel("currentThread"));
    workerIsMain = objc::Send<BOOL>(ThreadClass(), Sel("isMainThread"));
    EXPECT_EQ(objc::Send<id>(ThreadClass(), Sel("mainThread")), main);
  }).join();
  EXPECT_NE(worker, main);
  EXPECT_FALSE(workerIsMain);
  EXPECT_EQ(pf::foundation::RunLoopOfThread(main), CFRunLoopGetMain());
}

TEST(NSThreadTest, PerformsRunOnTheTargetThreadAndWaitOnlyWhenAsked) {
  id target = objc::Send<id>(TargetClass(), Sel("new"));
  id main = objc::Send<id>(ThreadClass(), Sel("mainThread"));
  const SEL perform = Sel("performSelector:onThread:withObject:waitUntilDone:");
  gCalls = 0;

  // On its own thread a waiting perform runs inside the call.
  objc::Send<void, SEL, id, id, BOOL>(target, perform, Sel("record:"), main, nullptr, YES);
  EXPECT_EQ(gCalls, 1);
  // Otherwise it waits for the run loop, and keeps the receiver alive meanwhile.
  objc::Send<void, SEL, id, id, BOOL>(target, perform, Sel("record:"), main, nullptr, NO);
  // One reference from new plus one held by the queued perform makes 2.
  EXPECT_EQ(objc::Send<NSUInteger>(target, Sel("retainCount")), 2u);
  EXPECT_EQ(gCalls, 1);
  // A zero timeout handles what is already queued without waiting for more.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(objc::Send<NSUInteger>(target, Sel("retainCount")), 1u);

  // A worker's waiting perform returns once the main thread ran it.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    objc::Send<void, SEL, id, id, BOOL>(target, perform, Sel("record:"), main, nullptr, YES);
    returned = true;
  });
  while (!returned) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  // Joined only after the loop: the worker blocks until this thread's run loop delivers its call,
  // so joining earlier would deadlock.
  worker.join();
  EXPECT_EQ(gCalls, 3);
  EXPECT_EQ(gCalledOn.load(), main);

  // Something that is not a thread drops the request.
  objc::Send<void, SEL, id, id, BOOL>(target, perform, Sel("record:"), target, nullptr, NO);
  // Gives a wrongly queued call the chance to run and raise the count to 4.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
  EXPECT_EQ(gCalls, 3);
  objc::Send<void>(target, Sel("release"));
}

}  // namespace
