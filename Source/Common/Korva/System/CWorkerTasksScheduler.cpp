#include "Korva/System/CWorkerTasksScheduler.h"

#include "Korva/System/SpinWait.h"

#include <algorithm>

namespace Korva::System {

namespace {

// About the time it takes to wake a sleeping thread, and more than the usual
// gap between the end of a task and the start of its successor.
constexpr auto kReadyPollTime = std::chrono::microseconds(100);

} // namespace

// ---------------------------------------------------------------------------
// ScheduledWorkerTask

ScheduledWorkerTask::ScheduledWorkerTask(Core::ICommand* command, bool owned, Core::ICommand* readyCommand)
    : m_readyCommand(readyCommand),
      m_command(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed)
{}

ScheduledWorkerTask::~ScheduledWorkerTask()
{
  // The pool task first: deleting it waits until no pool thread runs us.
  delete m_poolTask;
}

void ScheduledWorkerTask::Execute()
{
  if (!m_enabled)
    return;
  if (Core::ICommand* command = m_command.Get())
    command->Execute();
  NotifySuccessors();
}

void ScheduledWorkerTask::NotifySuccessors()
{
  for (ScheduledWorkerTask* successor : m_successors)
    successor->NotifyPredecessorDone();
}

void ScheduledWorkerTask::NotifyPredecessorDone()
{
  const std::int32_t done = m_doneCount.fetch_add(1, std::memory_order_seq_cst) + 1;
  if (done != m_predecessorCount)
    return;
  // The last predecessor is through: start this task, or, when it is
  // disabled, pass completion straight on as if it had run.
  if (m_enabled)
    m_poolTask->Wake();
  else
    NotifySuccessors();
  m_readyCommand->Execute();
}

// ---------------------------------------------------------------------------
// CWorkerTasksScheduler

CWorkerTasksScheduler::CWorkerTasksScheduler(CWorkerThreadsPool* pool)
    : m_pool(pool), m_readyCommand(this, &CWorkerTasksScheduler::SignalReady)
{}

CWorkerTasksScheduler::~CWorkerTasksScheduler()
{
  RemoveAllTasks();
}

ScheduledWorkerTask* CWorkerTasksScheduler::AddTask(Core::ICommand* command, bool owned)
{
  if (!m_pool)
  {
    if (owned)
      delete command;
    return nullptr;
  }
  ScheduledWorkerTask* task = new ScheduledWorkerTask(command, owned, &m_readyCommand);
  task->m_poolTask = m_pool->CreateWaitableWorkerTask(task, false);
  m_tasks.push_back(task);
  // Everything Run and the edge changes need is sized here.
  m_pending.reserve(m_tasks.size());
  m_ready.reserve(m_tasks.size());
  m_searchStack.reserve(m_tasks.size());
  return task;
}

void CWorkerTasksScheduler::ReserveDependencies(int maxSuccessors)
{
  int count = maxSuccessors < 0 ? GetTaskCount() - 1 : maxSuccessors;
  count = std::max(count, 0);
  for (ScheduledWorkerTask* task : m_tasks)
    task->m_successors.reserve(static_cast<size_t>(count));
}

bool CWorkerTasksScheduler::Reaches(ScheduledWorkerTask* from, const ScheduledWorkerTask* target)
{
  if (++m_searchGeneration == 0)
  {
    // The marks wrapped around: start them afresh.
    for (ScheduledWorkerTask* task : m_tasks)
      task->m_searchMark = 0;
    m_searchGeneration = 1;
  }
  // Each task is pushed at most once, so the stack never outgrows the
  // capacity reserved in AddTask.
  m_searchStack.clear();
  from->m_searchMark = m_searchGeneration;
  m_searchStack.push_back(from);
  while (!m_searchStack.empty())
  {
    ScheduledWorkerTask* task = m_searchStack.back();
    m_searchStack.pop_back();
    if (task == target)
      return true;
    for (ScheduledWorkerTask* successor : task->m_successors)
    {
      if (successor->m_searchMark != m_searchGeneration)
      {
        successor->m_searchMark = m_searchGeneration;
        m_searchStack.push_back(successor);
      }
    }
  }
  return false;
}

bool CWorkerTasksScheduler::AddDependency(ScheduledWorkerTask* predecessor, ScheduledWorkerTask* successor)
{
  if (!predecessor || !successor)
    return false;
  if (Reaches(successor, predecessor))
    return false;
  predecessor->m_successors.push_back(successor);
  ++successor->m_predecessorCount;
  return true;
}

void CWorkerTasksScheduler::ClearDependencies()
{
  for (ScheduledWorkerTask* task : m_tasks)
  {
    task->m_predecessorCount = 0;
    task->m_successors.clear();
  }
}

void CWorkerTasksScheduler::SetTaskEnabled(ScheduledWorkerTask* task, bool enabled)
{
  if (task)
    task->m_enabled = enabled;
}

void CWorkerTasksScheduler::SignalReady()
{
  m_readySignals.fetch_add(1, std::memory_order_seq_cst);
  m_readyEvent.Signal();
}

void CWorkerTasksScheduler::WaitForReadySignalAfter(std::uint32_t seen)
{
  // A task that became ready counted its signal after it was ready, so a
  // changed count means the next scan finds something new. A signal seen
  // here is left on the event; it costs at most one empty scan later.
  if (SpinWait([&] { return m_readySignals.load(std::memory_order_seq_cst) != seen; }, kReadyPollTime))
    return;
  m_readyEvent.Wait(-1);
}

void CWorkerTasksScheduler::CollectReadyTasks()
{
  for (ScheduledWorkerTask*& task : m_pending)
  {
    if (task && task->IsReady())
    {
      m_ready.push_back(task);
      task = nullptr;
    }
  }
}

int CWorkerTasksScheduler::Run()
{
  const size_t taskCount = m_tasks.size();
  if (taskCount == 0)
    return 0;
  m_pending.assign(m_tasks.begin(), m_tasks.end());
  size_t collected = 0;
  int helped = 0;
  bool firstPass = true;
  std::uint32_t seenSignals = m_readySignals.load(std::memory_order_seq_cst);
  while (collected < taskCount)
  {
    // Every task that becomes ready signals after it is ready, so a scan
    // after the signal finds it.
    if (collected > 0)
      WaitForReadySignalAfter(seenSignals);
    seenSignals = m_readySignals.load(std::memory_order_seq_cst);
    CollectReadyTasks();
    if (firstPass)
    {
      // Tasks without predecessors start here, all with one release of the
      // pool threads; later ones are started by the completion of their last
      // predecessor. One of them is left to this thread, which runs every
      // task still pending below, so one pool thread fewer is woken.
      int woken = 0;
      for (ScheduledWorkerTask* task : m_ready)
      {
        if (task->m_enabled && task->m_poolTask->MarkPending())
          ++woken;
      }
      m_pool->ReleaseThreads(woken - 1);
      for (ScheduledWorkerTask* task : m_ready)
      {
        if (!task->m_enabled)
          task->NotifySuccessors();
      }
      firstPass = false;
    }
    // Rather than idle, run whatever no pool thread has claimed yet.
    for (ScheduledWorkerTask* task : m_ready)
    {
      if (task->m_enabled && task->m_poolTask->RunIfPending())
        ++helped;
    }
    collected += m_ready.size();
    m_ready.clear();
  }
  for (ScheduledWorkerTask* task : m_tasks)
  {
    if (task->m_enabled)
      task->m_poolTask->Wait();
  }
  for (ScheduledWorkerTask* task : m_tasks)
    task->m_doneCount.store(0, std::memory_order_relaxed);
  return helped;
}

void CWorkerTasksScheduler::RemoveAllTasks()
{
  for (ScheduledWorkerTask* task : m_tasks)
    delete task;
  m_tasks.clear();
  m_pending.clear();
  m_ready.clear();
}

} // namespace Korva::System
