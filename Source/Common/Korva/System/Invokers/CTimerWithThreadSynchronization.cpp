/*
 * Wraps each user command in an adapter that the clock ticks. The adapter posts through the gate
 * to the target, where the command is looked up again, its adapter marked ready and the command
 * run. The map thus decides whether a posted run still counts.
 */
#include "Korva/System/Invokers/CTimerWithThreadSynchronization.h"

#include "Korva/Core/Locks/CScopedLock.h"

#include <memory>

namespace Korva::System {

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    Core::ICommand* command, CTimerWithThreadSynchronization* owner)
    : m_command(command), m_owner(owner)
{}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
  {
    Core::CScopedLock guard(m_lock);
    // After a post that never arrives, ticks 1 to 16 raise the count to 16 and return; tick 17
    // fails this test and posts.
    if (!m_ready && m_skipped < kMaxSkippedTicks)
    {
      ++m_skipped;
      return;
    }
    m_ready = false;
    m_skipped = 0;
  }
  // Posted outside the lock, so SetReady on the target never waits for the post to finish.
  m_owner->Post(m_command);
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
  Core::CScopedLock guard(m_lock);
  m_ready = true;
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* clock, IThreadInvoker* target)
    : m_clock(clock), m_target(target)
{
  m_adapters.max_load_factor(1.0f);
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
  // Closed before the adapters are freed, since a posted run searches the map and touches its
  // adapter.
  m_gate.Close();
  for (auto& entry : m_adapters)
  {
    if (m_clock != nullptr)
      m_clock->RemoveTimer(entry.second, true);
    else
      delete entry.second;
  }
  m_adapters.clear();
}

void CTimerWithThreadSynchronization::AddTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  auto found = m_adapters.find(command);
  if (found == m_adapters.end())
    found = m_adapters.emplace(command, new CThreadSyncCommandAdapter(command, this)).first;
  if (m_clock != nullptr)
    m_clock->AddTimer(periodMs, found->second);
}

void CTimerWithThreadSynchronization::RemoveTimer(Core::ICommand* command, bool deleteIt)
{
  auto found = m_adapters.find(command);
  if (found != m_adapters.end())
  {
    CThreadSyncCommandAdapter* adapter = found->second;
    m_adapters.erase(found);
    if (m_clock != nullptr)
      m_clock->RemoveTimer(adapter, true);
    else
      delete adapter;
  }
  // Deleted last, once the adapter pointing to it is off the clock.
  if (deleteIt && command != nullptr)
    delete command;
}

void CTimerWithThreadSynchronization::Post(Core::ICommand* command)
{
  if (m_target == nullptr)
    return;
  m_gate.Post(*m_target, std::make_unique<CSyncedRun>(
                             CSyncedRunCommand(this, &CTimerWithThreadSynchronization::OnSyncedTimer), command, 0));
}

void CTimerWithThreadSynchronization::OnSyncedTimer(Core::ICommand* command)
{
  if (command == nullptr)
    return;
  // A timer removed since the post was made does not run.
  auto found = m_adapters.find(command);
  if (found == m_adapters.end())
    return;
  // Marked before the run, because the command may remove its own timer, which frees the adapter
  // and invalidates the iterator. Ticks during a long run can therefore post the next one.
  found->second->SetReady();
  command->Execute();
}

} // namespace Korva::System
