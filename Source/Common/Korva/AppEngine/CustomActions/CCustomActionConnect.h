#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine {
class ICustomAction;
class ICustomActionHost;

// The deferred connection of one action, run once every object of the model
// exists: the model's log is lent to the action for the lookups of Connect
// only, so its lookup errors reach the skin's log.
class CCustomActionConnect : public virtual Core::TIReturnCommand<bool>
{
public:
  // Neither is owned; the model owns the action.
  CCustomActionConnect(ICustomActionHost& host, ICustomAction& action) : m_host(host), m_action(action) {}
  // Connect's result.
  bool Execute() override;

private:
  ICustomActionHost& m_host;
  ICustomAction& m_action;
};
} // namespace Korva::AppEngine
