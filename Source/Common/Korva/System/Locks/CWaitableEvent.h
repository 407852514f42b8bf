#pragma once

#include <atomic>

namespace Korva::System {

// Auto-reset event for wake-ups consumed by one waiter (the wake event of a
// message loop or worker thread, the completion of a pool task): a wait that
// succeeds clears the flag, and Signal wakes one waiter.
//
// It waits on a futex and takes no lock, so an audio thread waiting on it
// is never held up by a lower-priority signaller (no priority inversion);
// Wait and Signal allocate nothing. Signal touches the event only up to
// the atomic change that a waiter sees, so a waiter may destroy the event as
// soon as its wait returns.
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

  // Bit 0: signalled; the bits above count the sleeping waiters, so that
  // Signal makes a system call only when somebody sleeps.
  static constexpr int kSignalled = 1;
  static constexpr int kOneSleeper = 2;
  std::atomic<int> m_state;
};

} // namespace Korva::System
