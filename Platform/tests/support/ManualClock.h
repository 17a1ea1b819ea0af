#pragma once
// Puts Core Foundation's clock on manual for one test: from construction on,
// CFAbsoluteTimeGetCurrent stands still and moves only by Advance, so that
// run-loop timers fire when the test says so. The destructor switches back to
// the real clock, also when the test fails half-way, so that a failure never
// leaves the following tests of the binary on a stopped clock.

#include <Platform/CoreFoundation/CFRunLoop.h>

namespace pf::testing {

class CManualClock {
 public:
  CManualClock() { pf::cf::UseManualClock(true); }
  ~CManualClock() { pf::cf::UseManualClock(false); }
  CManualClock(const CManualClock&) = delete;
  CManualClock& operator=(const CManualClock&) = delete;

  // Moves the clock on; any thread may call it, also while no CManualClock
  // is in reach (a timer's callback), as pf::cf::AdvanceManualClock.
  static void Advance(CFTimeInterval seconds) { pf::cf::AdvanceManualClock(seconds); }
};

}  // namespace pf::testing
