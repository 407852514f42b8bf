#include "Korva/System/Threads/CMessageLoop.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Threads/CThreadRole.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Korva::System {

CMessageLoop::CQueuedRecord::CQueuedRecord(Core::ICommand* command, bool owned, CWaiter* waiter)
    : command(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed),
      waiter(waiter)
{}

CMessageLoop::CMessageLoop()
    : m_loopThread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), CCommandThread::ECommand::kOwned,
                   CCommandThread::EStart::kLater),
      m_timerSerializer(this, true)
{
  m_timers.max_load_factor(1.0f);
}

CMessageLoop::~CMessageLoop()
{
  // Deleted by a command or timer of its own run: that run must touch
  // nothing of the loop once the command returns (the thread is detached).
  if (IsLoopThread() && m_deletedInRun != nullptr)
    *m_deletedInRun = true;
  Stop();
  // A loop stopped from its own thread has not been joined yet.
  m_loopThread.Join();
  ReleaseQueue();
  FreeTimers();
}

bool CMessageLoop::Start(float priority)
{
  if (m_active.load())
    return true;
  // The thread of an earlier run may have been asked to stop from inside;
  // it has left the loop body, but it must be joined before a new start.
  m_loopThread.Join();
  m_running.store(true);
  m_loopThread.Start(priority);
  if (!m_loopThread.IsStarted())
  {
    m_running.store(false);
    return false;
  }
  m_startedEvent.Wait(-1);
  return true;
}

void CMessageLoop::Stop()
{
  if (!m_active.load())
    return;
  m_running.store(false);
  m_wakeEvent.Signal();
  if (!IsLoopThread())
    m_loopThread.Join();
}

bool CMessageLoop::IsLoopThread() const
{
  return m_hasLoopThread.load() && pthread_equal(m_loopThreadHandle.load(), pthread_self()) != 0;
}

bool CMessageLoop::IsCurrentThread()
{
  return IsLoopThread();
}

bool CMessageLoop::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  if (IsLoopThread())
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  CWaiter waiter;
  {
    Core::CScopedLock guard(m_queueLock);
    if (m_closed)
    {
      if (deleteAfter)
        delete &command;
      return false;
    }
    m_queue.push_front(std::make_unique<CQueuedRecord>(&command, deleteAfter, &waiter));
  }
  m_wakeEvent.Signal();
  waiter.done.Wait(-1);
  return waiter.ran;
}

bool CMessageLoop::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (command == nullptr)
    return false;
  {
    Core::CScopedLock guard(m_queueLock);
    if (m_closed)
    {
      if (deleteAfter)
        delete command;
      return false;
    }
    m_queue.push_back(std::make_unique<CQueuedRecord>(command, deleteAfter, nullptr));
  }
  m_wakeEvent.Signal();
  return true;
}

int CMessageLoop::GetQueuedCount()
{
  Core::CScopedLock guard(m_queueLock);
  return static_cast<int>(m_queue.size());
}

void CMessageLoop::AddTimer(int periodMs, Core::ICommand* command)
{
  AddTimer(static_cast<double>(periodMs), command);
}

void CMessageLoop::AddTimer(double periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  const uint64_t period = m_clock.MsToTicks(periodMs);
  const uint64_t now = CPreciseCPUWatch::GetCurrentTime();
  {
    Core::CScopedLock guard(m_timersLock);
    auto found = m_timers.find(command);
    if (found == m_timers.end())
    {
      auto* record = new CTimerRecord;
      record->period = period;
      record->command = command;
      record->StartAt(now);
      m_timers.emplace(command, record);
      m_dueList.reserve(m_timers.size());
    }
    else
    {
      // The same command again restarts its timer with the new period, also
      // while it runs: the next period then counts from this call.
      CTimerRecord* record = found->second;
      record->period = period;
      record->StartAt(now);
      if (record->due)
      {
        std::erase(m_dueList, record);
        record->due = false;
      }
    }
  }
  m_wakeEvent.Signal();
}

void CMessageLoop::RemoveTimer(Core::ICommand* command, bool deleteIt)
{
  CTimerRecord* record = nullptr;
  bool running = false;
  {
    Core::CScopedLock guard(m_timersLock);
    auto found = m_timers.find(command);
    if (found != m_timers.end())
    {
      record = found->second;
      m_timers.erase(found);
      if (record->due)
        std::erase(m_dueList, record);
      running = record == m_runningTimer;
      if (running)
      {
        record->removedDuringRun = true;
        record->removedByLoopThread = IsLoopThread();
      }
    }
  }
  // The record is unlinked, so nothing can start it again. A run in progress
  // on the loop thread is waited for (outside every loop lock); a timer that
  // removes itself from its own run is freed by the loop after that run.
  if (record != nullptr)
  {
    if (!running)
      delete record;
    else if (!IsLoopThread())
    {
      record->finished.Wait(-1);
      delete record;
    }
  }
  if (deleteIt && command != nullptr)
    delete command;
}

