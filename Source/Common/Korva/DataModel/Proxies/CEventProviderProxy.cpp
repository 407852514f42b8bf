/*
 * A source notification sets an atomic mark, and Refresh consumes it to run the listeners, called
 * either by the timer or directly on the invoker's thread. Without a timer provider, a mark set on
 * another thread waits for the next Refresh call.
 */
#include "Korva/DataModel/Proxies/CEventProviderProxy.h"

#include <algorithm>

namespace Korva::DataModel {

CEventProviderProxy::CEventProviderProxy(Core::IEventProvider& source, System::ITimerProvider* timers,
                                         System::IThreadInvoker* invoker)
    : m_timers(timers), m_source(source), m_invoker(invoker)
{
  m_source.AddListener(m_sourceListener);
  AddRefreshTimer();
}

CEventProviderProxy::~CEventProviderProxy()
{
  m_source.RemoveListener(&m_sourceListener);
  RemoveRefreshTimer();
}

void CEventProviderProxy::Notify()
{
  CEventProvider::Notify();
  m_pending.store(false);
}

void CEventProviderProxy::Refresh()
{
  // Testing and clearing in one step lets a tick with nothing pending pass without running
  // listeners.
  if (m_pending.exchange(false))
    Notify();
}

void CEventProviderProxy::SetRefreshTime(int periodMs)
{
  RemoveRefreshTimer();
  m_refreshTime = std::max(periodMs, kMinRefreshMs);
  AddRefreshTimer();
}

void CEventProviderProxy::OnSourceNotified()
{
  // Must come before Refresh, which does nothing without the mark.
  m_pending.store(true);
  if (m_invoker != nullptr && m_invoker->IsCurrentThread())
    Refresh();
}

void CEventProviderProxy::AddRefreshTimer()
{
  if (m_timers == nullptr)
    return;
  // Each registration needs a new command because removal deletes the old one.
  m_timerCommand = new Core::TCommand<CEventProviderProxy>(this, &CEventProviderProxy::Refresh);
  m_timers->AddTimer(m_refreshTime, m_timerCommand);
}

void CEventProviderProxy::RemoveRefreshTimer()
{
  if (m_timers == nullptr || m_timerCommand == nullptr)
    return;
  m_timers->RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  m_timerCommand = nullptr;
}

} // namespace Korva::DataModel
