#pragma once

#include "Korva/AngelScriptEngine/IASScript.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"

namespace Korva::AngelScriptEngine {

// Runs a compiled script wherever the framework runs commands (skin
// actions, triggers, events). The script may be set later: a command made
// without one does nothing until it gets one. Runs on the script engine's
// thread.
class CASCommand : public Core::ICommand
{
public:
  CASCommand(IASScript* script, bool owned, Core::IMessageLog* log);
  ~CASCommand() override = default;
  CASCommand(const CASCommand&) = delete;
  CASCommand& operator=(const CASCommand&) = delete;

  // Runs the script with the command's log; its result is not kept.
  void Execute() override;

  // Replaces the script; a previously owned, different script is deleted.
  void SetScript(IASScript* script, bool owned);
  IASScript* GetScript() const { return m_script.Get(); }

private:
  Core::TOwnership<IASScript> m_script;
  Core::IMessageLog* m_log;
};

} // namespace Korva::AngelScriptEngine
