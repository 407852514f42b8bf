#pragma once

#include <pthread.h>

namespace Korva::System {

// Manual-reset event for one-shot hand-shakes seen by several waiters (a loop
// thread announcing that it has started, a command announcing that it ran).
// Waiting never clears the flag; only Reset does.
class CEvent
{
public:
  explicit CEvent(bool signalled = false);
  ~CEvent();

  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Waits until the event is signalled or timeoutMs milliseconds have passed
  // on the monotonic clock (a negative time-out waits forever). True only
  // when the event is signalled; spurious wake-ups keep waiting.
  bool Wait(int timeoutMs);
  // Sets the flag and wakes every waiter.
  bool Signal();
  // Clears the flag.
  bool Reset();

private:
  pthread_cond_t m_condition;
  pthread_mutex_t m_mutex;
  bool m_signalled;
};

} // namespace Korva::System
