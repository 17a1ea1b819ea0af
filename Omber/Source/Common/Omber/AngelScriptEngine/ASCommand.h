#pragma once

#include <Omber/AngelScriptEngine/ASScript.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>

namespace Omber::AngelScriptEngine {

// A command that runs a compiled script snippet, so that script code can be
// attached wherever the framework takes a command. The snippet may be set
// later (the skin's local scripts are compiled after the skin is built); until
// then running the command does nothing.
// Thread: the thread of the engine that compiled the snippet.
class CASCommand : public virtual Core::ICommand {
 public:
  // The script may be null; the log (not owned, may be null) is handed to the
  // snippet on every run.
  CASCommand(IASScript* script, Core::EOwnership ownership, Core::IMessageLog* log);
  ~CASCommand() override = default;
  CASCommand(const CASCommand&) = delete;
  CASCommand& operator=(const CASCommand&) = delete;

  // Runs the snippet, when one is set; its result is dropped (failures are
  // reported by the snippet's engine to the log).
  void Execute() override;

  // Deletes the current snippet when it is owned and differs from the new
  // one, then keeps the new snippet (may be null) and its ownership.
  void SetScript(IASScript* script, Core::EOwnership ownership);
  bool HasScript() const { return script_.Get() != nullptr; }

 private:
  Core::TOwnership<IASScript> script_;
  Core::IMessageLog* log_;
};

}  // namespace Omber::AngelScriptEngine
