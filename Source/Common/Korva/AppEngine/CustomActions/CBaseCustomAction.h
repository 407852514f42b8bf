#pragma once

#include "Korva/AppEngine/CustomActions/ICustomAction.h"

namespace Korva::AppEngine {
// The base of actions that have finished when Execute returns: it keeps the
// log; Execute, Connect and Disconnect are the action's own.
class CBaseCustomAction : public virtual ICustomAction
{
public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IEventProvider* GetFinishedEvent() override { return nullptr; }
  bool HasRunInProgress() const override { return false; }

protected:
  Core::IMessageLog* GetMessageLog() const { return m_log; }

private:
  Core::IMessageLog* m_log = nullptr; // not owned
};
} // namespace Korva::AppEngine
