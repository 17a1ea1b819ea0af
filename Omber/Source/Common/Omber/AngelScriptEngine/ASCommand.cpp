/*
 * Forwards a command's run to a held script snippet, passing the log given at construction;
 * replacing the snippet keeps that same log.
 */
#include <Omber/AngelScriptEngine/ASCommand.h>

namespace Omber::AngelScriptEngine {

CASCommand::CASCommand(IASScript* script, Core::EOwnership ownership, Core::IMessageLog* log)
    : script_(script, ownership), log_(log) {}

void CASCommand::Execute() {
  if (const IASScript* script = script_.Get()) script->Execute(log_);
}

void CASCommand::SetScript(IASScript* script, Core::EOwnership ownership) {
  script_.Reset(script, ownership);
}

}  // namespace Omber::AngelScriptEngine
