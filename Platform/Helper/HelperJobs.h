#pragma once
// The work the helper process does for its requests (Platform/HelperMessage.h):
// what is kept between requests (processes' interfaces and modules' texts,
// and the keepers that hold engines configured from them) and what runs in
// a job's child.
//
// Thread: the helper's one thread; a job's child is a fork of it.

#include <Platform/HelperMessage.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Helper {

// What a keeper reports on its socket as it goes (a frame of this, its
// processor time so far in ns, and a text): its engine configured, its
// module built (it takes jobs from then on), or its interface refused (the
// text says why, in the helper's words; it ends next).
enum EKeeperReport : std::uint64_t {
  kKeeperConfigured = 1,
  kKeeperReady = 2,
  kKeeperRefused = 3,
};

// A child of the helper that holds a script engine configured from a
// process's interface and one module built from a process's text (empty for
// the configuration's own keeper), and starts the jobs of the snippets
// compiled against it and of the module trials: their leaders are its
// children and inherit the engine and the built module. The configuring and
// the build run there under the limits of the job that first needed them,
// and are that job's cost.
struct SKeeper {
  pid_t pid = 0;
  // Its socket: the build's report, then the jobs it is given.
  int socket = -1;
  enum EState { kBuilding, kReady, kEnded } state = kBuilding;
  // The build's report so far, and its processor time once it came (or its
  // whole processor time when it ended before).
  std::string bytes;
  std::chrono::nanoseconds build{0};
  // Whether its engine was configured, and why not when its interface was
  // refused.
  bool configured = false;
  std::string refusal;
  // The limits it was started under, for the words of its end.
  std::chrono::nanoseconds allowance{0};
  std::chrono::nanoseconds wall{0};
  long long address = 0;
  // Its peak resident size in bytes, once it ended.
  long long peak = 0;
  // How it ended (a wait status), and whether that end holds for the text
  // (its processor allowance spent; not its wall deadline, which a busy
  // machine may cause).
  int status = 0;
  bool holds = false;
  bool endedLate = false;
  // Jobs it started that have not ended.
  int inFlight = 0;
};

// What a request needs done: either an answer at once, or a job whose
// `work` runs in a child and returns kJobSucceeded or kJobRefused (with the
// reason in `text`, in the helper's words).
struct SRequestPlan {
  bool answerNow = true;
  std::string answer;
  std::function<int(std::string& text)> work;
  std::chrono::nanoseconds processor{0};
  std::chrono::nanoseconds wall{0};
  long long address = 0;
  // The child's standard error goes to its text (before the work's own
  // text): the loader writes its assertions there.
  bool errorsToText = false;
  // The crash signals are set to their default actions in the child, so
  // that a crash of the work ends it by that signal (a sanitizer's handler
  // would end it with an exit status).
  bool crashesBySignal = false;
  // A job that runs in a keeper's child: its request for the keeper, and
  // whether this job's request started the keeper's build (its cost).
  std::shared_ptr<SKeeper> keeper;
  std::string keeperRequest;
  bool buildsKeeper = false;
  // Starts another keeper for the job (null: none could start; `builds` set
  // when it is new), for a keeper ended from outside before the job was
  // handed to it.
  std::function<std::shared_ptr<SKeeper>(bool& builds)> restartKeeper;
};

// The compile requests (configure, define a module, try a module or a
// snippet).
SRequestPlan PlanCompile(LinuxSpecifics::EHelperRequest kind, LinuxSpecifics::CHelperMessageReader& reader);

// A trial load of a native module.
SRequestPlan PlanLoad(LinuxSpecifics::CHelperMessageReader& reader);

// Starts the plan's job (JobRun.cpp): a leader, forked from the calling
// process in a process group of its own, that runs the work in a worker of
// its own under the plan's limits and `deadline`, ends everything the job
// started, then writes the job's end on `report` (a socket: the fields of
// kHelperJobEnded after its kind, the processor time the worker's own) and
// ends. `life` (-1: none) is the read end of a pipe that only the helper's
// own process writes to: its end (the helper ended, by whatever means) ends
// the job whole; a leader without one ends with its parent. The leader's
// process id, or -1 when it could not be forked.
pid_t LaunchJob(const SRequestPlan& plan, int report, int life,
                std::chrono::steady_clock::time_point deadline);

// The process ids of the calling process's children (the process is
// single-threaded).
std::vector<pid_t> ChildrenOfThisProcess();

// The keepers that have not been reaped.
std::vector<std::shared_ptr<SKeeper>>& LiveKeepers();

// Why an interface was refused when its configuring reached its address
// allowance (`address` bytes), in the helper's words.
std::string MemoryRefusal(long long address);

// An answer of one number (kHelperDone and the like) with an optional text.
std::string Answer(LinuxSpecifics::EHelperAnswer kind, const std::string& text = {});

}  // namespace Helper
