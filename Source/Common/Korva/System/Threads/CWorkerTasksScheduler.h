#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korva::System {

class CWorkerTasksScheduler;

// One task of a scheduler's graph: the user's command and its dependency
// edges. Owned by its scheduler.
class ScheduledWorkerTask : public virtual Core::ICommand
{
public:
  // Runs the user's command when enabled, then passes completion on to the
  // successors.
  void Execute() override;

  bool IsEnabled() const { return m_enabled; }
  bool IsLight() const { return m_light; }
  int GetPredecessorCount() const { return m_predecessorCount; }
  int GetSuccessorCount() const { return static_cast<int>(m_successors.size()); }

private:
  friend class CWorkerTasksScheduler;

  ScheduledWorkerTask(Core::ICommand* command, bool owned, CWorkerTasksScheduler* scheduler);
  ~ScheduledWorkerTask() override;

  void NotifySuccessors();

  bool m_enabled = true;
  bool m_light = false;
  CWorkerTasksScheduler* m_scheduler;
  Core::TOwnership<Core::ICommand> m_command;
  int m_predecessorCount = 0;
  std::vector<ScheduledWorkerTask*> m_successors;
  std::atomic<std::int32_t> m_doneCount{0};
  // Marks the tasks already seen by the current cycle search.
  std::uint32_t m_searchMark = 0;
};

// Runs a graph of tasks with dependency edges on a worker pool, once per
// Run, while the calling thread runs tasks too and finally waits for all of
// them. The graph is built by one owner thread between runs; once AddTask
// and ReserveDependencies have sized it, neither Run nor rebuilding the edges
// allocates, so the owner may be the audio thread.
//
// A task whose last predecessor is through goes to one ready queue (each
// task enters it once per run, so the queue is an array indexed by arrival
// and costs the same at every graph size). Whoever finishes a task takes the
// next ready one itself and wakes pool threads only for the ready work
// beyond it, less the threads already looking for work; so a narrow graph
// keeps to few threads however large the pool, and the caller never waits
// for a thread that is still waking up while there is work it can run.
// Waking threads costs the waker: the caller wakes one helper and each
// arriving helper wakes a few more, and a graph lighter than a wake-up
// (measured on the previous run) runs on the caller alone until it turns
// out heavier. The waits take no lock (a futex and short bounded spins).
//
// A pool without threads still runs the whole graph: the caller then runs
// every task itself, in dependency order.
class CWorkerTasksScheduler
{
public:
  explicit CWorkerTasksScheduler(CWorkerThreadsPool* pool);
  ~CWorkerTasksScheduler();

  CWorkerTasksScheduler(const CWorkerTasksScheduler&) = delete;
  CWorkerTasksScheduler& operator=(const CWorkerTasksScheduler&) = delete;

  // The new task is enabled and has no edges. Null when there is no pool.
  ScheduledWorkerTask* AddTask(Core::ICommand* command, bool owned);
  // Gives every task room for maxSuccessors edges (a negative count: one
  // edge to every other task).
  void ReserveDependencies(int maxSuccessors);
  // Makes successor wait for predecessor. Refuses (false) a null task and an
  // edge that would close a cycle, since the tasks of a cycle could never
  // start and Run would wait for them forever. The same edge added twice
  // counts twice.
  bool AddDependency(ScheduledWorkerTask* predecessor, ScheduledWorkerTask* successor);
  void ClearDependencies();
  // A disabled task does not run but still releases its successors.
  void SetTaskEnabled(ScheduledWorkerTask* task, bool enabled);
  // A light task takes far less than the graph's other tasks (a step beside
  // them that copies or meters a block): it is never timed, so that the
  // runs' work, which decides whether a run calls helpers and how many, is
  // judged by the tasks that do it. The work is sampled (one task in
  // kWorkSample per thread), and a run whose only sample was a light task
  // would take the whole graph for light: the next run would start on the
  // caller alone and call its helpers late. Between runs.
  void SetTaskLight(ScheduledWorkerTask* task, bool light);

  // Runs the graph once and returns how many (enabled) tasks the calling
  // thread ran.
  int Run();

  void RemoveAllTasks();
  int GetTaskCount() const { return static_cast<int>(m_tasks.size()); }

  // Wakes a caller of Run that sleeps waiting for work (every new ready task
  // and the end of the run do so themselves).
  void SignalReady();

  // Wakes, ahead of the next Run, as many helpers as the previous run had:
  // the owner calls it where its work begins (an audio block), so that the
  // pool threads are up by the time the graph's tasks are ready instead of
  // starting to wake when Run is called. The caller wakes one helper and
  // each arriving helper wakes a few more (for a heavy graph the first one
  // wakes all the others). A woken helper waits a short
  // while for the run and goes back to its pool when none comes. Nothing
  // when the previous run kept to the caller, or when the previous call
  // came too shortly before its Run for a woken thread to start meanwhile
  // (the wake-up would then only cost the caller).
  void WakeHelpersAhead();

private:
  friend class ScheduledWorkerTask;
  class CHelperCommand;
  struct SHelper
  {
    CWorkerThreadsPool::CWorkerTask* task = nullptr;
    // Inside Help.
    std::atomic<bool> active{false};
    // Woken and not inside Help yet: set by the waker, cleared by the helper
    // once it is active.
    std::atomic<bool> woken{false};
  };

