#pragma once

#include "Platform/NativeGUI/RunLoop/CLoopMutex.h"
#include "Platform/NativeGUI/RunLoop/RunLoopTypes.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace Korva::Platform::NativeGUI {
// The event loop of one thread: tasks performed from any thread, timers, and
// file descriptors it watches, over poll(2) and an eventfd that wakes it.
// Each thread has one (GetCurrent); the GUI thread's is the main loop
// (GetMain), which the native back end feeds with its connection.
//
// The loop runs itself (Run, RunWhile, RunOnce: the standalone program and
// modal sessions), or a foreign loop drives it: a plug-in host watches
// GetWakeFileDescriptor and the sources' descriptors, calls DispatchPending
// when one is readable and after GetNextTimerDelayMs, or simply from its
// idle calls. Either way the work runs on the loop's own thread.
//
// Threads: Perform, Wake, Stop and the timer calls may come from any thread;
// the sources and the running belong to the loop's thread. Tasks and timer
// callbacks run with no lock held, so they may perform, add and remove
// timers (their own included) and run nested loops.
class CRunLoop
{
public:
  // The calling thread's loop, made on first use (the main loop on the GUI
  // thread).
  static CRunLoop& GetCurrent();
  // The GUI thread's loop, from any thread; it exists for the whole process.
  static CRunLoop& GetMain();
  // Milliseconds on the monotonic clock, the time base of the timers.
  static double NowMs();

  ~CRunLoop();
  CRunLoop(const CRunLoop&) = delete;
  CRunLoop& operator=(const CRunLoop&) = delete;

  // Whether the calling thread is the loop's.
  bool IsCurrent() const;
  bool IsMain() const;

  // Queues the task for the next pass in one of the modes; any thread.
  void Perform(std::unique_ptr<IRunLoopTask> task, unsigned modes);
  // Makes a sleeping loop run a pass; any thread.
  void Wake();

  // A timer that first fires at fireAtMs (NowMs's clock) and then every
  // intervalMs; 0 (or less) makes it fire once. Any thread.
  RunLoopTimerId AddTimer(std::function<void()> callback, double fireAtMs, double intervalMs, unsigned modes);
  // Nothing for an unknown timer; a timer removed during its own callback
  // does not fire again. Any thread.
  void RemoveTimer(RunLoopTimerId timer);
  // When the timer fires next; false when it is unknown (removed, or a
  // one-shot timer that fired).
  bool GetTimerFireTime(RunLoopTimerId timer, double& fireAtMs) const;

  // The loop's thread only.
  void AddSource(IRunLoopSource& source);
  void RemoveSource(IRunLoopSource& source);

  // One pass in the mode: waits up to timeoutMs (negative: until something
  // happens) for input, a task or a timer, then serves what is ready.
  // Answers whether anything was served.
  bool RunOnce(unsigned mode, double timeoutMs);
  // Passes in the default mode until Stop.
  void Run();
  // Passes in the mode while keepRunning answers true and no Stop came.
  void RunWhile(unsigned mode, const std::function<bool()>& keepRunning);
  // Ends the innermost Run or RunWhile after its current pass; any thread.
  void Stop();
  // The mode of the innermost pass, 0 outside of any.
  unsigned GetCurrentMode() const { return m_mode; }

  // For a foreign loop: what to watch, and the pass to make.
  int GetWakeFileDescriptor() const { return m_wakeFd; }
  std::vector<int> GetFileDescriptors() const;
  // Milliseconds until the next timer of the default mode is due (0 when
  // one is due now), negative without timers.
  double GetNextTimerDelayMs(unsigned mode = kRunLoopDefaultMode) const;
  // Serves what is ready without waiting, in the default mode.
  bool DispatchPending() { return RunOnce(kRunLoopDefaultMode, 0); }
  // Whether a pass would find work now: a task, a due timer, or input a
  // source has already read (Xlib's queue, which leaves its descriptor
  // quiet). A foreign loop asks before it sleeps. The loop's thread only.
  bool HasPendingWork();

  // Tasks waiting (diagnostics and tests).
  int GetQueuedTaskCount() const;

private:
  explicit CRunLoop(bool main);
  struct SQueued
  {
    std::unique_ptr<IRunLoopTask> task;
    unsigned modes;
  };
  struct STimer
  {
    std::function<void()> callback;
    double fireAt = 0;
    double interval = 0;
    unsigned modes = 0;
    bool removed = false;
    // Its callback runs (a loop it runs, an alert's, may be inside it):
    // it does not fire again until it returns.
    bool firing = false;
  };

  std::thread::id GetThreadId() const;
  void Wait(unsigned mode, double timeoutMs);
  void DrainWake();
  bool RunTasks(unsigned mode);
  bool RunDueTimers(unsigned mode);
  bool FireNextDueTimer(unsigned mode, double now);
  bool HasReadyWork(unsigned mode) KORVA_LOOP_REQUIRES(m_mutex);

  const bool m_main;
  // The thread of a loop made by GetCurrent; the main loop's is the GUI thread.
  std::thread::id m_thread;
  int m_wakeFd = -1;

  mutable CLoopMutex m_mutex;
  std::deque<SQueued> m_tasks KORVA_LOOP_GUARDED_BY(m_mutex);
  std::map<RunLoopTimerId, STimer> m_timers KORVA_LOOP_GUARDED_BY(m_mutex);
  RunLoopTimerId m_nextTimer KORVA_LOOP_GUARDED_BY(m_mutex) = 1;

  // The loop's thread only.
  std::vector<IRunLoopSource*> m_sources;
  unsigned m_mode = 0;
  int m_depth = 0;
  // Set by Stop, taken by the innermost run at the end of its pass.
  std::atomic<bool> m_stopRequested{false};
  // Callers from other threads inside Perform, Wake, Stop or the timer
  // calls: the loop of a thread that ends waits for them (a Stop wakes the
  // loop after setting its flag, and the loop may end in between).
  std::atomic<int> m_callers{0};
  class CCaller;
};
} // namespace Korva::Platform::NativeGUI
