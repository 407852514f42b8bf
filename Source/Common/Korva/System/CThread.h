#pragma once

#include "Korva/Core/IMessageLog.h"

#include <pthread.h>

namespace Korva::System {

using ThreadHandle = pthread_t;
using ThreadFunction = void (*)(void* userData);

// The framework's thread: a POSIX thread started with a fractional priority.
// −1 keeps the system's default scheduling; 0 to 1 maps onto the range of the
// thread's policy; 1 also asks for the realtime policy (SCHED_FIFO). When the
// process may not use realtime scheduling the thread keeps running at normal
// policy and the refusal is reported once to the thread message log.
//
// The owner starts the thread once, decides when the thread function returns,
// and joins the thread before destroying the object.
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
  virtual void Cancel();
  virtual bool IsCurrentThread() const;
  // Waits for the thread to end; returns at once when it was never started
  // or has been joined already.
  virtual void Join();
  virtual ThreadHandle GetHandle() const;

  bool IsStarted() const { return m_started; }

private:
  static void* ThreadEntry(void* thread);

  ThreadHandle m_handle;
  void* m_userData;
  ThreadFunction m_function;
  bool m_started = false;
};

ThreadHandle GetCurrentThreadHandle();
void JoinThread(ThreadHandle handle);
bool IsSameThread(ThreadHandle first, ThreadHandle second);
// Number of processors online; 1 when the system cannot tell.
int GetLogicalProcessorCount();

// The log that receives warnings of the thread layer, such as realtime
// scheduling being refused (reported once per process). Without one, or
// after passing null, warnings go to the standard error stream. The log must
// outlive its installation.
void SetThreadMessageLog(Core::IMessageLog* log);

} // namespace Korva::System
