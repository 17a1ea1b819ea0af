#pragma once
// What the work of an open skin (or of anything else bound to a share of a core) costs the process
// over a span of the main run loop, against that share: the processor time of every thread of the
// process (a skin's worker models run on threads of their own; a 3-D view's driver may draw on its
// own).
#include <Omber/Core/CoreShare.h>

#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <time.h>

#include <string>

namespace Omber::Core::Testing {

inline double ProcessSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the run loop a second for the work of the load's end to settle, then `span` seconds more;
// the processor seconds of the span, recorded as the test's property "processor_seconds_in_4_s"
// (for a span of 4).
inline double SpendSpan(double span) {
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
  double const start = ProcessSeconds();
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, span, false);
  double const spent = ProcessSeconds() - start;
  ::testing::Test::RecordProperty("processor_seconds_in_" + std::to_string(static_cast<int>(span)) + "_s",
                                  std::to_string(spent));
  return spent;
}

// Whether `spent` seconds in `span` stay within the share and a tenth of a core for what the
// process does besides (an editor's run loop, the scripts' watchdog, a window's drawing around a
// skin's paints).
inline ::testing::AssertionResult WithinTheShare(double spent, double span) {
  if (spent / span <= Core::CCoreShare::kPercent / 100.0 + 0.1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << spent << " s of processor time in " << span << " s";
}

}  // namespace Omber::Core::Testing
