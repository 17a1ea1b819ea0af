#pragma once
// Linux stand-ins for the few Darwin kernel services the framework calls:
// the monotonic clock, the logical processor count, the executable path and
// waiting on an address (os_sync_wait_on_address, over a futex here).

#include <cstddef>
#include <cstdint>

extern "C" {

struct mach_timebase_info_data_t {
  uint32_t numer;
  uint32_t denom;
};

// Nanoseconds on CLOCK_MONOTONIC; the timebase is therefore 1/1.
uint64_t mach_absolute_time(void);
int mach_timebase_info(mach_timebase_info_data_t* info);

// Supports "hw.logicalcpu" (and "hw.ncpu"), written as an int; returns 0 on
// success and -1 for an unknown name or a too small buffer.
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);

// Path of the running executable; follows the Darwin calling convention:
// returns 0 and fills buf, or -1 and sets *bufsize to the size needed.
int _NSGetExecutablePath(char* buf, uint32_t* bufsize);

// ---- Waiting on an address ---------------------------------------------------
// A thread sleeps while a 4-byte word holds a value, until another thread of
// the process wakes the word. The value test and the sleep are one step in the
// kernel: a wake that follows a store to the word is never lost, whether the
// sleeper has already gone to sleep or is about to. Only `size` 4 and the
// NONE flags are supported (EINVAL otherwise). Real-time safe in the sense
// that neither call allocates or takes a user-space lock; both are system
// calls.
typedef uint32_t os_sync_wait_on_address_flags_t;
typedef uint32_t os_sync_wake_by_address_flags_t;
enum : uint32_t { OS_SYNC_WAIT_ON_ADDRESS_NONE = 0 };
enum : uint32_t { OS_SYNC_WAKE_BY_ADDRESS_NONE = 0 };

// Sleeps while *addr == value; returns at once when it differs. Returns a
// non-negative number once woken (or when the value differed), -1 with
// errno EINTR when a signal interrupted the sleep, EINVAL or EFAULT for bad
// arguments. Like every such wait it may return without a wake: callers
// test their condition again.
int os_sync_wait_on_address(void* addr, uint64_t value, size_t size, os_sync_wait_on_address_flags_t flags);
// The same with a relative time-out in nanoseconds on `clockid` (only
// OS_CLOCK_MACH_ABSOLUTE_TIME, the monotonic clock): -1 with errno ETIMEDOUT
// once the time has passed without a wake.
typedef uint32_t os_clockid_t;
enum : uint32_t { OS_CLOCK_MACH_ABSOLUTE_TIME = 32 };
int os_sync_wait_on_address_with_timeout(void* addr, uint64_t value, size_t size,
                                         os_sync_wait_on_address_flags_t flags, os_clockid_t clockid,
                                         uint64_t timeout_ns);
// Wakes one, or all, threads sleeping on the word. Returns 0 when it woke a
// thread, -1 with errno ENOENT when none was sleeping.
int os_sync_wake_by_address_any(void* addr, size_t size, os_sync_wake_by_address_flags_t flags);
int os_sync_wake_by_address_all(void* addr, size_t size, os_sync_wake_by_address_flags_t flags);
}
