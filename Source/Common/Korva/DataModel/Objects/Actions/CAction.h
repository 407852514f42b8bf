#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

namespace Korva::DataModel::Objects {
// The stored model action: runs its command while enabled and reports that it
// runs. The info starts empty; the owner names it. No lock: the action
// belongs to its model's thread; other threads see it through
// CConstActionMTProxy.
class CAction : public virtual IConstActionWrapper
{
public:
  // The command may be null (derived actions install theirs later).
  explicit CAction(Core::ICommand* command = nullptr, bool owned = false);
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;
  ~CAction() override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  bool IsRunning() const override { return m_runningDepth > 0; }
  Core::IEventProvider& GetRunningEvent() override { return m_running; }
  const IConstActionInfo& GetInfo() const override { return m_info; }
  void SetEnabled(bool enabled) override;
  // Does nothing while disabled or without a command. The enabled state is
  // tested once on entry: disabling from inside the command does not stop it.
  // A nested run (from inside the command) runs without running events.
  void Execute() override;
  // Deletes an owned command; later runs do nothing.
  void Disconnect() override;

  CActionInfo& GetWritableInfo() { return m_info; }

protected:
  // An owned command is deleted unless it is the new one.
  void SetCommand(Core::ICommand* command, bool owned);
  // The running count that Execute keeps around each run, for actions whose
  // work goes on after Execute has returned: the running event fires when
  // the count leaves 0 and when it comes back to 0. Each AddRunning is
  // matched by one RemoveRunning.
  void AddRunning();
  void RemoveRunning();

private:
  CActionInfo m_info;
  Core::ICommand* m_command;
  bool m_ownsCommand;
  bool m_enabled = true;
  Core::CEventProvider m_enabledChanged;
  int m_runningDepth = 0;
  Core::CEventProvider m_running;
};
} // namespace Korva::DataModel::Objects
