#pragma once

#include <atomic>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel {
// Re-fires a source event on the listeners' thread: at once when the source
// fires on that thread (the invoker's), otherwise at the next tick of a
// periodic timer, any number of source notifications between two ticks giving
// one. The timer provider and the invoker belong to one thread, the owner's;
// the proxy's listeners are added, removed and run there. The source may fire
// on any thread and must outlive the proxy.
class CEventProviderProxy : public Core::CEventProvider, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshMs = 50;
  // A shorter period would keep the timer thread busy for nothing.
  static constexpr int kMinRefreshMs = 1;

  CEventProviderProxy(Core::IEventProvider& source, System::ITimerProvider* timers, System::IThreadInvoker* invoker);
  ~CEventProviderProxy() override;

  // Runs the listeners and clears the pending mark.
  void Notify() override;
  // Periods below kMinRefreshMs are raised to it.
  void SetRefreshTime(int periodMs) override;
  int GetRefreshTime() override { return m_refreshTime; }
  // The timer's tick: notifies when a source notification is pending.
  virtual void Refresh();

private:
  void OnSourceNotified();
  void AddRefreshTimer();
  void RemoveRefreshTimer();

  // Set on the source's thread, consumed on the timer's.
  std::atomic<bool> m_pending{false};
  System::ITimerProvider* m_timers;
  Core::IEventProvider& m_source;
  System::IThreadInvoker* m_invoker;
  Core::TCommand<CEventProviderProxy> m_sourceListener{this, &CEventProviderProxy::OnSourceNotified};
  // Owned through the timer registration: removed with deletion.
  Core::ICommand* m_timerCommand = nullptr;
  int m_refreshTime = kDefaultRefreshMs;
};
} // namespace Korva::DataModel
