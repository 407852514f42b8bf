#include "Korva/System/Threads/CWorkerThread.h"

namespace Korva::System {

CWorkerThread::CWorkerThread(bool start, float priority)
    : m_bodyCommand(this, &CWorkerThread::Body), m_thread(&m_bodyCommand, CCommandThread::ECommand::kBorrowed, CCommandThread::EStart::kLater), m_priority(priority),
      m_command(nullptr, Core::TOwnership<Core::ICommand>::Borrowed)
{
  if (start)
    Start();
}

CWorkerThread::~CWorkerThread()
{
  Stop();
  m_desiredWorkGroup.Reset();
  m_joinedWorkGroup.Leave();
}

void CWorkerThread::Wake()
{
  m_wakeEvent.Signal();
}

void CWorkerThread::SetCommand(Core::ICommand* command, bool owned)
{
  m_command.Set(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed);
}

void CWorkerThread::Start()
{
  if (IsRunning())
    return;
  // A thread that stopped itself from its command has ended (or is about to)
  // but was left for the owner to join.
  if (!m_thread.IsCurrentThread())
    m_thread.Join();
  m_running.store(true, std::memory_order_release);
  m_thread.Start(m_priority);
}

void CWorkerThread::Stop()
{
  if (!IsRunning())
    return;
  m_running.store(false, std::memory_order_release);
  m_wakeEvent.Signal();
  // Stopped from its own command: the body sees this wake once the command
  // returns and ends; the thread is joined by the next Start or the
  // destructor. Dropping the wake here would leave the body asleep.
  if (m_thread.IsCurrentThread())
    return;
  m_thread.Join();
  // Drop the wake that ended the thread (or one that raced with Stop), so a
  // restarted thread does not run its command for it.
  m_wakeEvent.Wait(0);
}

void CWorkerThread::SetWorkGroup(const CWorkGroupRef& group)
{
  m_workGroupLock.Lock();
  m_desiredWorkGroup = group;
  m_workGroupLock.Unlock();
}

void CWorkerThread::FollowDesiredWorkGroup(bool mayBlock)
{
  // Between runs the thread only tries the lock: when the owner is changing
  // the group right now, the change is picked up before the next run.
  if (mayBlock)
    m_workGroupLock.Lock();
  else if (!m_workGroupLock.TryLock())
    return;
  if (!m_joinedWorkGroup.IsJoinedTo(m_desiredWorkGroup))
  {
    m_joinedWorkGroup.Leave();
    m_joinedWorkGroup = CWorkGroupJoin::Join(m_desiredWorkGroup);
  }
  m_workGroupLock.Unlock();
}

void CWorkerThread::Body()
{
  FollowDesiredWorkGroup(true);
  for (;;)
  {
    m_wakeEvent.Wait(-1);
    if (!IsRunning())
      break;
    FollowDesiredWorkGroup(false);
    if (Core::ICommand* command = m_command.Get())
      command->Execute();
  }
  m_joinedWorkGroup.Leave();
}

} // namespace Korva::System
