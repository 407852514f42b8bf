/*
 * Queues asynchronous commands from several threads and runs them one after another in posting
 * order, while InvokeAndWait bypasses the queue and goes straight to the target. Draining is
 * prompted by a timer when there is one, else by a flush posted to the target. The flush lock
 * covers a whole drain and the queue lock just the list and its flags; where both are needed, the
 * flush lock is taken first.
 */
#include "Korva/System/Invokers/CThreadInvokerSerializer.h"

#include "Korva/Core/Locks/CScopedLock.h"

#include <utility>

namespace Korva::System {

namespace {

using CQueued = Core::TOwnership<Core::ICommand>;

} // namespace

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshTimeMs)
    : m_timerProvider(timerProvider), m_target(target), m_refreshTime(refreshTimeMs)
{}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
  if (m_active.load())
    Stop();
  m_postGate.Close();
  Clear();
}

bool CThreadInvokerSerializer::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  if (m_target == nullptr)
  {
    if (deleteAfter)
      delete &command;
    return false;
  }
  return m_target->InvokeAndWait(command, deleteAfter);
}

bool CThreadInvokerSerializer::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (command == nullptr)
    return false;
  bool post = false;
  {
    Core::CScopedLock guard(m_queueLock);
    if (!m_accepting)
    {
      if (deleteAfter)
        delete command;
      return false;
    }
    // Only the first command of a batch sends a flush; the others ride on it.
    post = m_queue.empty() && !HasTimer();
    m_queue.push_back(std::make_unique<CQueued>(command, deleteAfter ? CQueued::Owned : CQueued::Borrowed));
  }
  // Posted after the queue lock is left: a target that flushes at once would otherwise take the
  // flush lock inside the queue lock, against the order used in Flush.
  if (post)
    PostFlush();
  return true;
}

bool CThreadInvokerSerializer::IsCurrentThread()
{
  return m_target != nullptr && m_target->IsCurrentThread();
}

void CThreadInvokerSerializer::PostFlush()
{
  if (m_target != nullptr)
    m_postGate.Post(*m_target, m_flushCommand);
}

void CThreadInvokerSerializer::Flush()
{
  Core::CScopedLock flushGuard(m_flushLock);
  for (;;)
  {
    std::unique_ptr<CQueued> record;
    {
      Core::CScopedLock queueGuard(m_queueLock);
      if (m_queue.empty() || !m_active.load())
        return;
      // Taken off one at a time, so the command runs without the queue lock and may post again;
      // what it adds is run by this same loop. Stop takes effect between two commands.
      record = std::move(m_queue.front());
      m_queue.pop_front();
    }
    if (Core::ICommand* command = record->Get())
      command->Execute();
  }
}

void CThreadInvokerSerializer::Register()
{
  if (HasTimer())
  {
    m_timerProvider->AddTimer(m_refreshTime, this);
    return;
  }
  bool pending = false;
  {
    Core::CScopedLock guard(m_queueLock);
    // Commands queued while inactive stay in the list, and a non-empty list keeps InvokeAsync from
    // posting. Without a flush sent here they would wait for ever.
    pending = !m_queue.empty();
  }
  if (pending)
    PostFlush();
}

void CThreadInvokerSerializer::Start()
{
  {
    Core::CScopedLock guard(m_flushLock);
    m_active.store(true);
  }
  Register();
}

void CThreadInvokerSerializer::Stop()
{
  {
    // Taking the queue lock instead of the flush lock means Stop does not wait for a running
    // command; Flush sees the flag before it takes the next one.
    Core::CScopedLock guard(m_queueLock);
    m_active.store(false);
  }
  if (HasTimer())
    m_timerProvider->RemoveTimer(this, false);
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
  if (ms == m_refreshTime)
    return;
  const int previous = m_refreshTime;
  m_refreshTime = ms;
  if (!m_active.load())
    return;
  {
    // The flush lock makes this wait for a drain on another thread to end before the timer is
    // exchanged.
    Core::CScopedLock guard(m_flushLock);
    m_active.store(false);
  }
  // Judged by the previous interval, since m_refreshTime already holds the new one. Going from 20
  // to 0 must still remove the old timer.
  if (previous != 0 && m_timerProvider != nullptr)
    m_timerProvider->RemoveTimer(this, false);
  m_active.store(true);
  Register();
}

void CThreadInvokerSerializer::SetAccepting(bool accepting)
{
  Core::CScopedLock guard(m_queueLock);
  m_accepting = accepting;
}

bool CThreadInvokerSerializer::IsAccepting() const
{
  Core::CScopedLock guard(m_queueLock);
  return m_accepting;
}

void CThreadInvokerSerializer::Clear()
{
  std::list<std::unique_ptr<CQueued>> queue;
  Core::CScopedLock flushGuard(m_flushLock);
  {
    Core::CScopedLock queueGuard(m_queueLock);
    queue.swap(m_queue);
  }
  // Owned commands are deleted here, outside the queue lock, so that their
  // destructors may post again.
  queue.clear();
}

void CThreadInvokerSerializer::FlushAndClear()
{
  bool wasAccepting = true;
  {
    Core::CScopedLock guard(m_queueLock);
    wasAccepting = m_accepting;
    // Refusing new commands first lets the drain end even when commands post again. Clear then
    // drops what Flush left because the serializer was inactive, and the earlier accepting state
    // returns.
    m_accepting = false;
  }
  Flush();
  Clear();
  SetAccepting(wasAccepting);
}

int CThreadInvokerSerializer::GetQueuedCount() const
{
  Core::CScopedLock guard(m_queueLock);
  return static_cast<int>(m_queue.size());
}

} // namespace Korva::System
