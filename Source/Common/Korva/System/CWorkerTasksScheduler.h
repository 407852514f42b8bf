#pragma once

#include "Korva/Core/ICommand.h"
#include "Korva/Core/TCommand.h"
#include "Korva/Core/TOwnership.h"
#include "Korva/System/CWaitableEvent.h"
#include "Korva/System/CWorkerThreadsPool.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Korva::System {

class CWorkerTasksScheduler;

// One task of a scheduler's graph: the user's command, its dependency edges
// and the pool task that runs it. Owned by its scheduler.
class ScheduledWorkerTask : public virtual Core::ICommand
{
public:
  // Runs the user's command when enabled, then passes completion on to the
  // successors.
  void Execute() override;

  bool IsEnabled() const { return m_enabled; }
  int GetPredecessorCount() const { return m_predecessorCount; }
  int GetSuccessorCount() const { return static_cast<int>(m_successors.size()); }

private:
  friend class CWorkerTasksScheduler;

  ScheduledWorkerTask(Core::ICommand* command, bool owned, Core::ICommand* readyCommand);
  ~ScheduledWorkerTask() override;

  bool IsReady() const { return m_doneCount.load(std::memory_order_acquire) == m_predecessorCount; }
  void NotifySuccessors();
  void NotifyPredecessorDone();

  bool m_enabled = true;
  CWorkerThreadsPool::CWaitableWorkerTask* m_poolTask = nullptr;
  Core::ICommand* m_readyCommand;
  Core::TOwnership<Core::ICommand> m_command;
  int m_predecessorCount = 0;
  std::vector<ScheduledWorkerTask*> m_successors;
  std::atomic<std::int32_t> m_doneCount{0};
  // Marks the tasks already seen by the current cycle search.
  std::uint32_t m_searchMark = 0;
};

// Runs a graph of tasks with dependency edges on a worker pool, once per
// Run, while the calling thread helps and finally waits for all of them.
// The graph is built by one owner thread between runs; once AddTask and
// ReserveDependencies have sized it, neither Run nor rebuilding the edges
// allocates, so the owner may be the audio thread.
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

  // Runs the graph once and returns how many tasks the calling thread ran.
  int Run();

  void RemoveAllTasks();
  int GetTaskCount() const { return static_cast<int>(m_tasks.size()); }

  // Body of the ready command that every task runs when it releases a
  // successor.
  void SignalReady();

private:
  bool Reaches(ScheduledWorkerTask* from, const ScheduledWorkerTask* target);
  void CollectReadyTasks();
  void WaitForReadySignalAfter(std::uint32_t seen);

  CWaitableEvent m_readyEvent;
  // Counts the ready signals, so that Run can poll for the next one briefly
  // before it sleeps on the event.
  std::atomic<std::uint32_t> m_readySignals{0};
  std::vector<ScheduledWorkerTask*> m_tasks;
  std::vector<ScheduledWorkerTask*> m_pending;
  std::vector<ScheduledWorkerTask*> m_ready;
  CWorkerThreadsPool* m_pool;
  Core::TCommand<CWorkerTasksScheduler> m_readyCommand;
  // Work list and generation of the cycle search, sized with the tasks.
  std::vector<ScheduledWorkerTask*> m_searchStack;
  std::uint32_t m_searchGeneration = 0;
};

} // namespace Korva::System
