/*
 * Forwards a framework command to its script, passing on the raw log pointer kept from
 * construction; the owned flag decides whether the holder owns the script or borrows it.
 */
#include "Korva/AngelScriptEngine/CASCommand.h"

namespace Korva::AngelScriptEngine {

CASCommand::CASCommand(IASScript* script, bool owned, Core::IMessageLog* log)
    : m_script(script, owned ? Core::TOwnership<IASScript>::Owned : Core::TOwnership<IASScript>::Borrowed), m_log(log)
{}

void CASCommand::Execute()
{
  if (IASScript* script = m_script.Get())
    script->Execute(m_log);
}

void CASCommand::SetScript(IASScript* script, bool owned)
{
  m_script.Set(script, owned ? Core::TOwnership<IASScript>::Owned : Core::TOwnership<IASScript>::Borrowed);
}

} // namespace Korva::AngelScriptEngine
