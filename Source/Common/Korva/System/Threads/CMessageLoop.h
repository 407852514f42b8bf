#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <pthread.h>
#include <unordered_map>
#include <vector>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"
#include "Korva/System/Invokers/CTimerSerializer.h"
#include "Korva/System/Locks/CWaitableEvent.h"
#include "Korva/System/Clocks/IPreciseTimerProvider.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::System {

// A thread of the framework's own with a command queue and a set of timers.
// Any thread may post commands and add or remove timers; only the loop thread
// runs them, one queued command and one due timer per pass, so that a long
// queue cannot starve the timers. Commands run with no loop lock held: they
// may post further commands and add or remove timers, their own included.
//
// A timer's next period counts from the start of its previous run; a late
// loop delays it without any catch-up. Coarse timers should go through
// GetTimerSerializer, which shares one loop timer among many.
//
// The loop thread plays the message-loop role (CThreadRole.h) while it runs
// the loop, so the commands and timers it runs may assert that role.
class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider, public virtual IPreciseTimerProvider
{
public:
  CMessageLoop();
  // Stops the loop, releases every caller still waiting in InvokeAndWait
  // (their result is false), deletes the queued commands it owns and frees the
  // timers. Must not be called from the loop thread.
  ~CMessageLoop() override;

  CMessageLoop(const CMessageLoop&) = delete;
  CMessageLoop& operator=(const CMessageLoop&) = delete;

  // Starts the loop thread and returns once it runs; false when the thread
  // could not be created. Starting an active loop does nothing.
  bool Start(float priority);
  // Ends the loop thread after the command or timer it is running; queued
  // commands and timers stay and resume on the next Start. Called on the loop
  // thread it only asks the loop to end.
  void Stop();
  bool IsActive() const { return m_active.load(); }

  // From another thread the command jumps the queue and the caller waits for
  // it; on the loop thread it runs at once. False when the loop is destroyed
  // before the command ran. On a stopped loop the caller waits until the loop
  // is started again.
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  bool IsCurrentThread() override;

  // Adding a command that already has a timer restarts it with the new period.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  void AddTimer(double periodMs, Core::ICommand* command) override;
  // Called from another thread, returns only after a run of that timer in
  // progress has finished.
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override;

  // Commands waiting in the queue (for diagnostics).
  int GetQueuedCount();

  CTimerSerializer& GetTimerSerializer() { return m_timerSerializer; }
  ITimerProvider& GetTimerProvider() { return *this; }
  IPreciseTimerProvider& GetPreciseTimerProvider() { return *this; }

private:
  struct CWaiter
  {
    CEvent done{false};
    bool ran = false;
  };

  struct CQueuedRecord
  {
    CQueuedRecord(Core::ICommand* command, bool owned, CWaiter* waiter);
    Core::TOwnership<Core::ICommand> command;
    CWaiter* waiter;
  };

  // Everything but the finished event is the timers lock's (m_timersLock of
  // the loop, which a field of this record cannot name for the analysis: the
  // loop's functions that touch a record hold it). No lock is held while the
  // command runs: a remover on another thread waits for the finished event
  // instead, so that a command may touch the timers itself.
  struct CTimerRecord : CPreciseCPUWatch
  {
    uint64_t period = 0;
    Core::ICommand* command = nullptr;
    bool due = false;
    // Unlinked while its command ran; whoever unlinked it frees it after the run.
    bool removedDuringRun = false;
    bool removedByLoopThread = false;
    CEvent finished{false};
  };

  void Run();
  void LeaveRun();
  bool RunNextQueued();
  bool RunNextDueTimer();
  double ScanTimers();
  void ReleaseQueue();
  void FreeTimers();
  bool IsLoopThread() const;

  // The two locks are never held together.
  CCriticalSection m_queueLock;
  std::list<std::unique_ptr<CQueuedRecord>> m_queue KORVA_GUARDED_BY(m_queueLock);
  bool m_closed KORVA_GUARDED_BY(m_queueLock) = false;

  CCriticalSection m_timersLock;
  std::unordered_map<Core::ICommand*, CTimerRecord*> m_timers KORVA_GUARDED_BY(m_timersLock);
  // In the order the timers fell due; reserved for every timer (each is in
  // it at most once), so that a tick of the loop allocates nothing.
  std::vector<CTimerRecord*> m_dueList KORVA_GUARDED_BY(m_timersLock);
  CPreciseCPUWatch m_clock;

  std::atomic<bool> m_running{false};
  std::atomic<bool> m_active{false};
  CWaitableEvent m_wakeEvent{false};
  CEvent m_startedEvent{false};
  CCommandThread m_loopThread;
  double m_nextWait = -1.0;

  // A flag on the stack of the running loop body, raised by a destructor
  // that runs on the loop thread; touched by the loop thread only.
  bool* m_deletedInRun = nullptr;

  // The timer whose command runs right now.
  CTimerRecord* m_runningTimer KORVA_GUARDED_BY(m_timersLock) = nullptr;

  CTimerSerializer m_timerSerializer;

  std::atomic<bool> m_hasLoopThread{false};
  std::atomic<pthread_t> m_loopThreadHandle{};
};

} // namespace Korva::System
