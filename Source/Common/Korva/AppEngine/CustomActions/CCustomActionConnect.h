#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine {
class ICustomAction;
class ICustomActionHost;

// The deferred connection of one action, run once every object of the model
// exists: the build's log is lent to the action for the lookups of Connect,
// so its lookup errors reach the skin's load report; from then on the action
// holds the model's run log, which outlives it and takes what its runs
// report to the model's log of the moment (CActionRunLog).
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
