#pragma once

#include <condition_variable>
#include <mutex>

namespace Korva::System {

// Auto-reset event for wake-ups consumed by one waiter (the wake event of a
// message loop or worker thread, the completion of a pool task): a wait that
// succeeds clears the flag, and Signal wakes one waiter.
class CWaitableEvent
{
public:
  explicit CWaitableEvent(bool signalled = false);

  CWaitableEvent(const CWaitableEvent&) = delete;
  CWaitableEvent& operator=(const CWaitableEvent&) = delete;

  // Waits up to timeoutMs milliseconds on the monotonic clock (negative:
  // forever). True when signalled, and then the flag is cleared.
  bool Wait(int timeoutMs);
  // The same with a fractional time-out, rounded to whole nanoseconds.
  bool Wait(double timeoutMs);
  // Sets the flag and wakes one waiter.
  bool Signal();

private:
  bool WaitFor(long long timeoutNs);

  std::condition_variable m_condition;
  std::mutex m_mutex;
  bool m_signalled;
};

} // namespace Korva::System
