// The helper's trial loads of native modules: the loader maps the file, binds
// it and runs its initialisers in a child, as the process would in itself.

#include <Platform/Helper/HelperJobs.h>

#include <dlfcn.h>

#include <string>

namespace Helper {

using namespace LinuxSpecifics;

SRequestPlan PlanLoad(CHelperMessageReader& reader) {
  SRequestPlan plan;
  plan.processor = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.wall = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
  plan.address = static_cast<long long>(reader.Number());
  const int mode = static_cast<int>(reader.Number());
  const std::string path(reader.Text());
  if (reader.Failed()) {
    plan.answer = Answer(kHelperFailed, "a damaged request");
    return plan;
  }
  plan.answerNow = false;
  plan.work = [mode, path](std::string& text) {
    if (dlopen(path.c_str(), mode) != nullptr) return kJobSucceeded;
    const char* error = dlerror();
    text = error ? error : "the loader refused it";
    return kJobRefused;
  };
  return plan;
}

}  // namespace Helper
