#include "Korva/System/Locks/CWaitableEvent.h"

#include "Korva/System/Locks/Futex.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace Korva::System {

CWaitableEvent::CWaitableEvent(bool signalled) : m_state(signalled ? kSignalled : 0) {}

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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs < 0 ? 0 : timeoutNs);
  int state = m_state.load(std::memory_order_acquire);
  for (;;)
  {
    if ((state & kSignalled) != 0)
    {
      if (m_state.compare_exchange_weak(state, state & ~kSignalled, std::memory_order_acq_rel))
        return true;
      continue;
    }
    long long remainingNs = -1;
    if (timeoutNs >= 0)
    {
      remainingNs = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now())
                        .count();
      if (remainingNs <= 0)
        return false;
    }
    // Counted as a sleeper before the last look at the flag (the futex
    // compares the whole word), so either the wait sees a Signal or the
    // Signal sees the sleeper.
    if (!m_state.compare_exchange_weak(state, state + kOneSleeper, std::memory_order_seq_cst))
      continue;
    FutexWait(m_state, state + kOneSleeper, remainingNs);
    state = m_state.fetch_sub(kOneSleeper, std::memory_order_seq_cst) - kOneSleeper;
  }
}

bool CWaitableEvent::Signal()
{
  const int before = m_state.fetch_or(kSignalled, std::memory_order_seq_cst);
  if ((before & kSignalled) == 0 && before >= kOneSleeper)
    FutexWake(m_state, 1);
  return true;
}

} // namespace Korva::System
