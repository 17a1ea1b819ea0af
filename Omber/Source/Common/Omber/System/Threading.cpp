#include <Omber/System/Threading.h>

#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Platform/Darwin/Darwin.h>

#include <sched.h>
#include <atomic>
#include <cstring>

namespace Omber::System::Threading {

namespace {

void ReportRealTimeRefusedOnce(int error) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                               "real-time scheduling (SCHED_FIFO) was refused (%s); threads asking for the "
                               "highest priority keep the default policy",
                               std::strerror(error));
}

bool ApplyMappedPriority(ThreadId thread, float priority) {
  int policy = 0;
  sched_param parameters{};
  if (pthread_getschedparam(thread, &policy, &parameters) != 0) return false;
  parameters.sched_priority =
      ComputePriority(sched_get_priority_min(policy), sched_get_priority_max(policy), priority);
  return pthread_setschedparam(thread, policy, &parameters) == 0;
}

}  // namespace

ThreadId GetCurrentThreadId() {
  return pthread_self();
}

void JoinThread(ThreadId thread) {
  pthread_join(thread, nullptr);
}

bool CompareThreads(ThreadId a, ThreadId b) {
  return pthread_equal(a, b) != 0;
}

int ComputePriority(int minimum, int maximum, float priority) {
  const float product = static_cast<float>(maximum - minimum) * priority;
  return minimum + static_cast<int>(product);
}

bool SetThreadPriority(ThreadId thread, float priority) {
  if (priority >= 1.0f) {
    // The highest priority is a real-time one: the default policy's range is
    // a single value on this system, so the mapping alone would change nothing.
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_FIFO);
    const int result = pthread_setschedparam(thread, SCHED_FIFO, &parameters);
    if (result == 0) return true;
    ReportRealTimeRefusedOnce(result);
  }
  return ApplyMappedPriority(thread, priority);
}

int GetLogicalCPUsCount() {
  int count = 0;
  size_t size = sizeof(count);
  if (sysctlbyname("hw.logicalcpu", &count, &size, nullptr, 0) != 0 || count <= 0) return 1;
  return count;
}

}  // namespace Omber::System::Threading
