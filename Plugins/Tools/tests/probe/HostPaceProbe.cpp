// A probe preloaded into a host (LD_PRELOAD) that makes it look like a host
// in use: it holds PROBE_BALLAST_MB MiB of touched memory (a project with
// samples loaded) and runs a thread that wakes at an audio pace (64 frames
// at 48 kHz), at SCHED_FIFO where the system allows it, as a host's audio
// thread does. Every 10 ms (the hosts end with _exit, which runs no
// destructor) another thread writes to PROBE_REPORT how late the paced
// thread woke at worst (in microseconds) and how many times the host forked.

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kPeriodNanoseconds = 1333333;  // 64 frames at 48 kHz

std::atomic<bool> g_running{false};
std::atomic<long long> g_worstLate{0};
std::atomic<long long> g_wakes{0};
std::atomic<int> g_forks{0};
pthread_t g_thread;
pthread_t g_reporter;
char* g_ballast = nullptr;

long long Nanoseconds(const timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

void* Paced(void*) {
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (g_running.load(std::memory_order_relaxed)) {
    next.tv_nsec += kPeriodNanoseconds;
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long late = Nanoseconds(now) - Nanoseconds(next);
    // The audio thread touches its buffers: a page fault is where a fork's
    // hold on the memory map stalls it.
    if (g_ballast) g_ballast[(g_wakes.load() * 4096) % (64 << 20)] += 1;
    g_wakes.fetch_add(1, std::memory_order_relaxed);
    if (late > g_worstLate.load(std::memory_order_relaxed))
      g_worstLate.store(late, std::memory_order_relaxed);
  }
  return nullptr;
}

void WriteReport() {
  const char* report = std::getenv("PROBE_REPORT");
  if (report == nullptr) return;
  // Renamed into place whole: the host may end while a report is written.
  char part[4096];
  std::snprintf(part, sizeof part, "%s.part", report);
  if (std::FILE* file = std::fopen(part, "w")) {
    std::fprintf(file, "worst_late_us %lld\nwakes %lld\nforks %d\n", g_worstLate.load() / 1000,
                 g_wakes.load(), g_forks.load());
    if (std::fclose(file) == 0) std::rename(part, report);
  }
}

void* Report(void*) {
  while (g_running.load(std::memory_order_relaxed)) {
    WriteReport();
    const timespec pause{0, 10000000};
    nanosleep(&pause, nullptr);
  }
  return nullptr;
}

__attribute__((constructor)) void Start() {
  // The host's own programs (the helper process) are not the host.
  unsetenv("LD_PRELOAD");
  pthread_atfork([] { g_forks.fetch_add(1); }, nullptr, nullptr);
  const char* megabytes = std::getenv("PROBE_BALLAST_MB");
  const long size = megabytes ? std::atol(megabytes) : 0;
  if (size > 0) {
    g_ballast = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) << 20));
    if (g_ballast) std::memset(g_ballast, 1, static_cast<std::size_t>(size) << 20);
  }
  g_running = true;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  sched_param priority{};
  priority.sched_priority = 70;
  pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
  pthread_attr_setschedpolicy(&attributes, SCHED_FIFO);
  pthread_attr_setschedparam(&attributes, &priority);
  if (pthread_create(&g_thread, &attributes, Paced, nullptr) != 0)
    pthread_create(&g_thread, nullptr, Paced, nullptr);
  pthread_attr_destroy(&attributes);
  pthread_create(&g_reporter, nullptr, Report, nullptr);
}

}  // namespace
