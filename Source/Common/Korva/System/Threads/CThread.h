#pragma once

#include "Korva/Core/IMessageLog.h"

#include <atomic>
#include <pthread.h>

namespace Korva::System {

using ThreadHandle = pthread_t;
using ThreadFunction = void (*)(void* userData);

// How a fractional thread priority maps onto Linux scheduling. The policy
// and priority are set in the thread's attributes, so the thread runs with
// them from its first instruction; the nice value is set by the new thread
// itself before its function starts.
//
//   -1            keeps the creating thread's scheduling (inherited).
//   1             realtime: SCHED_FIFO at kRealtimeTopPriority, the level of
//                 a host's audio thread. It stays below the kernel's own
//                 threads at 99 and leaves room above for the threaded
//                 interrupts of a tuned audio system. A process whose
//                 RLIMIT_RTPRIO is lower (an audio group's limit) gets that
//                 limit instead; one with no realtime permission at all runs
//                 the thread at normal policy. The outcome is reported once
//                 per process to the thread message log.
//   0 to below 1  under a realtime creating thread: SCHED_FIFO from 1 up to
//                 the top priority. Under normal scheduling: nice 19 (at
//                 0+) to nice 0 (near 1), nice = round(19 * (1 - p)); exactly
//                 0 is SCHED_IDLE, for work that only uses idle processors.
inline constexpr int kRealtimeTopPriority = 70;

// The framework's thread: a POSIX thread started with a fractional priority
// (see above).
//
// The owner starts the thread once and decides when the thread function
// returns. Destroying a CThread whose thread still runs asks it to stop (see
// Cancel) and joins it; destroyed from its own thread, the thread is
// detached instead.
class CThread
{
public:
  CThread(void* userData, ThreadFunction function, bool startNow);
  virtual ~CThread();

  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Returns the status of the last failing system call, 0 when none failed.
  // A thread whose priority could not be set still runs.
  virtual int Start(float priority);
  // Asks the thread to stop: cooperative, the thread function ends itself
  // once it sees IsStopRequested (or IsCurrentThreadStopRequested) true.
  // Nothing is unwound from outside, so locks and objects of the thread stay
  // sound. A new Start clears the request.
  virtual void Cancel();
  bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
  // For the thread function: whether the CThread running it was asked to stop.
  static bool IsCurrentThreadStopRequested();
  virtual bool IsCurrentThread() const;
  // Waits for the thread to end; returns at once when it was never started
  // or has been joined already, and when called from the thread itself
  // (which then stays started, for its owner to join).
  virtual void Join();
  virtual ThreadHandle GetHandle() const;

  bool IsStarted() const { return m_started; }

private:
  static void* ThreadEntry(void* thread);

  ThreadHandle m_handle;
  void* m_userData;
  ThreadFunction m_function;
  bool m_started = false;
  std::atomic<bool> m_stopRequested{false};
  // The nice value the new thread gives itself, or kKeepNice. Written
  // before pthread_create, read by the new thread.
  static constexpr int kKeepNice = 100;
  int m_nice = kKeepNice;
  // Whether the new thread switches itself to SCHED_IDLE (written likewise).
  bool m_idle = false;
};

ThreadHandle GetCurrentThreadHandle();
void JoinThread(ThreadHandle handle);
bool IsSameThread(ThreadHandle first, ThreadHandle second);
// Number of processors online; 1 when the system cannot tell.
int GetLogicalProcessorCount();

// The log that receives the thread layer's reports, such as the realtime
// scheduling obtained or refused (reported once per process). Nothing is
// ever printed: a report made while no log is installed (or after passing
// null) is kept, and goes to the next log installed. The log must outlive
// its installation. Any thread.
void SetThreadMessageLog(Core::IMessageLog* log);
// Adds a message of the process's own (a plug-in's refused state, a module
// that could not start) to that same log, kept as above while none is
// installed: inside a host the process's streams are the host's, so such
// messages are never printed. Any thread.
void AddThreadLogMessage(int type, const char* message);

} // namespace Korva::System
