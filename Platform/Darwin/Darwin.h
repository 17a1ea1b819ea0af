#pragma once
// Linux stand-ins for the few Darwin kernel services the framework calls:
// the monotonic clock, the logical processor count and the executable path.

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
}
