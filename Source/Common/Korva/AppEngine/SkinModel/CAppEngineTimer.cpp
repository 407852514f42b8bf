/*
 * Keeps the registration with the timer provider equal to m_running. SetEnabled adds or removes
 * the command, SetRefreshTime renews it, and Execute passes each tick on.
 */
#include "Korva/AppEngine/SkinModel/CAppEngineTimer.h"

#include "Korva/System/Invokers/ITimerProvider.h"

#include <algorithm>

namespace Korva::AppEngine {
CAppEngineTimer::CAppEngineTimer(System::ITimerProvider* timers) : m_timers(timers) {}

CAppEngineTimer::~CAppEngineTimer() { SetEnabled(false); }

// A period of 0 is registered as 10, one of 250 as 250.
int CAppEngineTimer::GetRegisteredPeriod() const { return std::max(m_period, kMinPeriodMs); }

void CAppEngineTimer::SetEnabled(bool enabled)
{
  if (enabled == m_running)
    return;
  m_running = enabled;
  if (m_timers != nullptr)
  {
    if (enabled)
      m_timers->AddTimer(GetRegisteredPeriod(), static_cast<Core::ICommand*>(this));
    else
      m_timers->RemoveTimer(static_cast<Core::ICommand*>(this), /*deleteIt=*/false);
  }
  m_enabledChanged.Notify();
}

void CAppEngineTimer::SetRefreshTime(int ms)
{
  if (ms == m_period)
    return;
  m_period = ms;
  if (!m_running || m_timers == nullptr)
    return;
  // The provider gets the period only with AddTimer, so a running timer is registered anew.
  m_timers->RemoveTimer(static_cast<Core::ICommand*>(this), /*deleteIt=*/false);
  m_timers->AddTimer(GetRegisteredPeriod(), static_cast<Core::ICommand*>(this));
}

void CAppEngineTimer::Execute()
{
  // A timer that does not repeat stays enabled through a pause and fires at its first tick
  // afterwards.
  if (m_paused)
    return;
  m_elapsed.Notify();
  if (!m_repeats)
    SetEnabled(false);
}
} // namespace Korva::AppEngine
