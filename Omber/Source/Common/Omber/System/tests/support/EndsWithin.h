#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Omber::System::Testing {

// Runs `work` on a thread of its own and waits for it up to `deadline`: a read that would block for
// ever (a FIFO without a writer, an endless device) ends the test binary with a message instead of
// hanging it. The deadline only proves that the work ends; it measures nothing.
inline void EndsWithin(std::chrono::seconds deadline, char const* what, std::function<void()> work) {
  struct SState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto state = std::make_shared<SState>();
  std::thread([state, work = std::move(work)] {
    work();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mutex);
  if (!state->done.wait_for(lock, deadline, [&] { return state->finished; })) {
    std::fprintf(stderr, "%s did not end within %lld s\n", what, static_cast<long long>(deadline.count()));
    std::abort();
  }
}

}  // namespace Omber::System::Testing
