// Replays inputs through a fuzz target's entry point without a fuzzing
// engine: every file named on the command line, and every file inside every
// folder named, in name order. A target that finds a broken promise aborts,
// which fails the run; so does an input that uses more processor time than
// the per-input limit (--timeout SECONDS, 60 by default: generous for a
// sanitized build), rather than hold the run until the test's own time-out.
// --shard K/N replays only every N-th input from the K-th (0-based), counted
// over all inputs in order, so that a long replay runs as N tests side by
// side.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

namespace {

// Ends the process when one input uses more processor time than the limit
// (all its threads together): a thread that looks every quarter second while
// an input runs. Processor time, not the clock's, so that a loaded machine
// does not fail a bounded input; an input blocked without working is left to
// the test's own time-out.
class CInputWatchdog {
 public:
  explicit CInputWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  CInputWatchdog(CInputWatchdog const&) = delete;
  CInputWatchdog& operator=(CInputWatchdog const&) = delete;
  ~CInputWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Start(std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    input_ = std::move(name);
    started_ = std::clock();
    running_ = true;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (!running_) {
        changed_.wait(lock);
        continue;
      }
      changed_.wait_for(lock, std::chrono::milliseconds(250));
      if (!running_) continue;
      const double used = static_cast<double>(std::clock() - started_) / CLOCKS_PER_SEC;
      if (used <= static_cast<double>(limit_.count())) continue;
      std::fprintf(stderr, "%s: the input used more than the time limit of %lld s of processor time\n",
                   input_.c_str(), static_cast<long long>(limit_.count()));
      std::fflush(stderr);
      std::_Exit(2);
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string input_;
  std::clock_t started_ = 0;
  bool running_ = false;
  bool done_ = false;
  std::thread thread_;
};

bool Replay(std::filesystem::path const& path, CInputWatchdog& watchdog) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot open\n", path.c_str());
    return false;
  }
  std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A copy of its own, so that reading past the input is caught by sanitizers.
  std::vector<uint8_t> const input(bytes.begin(), bytes.end());
  watchdog.Start(path.string());
  LLVMFuzzerTestOneInput(input.data(), input.size());
  watchdog.Stop();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::printf(
        "usage: %s [--timeout SECONDS] [--shard K/N] <input file or folder>...\n"
        "Runs every input through the fuzz target's entry point; a broken promise aborts, and an\n"
        "input that uses more than SECONDS (default 60) of processor time ends the run with status 2.\n"
        "--shard K/N runs only the inputs whose place in the whole list is K modulo N.\n",
        argv[0]);
    return argc < 2 ? 1 : 0;
  }
  int first = 1;
  long long seconds = 60;
  long long shard = 0, shards = 1;
  while (first + 1 < argc && argv[first][0] == '-') {
    std::string const option = argv[first];
    char* end = nullptr;
    if (option == "--timeout") {
      seconds = std::strtoll(argv[first + 1], &end, 10);
      if (end == argv[first + 1] || *end != '\0' || seconds <= 0) {
        std::fprintf(stderr, "--timeout takes a positive number of seconds, then inputs\n");
        return 1;
      }
    } else if (option == "--shard") {
      shard = std::strtoll(argv[first + 1], &end, 10);
      if (end == argv[first + 1] || *end != '/' || (shards = std::strtoll(end + 1, &end, 10), *end != '\0') ||
          shards <= 0 || shard < 0 || shard >= shards) {
        std::fprintf(stderr, "--shard takes K/N with 0 <= K < N, then inputs\n");
        return 1;
      }
    } else {
      std::fprintf(stderr, "%s: unknown option\n", option.c_str());
      return 1;
    }
    first += 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "no input file or folder named\n");
    return 1;
  }
  CInputWatchdog watchdog{std::chrono::seconds(seconds)};
  std::vector<std::filesystem::path> inputs;
  bool ok = true;
  for (int i = first; i < argc; ++i) {
    std::filesystem::path const path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (auto const& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (std::filesystem::exists(path, error)) {
      inputs.push_back(path);
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", path.c_str());
      ok = false;
    }
  }
  int replayed = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (static_cast<long long>(i % static_cast<std::size_t>(shards)) != shard) continue;
    ok = Replay(inputs[i], watchdog) && ok;
    ++replayed;
  }
  std::printf("%d inputs replayed\n", replayed);
  return ok ? 0 : 1;
}
