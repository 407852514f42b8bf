#include "Korva/DataModel/Objects/Actions/CConstActionMTProxy.h"

#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::DataModel::Objects {
CConstActionMTProxy::CConstActionMTProxy(IConstAction& action, System::IThreadInvoker* consumerInvoker,
                                         System::IThreadInvoker& sourceInvoker)
    : m_action(action), m_sourceInvoker(sourceInvoker), m_consumer(consumerInvoker)
{
  (void)m_sourceInvoker.InvokeAndWait(m_subscribe, /*deleteAfter=*/false);
  if (m_runningCount.load() != 0)
    m_running.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy()
{
  // No listener posts once this returns; what was posted before finds the
  // gate shut.
  (void)m_sourceInvoker.InvokeAndWait(m_unsubscribe, /*deleteAfter=*/false);
  m_consumer.Close();
}

// Source thread, while the constructor waits.
void CConstActionMTProxy::Subscribe()
{
  m_action.GetRunningEvent().AddListener(m_runningListener);
  m_action.GetEnabledChangedEvent().AddListener(m_enabledListener);
  m_action.GetInfo().GetChangeEvent().AddListener(m_infoListener);
  m_info.CopyQuietlyBorrowingMetadata(m_action.GetInfo());
  m_infoDirty.store(false);
  // The copy starts from the action's state rather than from "enabled": a
  // proxy of a disabled action must not offer to run it.
  m_enabled.store(m_action.IsEnabled());
  if (m_action.IsRunning())
    m_runningCount.fetch_add(1);
}

// Source thread, while the destructor waits.
void CConstActionMTProxy::Unsubscribe()
{
  m_action.GetRunningEvent().RemoveListener(&m_runningListener);
  m_action.GetEnabledChangedEvent().RemoveListener(&m_enabledListener);
  m_action.GetInfo().GetChangeEvent().RemoveListener(&m_infoListener);
}

void CConstActionMTProxy::OnActionRunning()
{
  if (m_executing)
    return;
  (void)m_consumer.Post(m_action.IsRunning() ? m_runningUp : m_runningDown);
}

void CConstActionMTProxy::OnActionEnabled()
{
  m_enabledDirty.store(true);
  RequestUpdate();
}

void CConstActionMTProxy::OnActionInfo()
{
  m_infoDirty.store(true);
  RequestUpdate();
}

// Posted, never waited for: the consumer may be waiting for this very thread
// inside UpdateValue or Execute.
void CConstActionMTProxy::RequestUpdate()
{
  (void)m_consumer.Post(m_update);
}

void CConstActionMTProxy::RunningUp()
{
  if (m_runningCount.fetch_add(1) == 0)
    m_running.Notify();
}

void CConstActionMTProxy::RunningDown()
{
  if (m_runningCount.fetch_sub(1) == 1)
    m_running.Notify();
}

void CConstActionMTProxy::UpdateValue()
{
  const Core::CScopedLock guard(m_lock);
  if (!m_updatesOn)
    return;
  if (m_enabledDirty.load())
  {
    const bool before = m_enabled.load();
    (void)m_sourceInvoker.InvokeAndWait(m_enabledRefresh, /*deleteAfter=*/false);
    if (m_enabled.load() != before)
      m_enabledChanged.Notify();
  }
  if (m_infoDirty.load())
  {
    (void)m_sourceInvoker.InvokeAndWait(m_infoRefresh, /*deleteAfter=*/false);
    m_info.NotifyChanged();
  }
}

// Source thread.
void CConstActionMTProxy::RefreshEnabled()
{
  m_enabledDirty.store(false);
  m_enabled.store(m_action.IsEnabled());
}

// Source thread.
void CConstActionMTProxy::RefreshInfo()
{
  m_infoDirty.store(false);
  m_info.CopyQuietlyBorrowingMetadata(m_action.GetInfo());
}

void CConstActionMTProxy::EnableValueUpdate(bool enable)
{
  const Core::CScopedLock guard(m_lock);
  m_updatesOn = enable;
}

void CConstActionMTProxy::Execute()
{
  if (!m_enabled.load())
    return;
  RunningUp();
  (void)m_sourceInvoker.InvokeAndWait(m_execute, /*deleteAfter=*/false);
  RunningDown();
}

// Source thread: the action's own running notifications of this run are not
// posted, as the proxy counts the run itself.
void CConstActionMTProxy::ExecuteOnSource()
{
  m_executing = true;
  m_action.Execute();
  m_executing = false;
}
} // namespace Korva::DataModel::Objects
