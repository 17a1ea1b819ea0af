#pragma once
// Free thread utilities: the current thread, joining, comparing, scheduling
// priority and the processor count.
//
// Priorities are fractions of the scheduling range of the thread's policy: a
// negative value keeps the system default, 0.0 is the policy's lowest
// priority, 1.0 the highest. 1.0 asks for the real-time policy (SCHED_FIFO)
// at the top of its range; where the system refuses it, the thread quietly
// keeps the default policy and the refusal is written once to the process's
// standard error.
//
// Thread safety: every function may be called from any thread.

#include <pthread.h>

namespace Omber::System::Threading {

using ThreadId = pthread_t;

ThreadId GetCurrentThreadId();
// Blocks until that thread has ended. A thread is joined once only.
void JoinThread(ThreadId thread);
bool CompareThreads(ThreadId a, ThreadId b);
// Applies the priority mapping; false when the thread's scheduling
// parameters cannot be read or set.
bool SetThreadPriority(ThreadId thread, float priority);
// The number of logical processors ("hw.logicalcpu"); 1 when the query fails.
int GetLogicalCPUsCount();

// min + the truncation toward zero of (max - min) x priority, the product in
// single precision.
int ComputePriority(int minimum, int maximum, float priority);

}  // namespace Omber::System::Threading