void CMessageLoop::Run()
{
  const CThreadRoleScope role(kMessageLoopRole);
  m_loopThreadHandle.store(pthread_self());
  m_hasLoopThread.store(true);
  m_active.store(true);
  bool deleted = false;
  m_deletedInRun = &deleted;
  m_startedEvent.Signal();
  double wait = m_nextWait;
  for (;;)
  {
    m_wakeEvent.Wait(wait);
    bool worked = true;
    while (worked)
    {
      if (!m_running.load())
      {
        LeaveRun();
        return;
      }
      // The deadlines are checked on every pass, so that a steady producer
      // or a command that posts itself again cannot starve the timers.
      ScanTimers();
      worked = RunNextQueued();
      if (deleted)
        return;
      worked = RunNextDueTimer() || worked;
      if (deleted)
        return;
    }
    if (!m_running.load())
    {
      LeaveRun();
      return;
    }
    wait = ScanTimers();
    m_nextWait = wait;
  }
}

void CMessageLoop::LeaveRun()
{
  m_deletedInRun = nullptr;
  m_startedEvent.Reset();
  m_hasLoopThread.store(false);
  m_active.store(false);
}

bool CMessageLoop::RunNextQueued()
{
  std::unique_ptr<CQueuedRecord> record;
  {
    Core::CScopedLock guard(m_queueLock);
    if (m_queue.empty())
      return false;
    record = std::move(m_queue.front());
    m_queue.pop_front();
  }
  if (Core::ICommand* command = record->command.Get())
    command->Execute();
  CWaiter* waiter = record->waiter;
  // The command is gone before the waiter learns that it ran.
  record.reset();
  if (waiter != nullptr)
  {
    waiter->ran = true;
    waiter->done.Signal();
  }
  return true;
}

bool CMessageLoop::RunNextDueTimer()
{
  CTimerRecord* record = nullptr;
  {
    Core::CScopedLock guard(m_timersLock);
    if (m_dueList.empty())
      return false;
    record = m_dueList.front();
    m_dueList.erase(m_dueList.begin());
    record->due = false;
    record->StartAt(CPreciseCPUWatch::GetCurrentTime());
    m_runningTimer = record;
  }
  // The flag lives on Run's stack, so it can be read after the command
  // deleted the loop (and with it this record).
  bool* deleted = m_deletedInRun;
  record->command->Execute();
  if (deleted != nullptr && *deleted)
    return true;
  bool removed = false;
  bool removedByLoopThread = false;
  {
    Core::CScopedLock guard(m_timersLock);
    m_runningTimer = nullptr;
    removed = record->removedDuringRun;
    removedByLoopThread = record->removedByLoopThread;
  }
  if (removedByLoopThread)
    delete record;
  else if (removed)
    record->finished.Signal();
  return true;
}

double CMessageLoop::ScanTimers()
{
  Core::CScopedLock guard(m_timersLock);
  if (m_timers.empty())
    return -1.0;
  const uint64_t scanStart = CPreciseCPUWatch::GetCurrentTime();
  int64_t smallest = std::numeric_limits<int64_t>::max();
  for (auto& entry : m_timers)
  {
    CTimerRecord* record = entry.second;
    if (record->due)
      continue;
    const uint64_t end = record->IsRunning() ? scanStart : record->GetStopTime();
    int64_t remaining = static_cast<int64_t>(record->period + record->GetStartTime() - end);
    if (remaining < 1)
    {
      record->StartAt(scanStart);
      record->StopAt(scanStart);
      record->due = true;
      m_dueList.push_back(record);
      remaining = 0;
    }
    smallest = std::min(smallest, remaining);
  }
  if (!m_dueList.empty())
    return 0.0;
  if (smallest == std::numeric_limits<int64_t>::max())
    return -1.0;
  const int64_t took = static_cast<int64_t>(CPreciseCPUWatch::GetCurrentTime() - scanStart);
  return m_clock.TicksToMs(static_cast<uint64_t>(std::max<int64_t>(0, smallest - took)));
}

void CMessageLoop::ReleaseQueue()
{
  std::list<std::unique_ptr<CQueuedRecord>> queue;
  {
    Core::CScopedLock guard(m_queueLock);
    m_closed = true;
    queue.swap(m_queue);
  }
  for (auto& record : queue)
  {
    CWaiter* waiter = record->waiter;
    record.reset();
    // A caller still waiting for its command learns that it never ran.
    if (waiter != nullptr)
      waiter->done.Signal();
  }
}

void CMessageLoop::FreeTimers()
{
  Core::CScopedLock guard(m_timersLock);
  for (auto& entry : m_timers)
    delete entry.second;
  m_timers.clear();
  m_dueList.clear();
}

} // namespace Korva::System
