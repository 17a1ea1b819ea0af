#include <Omber/AngelScriptEngine/ASCommand.h>

namespace Omber::AngelScriptEngine {

CASCommand::CASCommand(IASScript* script, Core::EOwnership ownership, Core::IMessageLog* log)
    : m_script(script, ownership), m_log(log) {}

void CASCommand::Execute() {
  if (const IASScript* script = m_script.Get()) script->Execute(m_log);
}

void CASCommand::SetScript(IASScript* script, Core::EOwnership ownership) {
  m_script.Reset(script, ownership);
}

}  // namespace Omber::AngelScriptEngine
