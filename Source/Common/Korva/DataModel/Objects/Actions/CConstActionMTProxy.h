#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <atomic>

namespace Korva::DataModel::Objects {
// An action of the source thread as a consumer thread sees it: copies of its
// enabled state, running state and info, kept on the consumer's side, and
// Execute running the action on the source thread.
//
// Threads: the listeners on the action run on the source thread and only set
// flags and post to the consumer (never wait for it), while the consumer's
// UpdateValue and Execute wait for the source thread. So only the consumer
// ever waits for the other side, and the two threads cannot wait for each
// other. Posts go through a gate that the destructor shuts, so a post that
// arrives after the proxy is gone does nothing. The proxy's events fire on
// the consumer's thread (construction: on the constructing thread).
//
// The proxy must be deleted before its action and while the source invoker
// still runs.
class CConstActionMTProxy : public virtual IConstActionProxy
{
public:
  CConstActionMTProxy(IConstAction& action, System::IThreadInvoker* consumerInvoker,
                      System::IThreadInvoker& sourceInvoker);
  CConstActionMTProxy(const CConstActionMTProxy&) = delete;
  CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;
  ~CConstActionMTProxy() override;

  bool IsEnabled() const override { return m_enabled.load(std::memory_order_acquire); }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  bool IsRunning() const override { return m_runningCount.load(std::memory_order_acquire) > 0; }
  Core::IEventProvider& GetRunningEvent() override { return m_running; }
  const IConstActionInfo& GetInfo() const override { return m_info; }
  // Runs the action on the source thread and waits; nothing while the copy
  // says disabled.
  void Execute() override;
  // Consumer thread: takes over the changes the action reported since the
  // last update.
  void UpdateValue() override;
  void EnableValueUpdate(bool enable) override;

private:
  void Subscribe();
  void Unsubscribe();
  void RefreshEnabled();
  void RefreshInfo();
  void ExecuteOnSource();
  void RunningUp();
  void RunningDown();
  void OnActionRunning();
  void OnActionEnabled();
  void OnActionInfo();
  void RequestUpdate();

  IConstAction& m_action;
  System::IThreadInvoker& m_sourceInvoker;
  // Written on the source thread while the consumer waits for it.
  CActionInfo m_info;
  // Written on the source thread (refresh), read by the consumer.
  std::atomic<bool> m_enabled{true};
  // Consumer thread only; atomic so that IsRunning may be asked anywhere.
  std::atomic<int> m_runningCount{0};
  // Source thread only (the execute command and the running listener).
  bool m_executing = false;
  bool m_updatesOn KORVA_GUARDED_BY(m_lock) = true;
  // Set by the listeners on the source thread, cleared by the refreshes.
  std::atomic<bool> m_infoDirty{false};
  std::atomic<bool> m_enabledDirty{false};
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_running;
  System::CCriticalSection m_lock;
  CGatedInvoker m_consumer;

  Core::TCommand<CConstActionMTProxy> m_subscribe{this, &CConstActionMTProxy::Subscribe};
  Core::TCommand<CConstActionMTProxy> m_unsubscribe{this, &CConstActionMTProxy::Unsubscribe};
  Core::TCommand<CConstActionMTProxy> m_runningUp{this, &CConstActionMTProxy::RunningUp};
  Core::TCommand<CConstActionMTProxy> m_runningDown{this, &CConstActionMTProxy::RunningDown};
  Core::TCommand<IProxyValueUpdate> m_update{this, &IProxyValueUpdate::UpdateValue};
  Core::TCommand<CConstActionMTProxy> m_infoRefresh{this, &CConstActionMTProxy::RefreshInfo};
  Core::TCommand<CConstActionMTProxy> m_enabledRefresh{this, &CConstActionMTProxy::RefreshEnabled};
  Core::TCommand<CConstActionMTProxy> m_execute{this, &CConstActionMTProxy::ExecuteOnSource};
  Core::TCommand<CConstActionMTProxy> m_runningListener{this, &CConstActionMTProxy::OnActionRunning};
  Core::TCommand<CConstActionMTProxy> m_enabledListener{this, &CConstActionMTProxy::OnActionEnabled};
  Core::TCommand<CConstActionMTProxy> m_infoListener{this, &CConstActionMTProxy::OnActionInfo};
};
} // namespace Korva::DataModel::Objects
