#pragma once
// How many times slower this build's code runs than the plain build's: the
// sanitizers' checks and shadow memory. Allowances of time given as the plain
// build's figures are scaled by it (the framework's work budgets, the helper
// process's trials).
//
// Thread: any (a constant).

namespace LinuxSpecifics {

#if defined(__SANITIZE_THREAD__)
constexpr int kBuildSlowdown = 8;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kBuildSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kBuildSlowdown = 8;
#elif __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr int kBuildSlowdown = 4;
#else
constexpr int kBuildSlowdown = 1;
#endif
#else
constexpr int kBuildSlowdown = 1;
#endif

}  // namespace LinuxSpecifics
