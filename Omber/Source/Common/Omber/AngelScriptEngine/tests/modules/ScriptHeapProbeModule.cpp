// Entry points of the script heap probe module: each runs a script in an
// engine wrapper of the module's own copy of the library.

#include <Omber/AngelScriptEngine/ASEngine.h>
#include <Omber/AngelScriptEngine/ScriptHeap.h>
#include <Omber/Core/MessageLog.h>

#include <cstring>
#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class CTextLog : public Omber::Core::IMessageLog {
 public:
  void LogMessage(EMessageType, const char* text, int) override {
    text_ += text ? text : "";
    text_ += "\n";
  }
  std::string text_;
};

}  // namespace

PROBE_EXPORT bool ScriptHeapProbe_IsProcessHeap() {
  return Omber::AngelScriptEngine::CScriptHeap::IsProcessHeap();
}

// Runs the code under a memory limit; true when it finished. The log's text
// is copied to `log` (cut to `size`).
PROBE_EXPORT bool ScriptHeapProbe_Run(const char* code, long long limit, char* log, std::size_t size) {
  CTextLog messages;
  bool finished = false;
  {
    Omber::AngelScriptEngine::CASEngine engine;
    engine.SetDefaultLog(&messages);
    engine.SetMemoryLimit(limit);
    if (engine.Initialize(nullptr)) finished = engine.ExecuteScript(code, nullptr);
  }
  if (log != nullptr && size > 0) {
    std::strncpy(log, messages.text_.c_str(), size - 1);
    log[size - 1] = 0;
  }
  return finished;
}