  bool Reaches(ScheduledWorkerTask* from, const ScheduledWorkerTask* target);
  void EnsureCapacity();
  void PushReady(ScheduledWorkerTask* task);
  // Puts the tasks without predecessors into the queue of a run not open
  // yet; returns how many.
  int PushRoots();
  ScheduledWorkerTask* PopReady();
  bool HasReadyWork() const;
  // Runs ready tasks until the run is over; a helper leaves once it found no
  // work for a short while. Returns the enabled tasks run.
  int RunReadyTasks(bool caller, std::int64_t runStartNs = 0);
  void RunTask(ScheduledWorkerTask* task, int& ran);
  void CheckSoloRun(std::int64_t runStartNs);
  bool WaitForWork(bool caller);
  std::int32_t QueuedCount() const;
  // Wakes helpers for ready work beyond the task the calling thread takes
  // itself: none in a solo run, few at a time otherwise.
  void RequestHelp(int readyBeyondOwn);
  // Wakes up to count helpers that are neither running nor woken yet.
  void WakeHelpers(int count);
  // A helper woken ahead of a run: wakes its share of the other helpers
  // and waits a bounded while for the run to start.
  void AwaitRun();
  // Sends the helpers waiting for a run away and waits until none looks at
  // the helpers any more (before they change).
  void StopAwaitingRun();
  // Runs that come at a steady pace (audio blocks) tell the pool when the
  // next one is due, so that its threads are up for it: the run starting
  // now is expected to be followed after the shortest recent interval.
  void ExpectNextRun(std::int64_t runStartNs, bool solo);
  void Help(SHelper& helper);
  void DeleteHelpers();

  std::vector<ScheduledWorkerTask*> m_tasks;
  CWorkerThreadsPool* m_pool;

  // The ready queue of the current run: slots claimed by m_pushIndex, taken
  // by m_popIndex; a slot is null again once taken. Sized with the tasks.
  std::unique_ptr<std::atomic<ScheduledWorkerTask*>[]> m_ready;
  size_t m_readyCapacity = 0;
  std::atomic<std::uint32_t> m_pushIndex{0};
  std::atomic<std::uint32_t> m_popIndex{0};
  // Tasks of the current run not finished yet.
  std::atomic<std::int32_t> m_remaining{0};
  // Whether the current run keeps to the caller, and the work (task time)
  // the previous run took, which decides it. m_workNs sums the task times
  // of a run with helpers.
  std::atomic<bool> m_solo{false};
  std::atomic<std::int64_t> m_workNs{0};
  std::atomic<std::int32_t> m_workSamples{0};
  std::int64_t m_lastWorkNs = 0;
  // Threads spinning for work right now (they need no wake-up).
  std::atomic<std::int32_t> m_spinning{0};
  // Counts new ready tasks and the end of a run: the futex a sleeping
  // caller waits on.
  std::atomic<int> m_progress{0};
  std::atomic<bool> m_callerSleeping{false};
  // Whether a run is in progress, and how many helpers are inside one; Run
  // returns only once none is.
  std::atomic<bool> m_runActive{false};
  std::atomic<std::int32_t> m_helpersInside{0};
  // Helpers that came into the current run, and (owner thread only) how
  // many came into the previous one: what WakeHelpersAhead wakes.
  std::atomic<std::int32_t> m_helpersJoined{0};
  int m_lastHelpersJoined = 0;
  // When the previous run started (steady clock, ns) and the intervals
  // between the last few runs (0: none, or too long for a pace); owner
  // thread only.
  static constexpr int kPaceIntervals = 8;
  std::int64_t m_lastRunStartNs = 0;
  std::int64_t m_intervalsNs[kPaceIntervals] = {};
  int m_nextInterval = 0;
  // From WakeHelpersAhead until Run starts: the helpers woken ahead wait
  // for the run, and how many of them are still to be woken.
  std::atomic<bool> m_awaitingRun{false};
  std::atomic<std::int32_t> m_aheadWakesLeft{0};
  // How many of them each helper woken ahead wakes.
  std::atomic<std::int32_t> m_aheadWakeShare{0};
  std::atomic<std::int32_t> m_helpersAwaiting{0};
  // Owner thread only: when WakeHelpersAhead was last called (0: not since
  // the last Run), and how long before its Run the previous call came.
  std::int64_t m_aheadCallNs = 0;
  std::int64_t m_lastAheadLeadNs = 0;

  // Pool tasks that run ready tasks on pool threads, at most one per pool
  // thread. Created by AddTask.
  std::vector<std::unique_ptr<SHelper>> m_helpers;
  std::atomic<size_t> m_nextHelper{0};

  // Work list and generation of the cycle search, sized with the tasks.
  std::vector<ScheduledWorkerTask*> m_searchStack;
  std::uint32_t m_searchGeneration = 0;
};

} // namespace Korva::System
