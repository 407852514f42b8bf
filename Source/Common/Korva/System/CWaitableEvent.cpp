#include "Korva/System/CWaitableEvent.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace Korva::System {

CWaitableEvent::CWaitableEvent(bool signalled) : m_signalled(signalled) {}

bool CWaitableEvent::Wait(int timeoutMs)
{
  if (timeoutMs < 0)
    return WaitFor(-1);
  return WaitFor(static_cast<long long>(timeoutMs) * 1000000LL);
}

bool CWaitableEvent::Wait(double timeoutMs)
{
  if (std::isnan(timeoutMs) || timeoutMs < 0.0)
    return WaitFor(-1);
  const double nanoseconds = timeoutMs * 1000000.0 + 0.5;
  if (nanoseconds < static_cast<double>(std::numeric_limits<long long>::max()))
    return WaitFor(static_cast<long long>(nanoseconds));
  // Too far away to count in nanoseconds: round to whole milliseconds, and
  // beyond what milliseconds can hold, wait without end.
  const double milliseconds = std::floor(timeoutMs + 0.5);
  if (milliseconds >= static_cast<double>(std::numeric_limits<long long>::max() / 1000000LL))
    return WaitFor(-1);
  return WaitFor(static_cast<long long>(milliseconds) * 1000000LL);
}

bool CWaitableEvent::WaitFor(long long timeoutNs)
{
  // Beyond about three years a deadline could overflow the clock; treat it
  // as no limit.
  constexpr long long kLongestTimedWaitNs = 100000000000000000LL;
  if (timeoutNs > kLongestTimedWaitNs)
    timeoutNs = -1;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (timeoutNs < 0)
    m_condition.wait(lock, [this] { return m_signalled; });
  else if (!m_condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs),
                                   [this] { return m_signalled; }))
    return false;
  m_signalled = false;
  return true;
}

bool CWaitableEvent::Signal()
{
  // Notify while holding the mutex: a waiter may destroy the event as soon
  // as its wait returns, and must not find us still inside notify_one.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signalled = true;
  m_condition.notify_one();
  return true;
}

} // namespace Korva::System
