// The trial load of a native module in a child of the helper process before
// the process loads it (declared in HelperProcess.h), and the verdicts kept
// per file.

#include <Platform/HelperMessage.h>
#include <Platform/HelperProcess.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace LinuxSpecifics {
namespace {

constexpr bool kSanitized = kBuildSlowdown > 1;
// The most of the child's error output said in a refusal.
constexpr std::size_t kMostErrorText = 400;

// A file's identity and the mode it is loaded with.
using TKey = std::tuple<dev_t, ino_t, off_t, time_t, long, int>;

struct SVerdicts {
  std::mutex lock;
  // The refusal, "" for a file that loaded.
  std::map<TKey, std::string> byFile;
};

SVerdicts& Verdicts() {
  static auto* verdicts = new SVerdicts;
  return *verdicts;
}

std::atomic<std::uint64_t> g_trials{0};

// The last line the child wrote to its standard error, cut to a sentence's
// size.
std::string LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  const std::size_t newline = text.rfind('\n');
  if (newline != std::string::npos) text.erase(0, newline + 1);
  if (text.size() > kMostErrorText) text = text.substr(0, kMostErrorText) + "...";
  // Quoted in a sentence: no control characters of the module's.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

// How the child's job ended, as a refusal ("" when it loaded), and whether
// that verdict holds for later loads of the same file.
std::string Verdict(const SHelperJobEnd& end, const SModuleTrialLimits& limits, bool& kept) {
  kept = false;
  // What the module's process wrote is its own, quoted as such.
  const std::string output = LastLine(end.output);
  const std::string said = output.empty() ? std::string() : " (its output: \"" + output + "\")";
  switch (end.how) {
    case kJobPassed:
      kept = true;
      return {};
    case kJobFailed:
      return end.text;
    case kJobExited:
      kept = true;
      return "the module stopped its loading process with exit status " + std::to_string(end.detail) + said;
    case kJobSignalled:
      kept = true;
      return "the module stopped its loading process by signal " + std::to_string(end.detail) + " (" +
             SignalName(end.detail) + ")" + said;
    case kJobProcessorLimit:
      kept = true;
      return "it did not finish loading within " + DescribeMilliseconds(limits.processor) +
             " of processor time";
    case kJobWallLimit:
      // Kept for the process: a state that holds the file in many places
      // (or loads it again and again) waits for its wall limit once.
      kept = true;
      return "it did not finish loading within " + DescribeMilliseconds(limits.wall);
    default:
      return "its trial load could not start (" + end.text + ")";
  }
}

}  // namespace

std::string TryModuleLoad(int fd, const std::string& path, int mode, bool byPath, const void* codeAddress,
                          const SModuleTrialLimits& limits) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return "it could not be tried before its load (it cannot be read)";
  const TKey key{status.st_dev,         status.st_ino,          status.st_size,
                 status.st_mtim.tv_sec, status.st_mtim.tv_nsec, mode};
  SVerdicts& verdicts = Verdicts();
  {
    std::lock_guard guard(verdicts.lock);
    if (auto it = verdicts.byFile.find(key); it != verdicts.byFile.end()) return it->second;
  }
  CHelperMessageWriter request;
  request.Number(kHelperTryLoad)
      .Number(static_cast<std::uint64_t>(limits.processor.count()))
      .Number(static_cast<std::uint64_t>(limits.wall.count()))
      .Number(kSanitized ? 0u : static_cast<std::uint64_t>(kModuleTrialAddress))
      .Number(static_cast<std::uint64_t>(mode))
      .Number(static_cast<std::uint64_t>(status.st_dev))
      .Number(static_cast<std::uint64_t>(status.st_ino))
      .Number(static_cast<std::uint64_t>(status.st_size))
      .Number(static_cast<std::uint64_t>(status.st_mtim.tv_sec))
      .Number(static_cast<std::uint64_t>(status.st_mtim.tv_nsec))
      .Number(byPath ? 1u : 0u)
      .Text(AbsolutePath(path));
  g_trials.fetch_add(1, std::memory_order_relaxed);
  // An exported bundle's own helper, beside its module, tries it; else the
  // one found for the code that asks.
  const std::string absolute = AbsolutePath(path);
  const std::string beside = absolute.substr(0, absolute.find_last_of('/') + 1) + kHelperName;
  struct stat file {};
  std::string helper =
      stat(beside.c_str(), &file) == 0 && S_ISREG(file.st_mode) && access(beside.c_str(), X_OK) == 0
          ? beside
          : FindHelperExecutable(codeAddress);
  if (helper.empty())
    return std::string("it could not be tried before its load (the helper ") + kHelperName +
           " is missing: looked for " + beside + ", " + DescribeHelperPlaces(codeAddress) + ")";
  // The answer is due at the wall deadline (the helper's answer slack
  // after it): the trial's own limit is what a module load has left.
  const SHelperAnswer answer = AskHelperAt(helper, request.Take(), limits.wall);
  if (!answer.answered) return "it could not be tried before its load (" + answer.failure + ")";
  CHelperMessageReader reader(answer.message);
  const auto kind = static_cast<EHelperAnswer>(reader.Number());
  SHelperJobEnd end;
  if (kind != kHelperJobEnded || !end.Read(reader))
    return "it could not be tried before its load (the helper refused the trial: " +
           std::string(reader.Text()) + ")";
  bool kept = false;
  std::string refusal = Verdict(end, limits, kept);
  if (kept) {
    std::lock_guard guard(verdicts.lock);
    verdicts.byFile[key] = refusal;
  }
  return refusal;
}

std::uint64_t GetModuleTrialCount() {
  return g_trials.load(std::memory_order_relaxed);
}

}  // namespace LinuxSpecifics
