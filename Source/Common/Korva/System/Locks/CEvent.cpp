/*
 * Keeps a flag under a mutex and lets threads sleep on a condition variable until it is set.
 * Signal and Reset change the flag under the mutex that Wait holds while testing it, so a signal
 * cannot slip in between the test and the sleep.
 */
#include "Korva/System/Locks/CEvent.h"

#include <cerrno>
#include <ctime>

namespace Korva::System {

namespace {

timespec MonotonicDeadline(int timeoutMs)
{
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  // Both parts are below one second, so one carry is enough: 1500 ms added to 10.7 s gives 11 s
  // and 1200000000 ns, which becomes 12.2 s.
  if (deadline.tv_nsec > 999999999L)
  {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

} // namespace

CEvent::CEvent(bool signalled) : m_signalled(signalled)
{
  // Time-outs must not jump with the wall clock (NTP, the user changing the
  // date), so the condition times on the monotonic clock.
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&m_condition, &attributes);
  pthread_condattr_destroy(&attributes);
  pthread_mutex_init(&m_mutex, nullptr);
}

CEvent::~CEvent()
{
  pthread_cond_destroy(&m_condition);
  pthread_mutex_destroy(&m_mutex);
}

bool CEvent::Wait(int timeoutMs)
{
  pthread_mutex_lock(&m_mutex);
  if (timeoutMs < 0)
  {
    while (!m_signalled)
      pthread_cond_wait(&m_condition, &m_mutex);
  }
  else
  {
    // Computed once, before the loop, so that spurious wake-ups do not lengthen the wait.
    const timespec deadline = MonotonicDeadline(timeoutMs);
    while (!m_signalled)
    {
      if (pthread_cond_timedwait(&m_condition, &m_mutex, &deadline) == ETIMEDOUT)
        break;
    }
  }
  // Read after a time-out too: a signal that came while the mutex was being retaken still counts.
  const bool signalled = m_signalled;
  pthread_mutex_unlock(&m_mutex);
  return signalled;
}

bool CEvent::Signal()
{
  pthread_mutex_lock(&m_mutex);
  m_signalled = true;
  pthread_cond_broadcast(&m_condition);
  pthread_mutex_unlock(&m_mutex);
  return true;
}

bool CEvent::Reset()
{
  pthread_mutex_lock(&m_mutex);
  m_signalled = false;
  pthread_mutex_unlock(&m_mutex);
  return true;
}

} // namespace Korva::System
