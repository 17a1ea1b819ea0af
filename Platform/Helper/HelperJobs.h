#pragma once
// The work the helper process does for its requests (Platform/HelperMessage.h):
// what is kept between requests (script engines configured from a process's
// interface, modules' texts) and what runs in a job's child.
//
// Thread: the helper's one thread; a job's child is a fork of it.

#include <Platform/HelperMessage.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Helper {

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
// ends. The leader's process id, or -1 when it could not be forked.
pid_t LaunchJob(const SRequestPlan& plan, int report, std::chrono::steady_clock::time_point deadline);

// The process ids of the calling process's children (the process is
// single-threaded).
std::vector<pid_t> ChildrenOfThisProcess();

// An answer of one number (kHelperDone and the like) with an optional text.
std::string Answer(LinuxSpecifics::EHelperAnswer kind, const std::string& text = {});

}  // namespace Helper
