/*
 * Answers Darwin system calls with Linux means: clock_gettime, sysconf, the /proc/self/exe link
 * and the futex system call. No function keeps state between calls. The wait and wake functions
 * refuse bad arguments themselves with EINVAL; past that point a failing futex call's errno is
 * left for the caller. Both sides use the private futex operations, which match sleepers and
 * wakers within one process only.
 */
#include <Platform/Darwin/Darwin.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

extern "C" {

uint64_t mach_absolute_time(void) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 2 s and 5 ns give 2000000005. The 64-bit count lasts for more than 500 years.
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info) {
  if (!info) return -1;
  info->numer = 1;
  info->denom = 1;
  return 0;
}

int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void*, size_t) {
  if (!name || !oldlenp) return -1;
  if (std::strcmp(name, "hw.logicalcpu") != 0 && std::strcmp(name, "hw.ncpu") != 0) return -1;
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // When the system cannot tell, 1 is reported, so the count is always positive.
  int value = n > 0 ? static_cast<int>(n) : 1;
  // A null buffer asks only for the size needed.
  if (!oldp) {
    *oldlenp = sizeof(int);
    return 0;
  }
  // A short buffer is refused before anything is written, and *oldlenp keeps its value.
  if (*oldlenp < sizeof(int)) return -1;
  std::memcpy(oldp, &value, sizeof(int));
  *oldlenp = sizeof(int);
  return 0;
}

int _NSGetExecutablePath(char* buf, uint32_t* bufsize) {
  if (!bufsize) return -1;
  char path[PATH_MAX];
  // readlink does not terminate the text, so one byte is held back for the zero added below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n < 0) return -1;
  path[n] = 0;
  // The size includes the terminator: a path of 6 characters needs 7 bytes. On success *bufsize is
  // left as it was.
  if (!buf || *bufsize < static_cast<uint32_t>(n + 1)) {
    *bufsize = static_cast<uint32_t>(n + 1);
    return -1;
  }
  std::memcpy(buf, path, static_cast<size_t>(n) + 1);
  return 0;
}

namespace {

long Futex(void* addr, int operation, uint32_t value, const timespec* timeout = nullptr) {
  return syscall(SYS_futex, static_cast<uint32_t*>(addr), operation, value, timeout, nullptr, 0);
}

// The kernel returns how many threads it woke; this turns a positive count into 0 and a count of
// zero into ENOENT.
int Wake(void* addr, size_t size, uint32_t flags, uint32_t count) {
  if (!addr || size != 4 || flags != 0) {
    errno = EINVAL;
    return -1;
  }
  const long woken = Futex(addr, FUTEX_WAKE_PRIVATE, count);
  if (woken < 0) return -1;
  if (woken == 0) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

}  // namespace

int os_sync_wait_on_address(void* addr, uint64_t value, size_t size, os_sync_wait_on_address_flags_t flags) {
  // A futex word is 32 bits wide. A larger value is refused because the cast below would cut it to
  // its low half and compare the wrong number.
  if (!addr || size != 4 || flags != 0 || value > UINT32_MAX) {
    errno = EINVAL;
    return -1;
  }
  if (Futex(addr, FUTEX_WAIT_PRIVATE, static_cast<uint32_t>(value)) == 0) return 0;
  // The word no longer held the value: nothing to wait for.
  if (errno == EAGAIN) return 0;
  return -1;
}

int os_sync_wait_on_address_with_timeout(void* addr, uint64_t value, size_t size,
                                         os_sync_wait_on_address_flags_t flags, os_clockid_t clockid,
                                         uint64_t timeout_ns) {
  if (!addr || size != 4 || flags != 0 || value > UINT32_MAX || clockid != OS_CLOCK_MACH_ABSOLUTE_TIME) {
    errno = EINVAL;
    return -1;
  }
  // 1500000000 ns become 1 s and 500000000 ns; the kernel rejects a nanosecond part of a full
  // second or more. FUTEX_WAIT takes a relative time, so the current time is not added.
  const timespec timeout{static_cast<time_t>(timeout_ns / 1000000000u),
                         static_cast<long>(timeout_ns % 1000000000u)};
  if (Futex(addr, FUTEX_WAIT_PRIVATE, static_cast<uint32_t>(value), &timeout) == 0) return 0;
  // A word that already differs counts as success, while ETIMEDOUT and EINTR fall through to -1.
  if (errno == EAGAIN) return 0;
  return -1;
}

int os_sync_wake_by_address_any(void* addr, size_t size, os_sync_wake_by_address_flags_t flags) {
  return Wake(addr, size, flags, 1);
}

int os_sync_wake_by_address_all(void* addr, size_t size, os_sync_wake_by_address_flags_t flags) {
  // The kernel reads the count as a signed int, so INT_MAX is the largest and wakes every sleeper.
  return Wake(addr, size, flags, INT_MAX);
}
}
