/*
 * Hands timers to a synchroniser driven by a private clock loop, and turns enabling into starting
 * or stopping that loop while the registered timers stay put.
 */
#include "Korva/System/Invokers/CThreadedTimer.h"

namespace Korva::System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* target, bool enabled)
    : m_synchroniser(&m_clockLoop.GetTimerProvider(), target), m_enabled(enabled)
{
  if (enabled)
    m_clockLoop.Start(-1.0f);
}

CThreadedTimer::~CThreadedTimer()
{
  m_clockLoop.Stop();
}

void CThreadedTimer::AddTimer(int periodMs, Core::ICommand* command)
{
  m_synchroniser.AddTimer(periodMs, command);
}

void CThreadedTimer::RemoveTimer(Core::ICommand* command, bool deleteIt)
{
  m_synchroniser.RemoveTimer(command, deleteIt);
}

void CThreadedTimer::SetEnabled(bool enabled)
{
  {
    std::lock_guard<std::mutex> guard(m_enableLock);
    if (m_enabled.exchange(enabled) == enabled)
      return;
    if (!enabled)
      m_clockLoop.Stop();
    else if (!m_clockLoop.IsActive())
      m_clockLoop.Start(-1.0f);
  }
  // Raised after the lock is released, because std::mutex is not recursive and a listener may call
  // SetEnabled again.
  m_enabledChanged.Notify();
}

} // namespace Korva::System
