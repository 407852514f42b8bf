/*
 * Wraps each accepted command in a counted record, lists it and passes a wrapper for it to the
 * target. A record starts with one reference, which belongs to the pending list, and its wrapper
 * adds another. The listed flag decides who gives the list's reference back: whoever clears it
 * must release once. Flags and list change under the shared lock, which the target's run leaves
 * before the user's command executes, while CancelAll holds it throughout.
 */
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

#include "Korva/Core/Locks/CScopedLock.h"

#include <utility>

namespace Korva::System {

CCancellableThreadInvoker::CCancellableCommand::CCancellableCommand(Core::ICommand* command, bool owned,
                                                                    std::shared_ptr<CPendingList> list)
    : m_command(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed),
      m_list(std::move(list))
{}

void CCancellableThreadInvoker::CCancellableCommand::Execute()
{
  bool run = false;
  {
    Core::CScopedLock guard(m_list->lock);
    if (!m_cancelled && !m_claimed)
    {
      // Claiming under the lock settles which caller runs the command; a second Execute finds the
      // claim and skips it.
      m_claimed = true;
      run = true;
    }
  }
  if (run && m_command.Get() != nullptr)
    m_command->Execute();
  // Unlist answers true to a single caller, so the list's reference is released once. Under
  // CancelAll the record is already marked unlisted, and the release is left to that loop.
  if (Unlist())
    Release();
}

bool CCancellableThreadInvoker::CCancellableCommand::Unlist()
{
  Core::CScopedLock guard(m_list->lock);
  if (!m_listed)
    return false;
  m_listed = false;
  m_list->records.remove(this);
  return true;
}

void CCancellableThreadInvoker::CCancellableCommand::AddRef()
{
  m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void CCancellableThreadInvoker::CCancellableCommand::Release()
{
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  // The acquire-release order lets the deleting thread see what other threads wrote before their
  // releases.
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

bool CCancellableThreadInvoker::CCancellableCommand::IsCancelled() const
{
  Core::CScopedLock guard(m_list->lock);
  return m_cancelled;
}

CCancellableThreadInvoker::CCancellableCommandWrapper::CCancellableCommandWrapper(CCancellableCommand* record)
    : m_record(record)
{
  m_record->AddRef();
}

CCancellableThreadInvoker::CCancellableCommandWrapper::~CCancellableCommandWrapper()
{
  // A wrapper dropped before its command ran takes the count from 2 to 1 for the list and then to
  // 0 for itself. After a run Unlist gives false, and only the wrapper's own reference goes.
  if (m_record->Unlist())
    m_record->Release();
  m_record->Release();
}

void CCancellableThreadInvoker::CCancellableCommandWrapper::Execute()
{
  m_record->Execute();
}

CCancellableThreadInvoker::CCancellableThreadInvoker(IThreadInvoker* target)
    : m_target(target), m_pending(std::make_shared<CPendingList>())
{}

CCancellableThreadInvoker::~CCancellableThreadInvoker()
{
  std::list<CCancellableCommand*> records;
  {
    Core::CScopedLock guard(m_pending->lock);
    m_pending->enabled = false;
    records.swap(m_pending->records);
    for (CCancellableCommand* record : records)
    {
      record->MarkUnlisted();
      record->MarkCancelled();
    }
  }
  // Released after the lock is left, so destructors of owned commands run outside it. Records that
  // a wrapper still holds survive this, already marked cancelled.
  for (CCancellableCommand* record : records)
    record->Release();
}

void CCancellableThreadInvoker::SetEnabled(bool enabled)
{
  Core::CScopedLock guard(m_pending->lock);
  m_pending->enabled = enabled;
}

bool CCancellableThreadInvoker::IsEnabled() const
{
  Core::CScopedLock guard(m_pending->lock);
  return m_pending->enabled;
}

CCancellableThreadInvoker::CCancellableCommand* CCancellableThreadInvoker::AddPending(Core::ICommand* command,
                                                                                      bool deleteAfter)
{
  Core::CScopedLock guard(m_pending->lock);
  if (!m_pending->enabled || m_target == nullptr)
    return nullptr;
  // Created and listed under the same lock as the enabled test, so no record can slip in once
  // SetEnabled(false) has returned.
  auto* record = new CCancellableCommand(command, deleteAfter, m_pending);
  m_pending->records.push_back(record);
  return record;
}

bool CCancellableThreadInvoker::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  CCancellableCommand* record = AddPending(&command, deleteAfter);
  if (record == nullptr)
  {
    if (deleteAfter)
      delete &command;
    return false;
  }
  // The target is told to delete the wrapper; deleteAfter for the user's command already lives on
  // in the record's ownership.
  return m_target->InvokeAndWait(*new CCancellableCommandWrapper(record), true);
}

bool CCancellableThreadInvoker::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (command == nullptr)
    return false;
  CCancellableCommand* record = AddPending(command, deleteAfter);
  if (record == nullptr)
  {
    if (deleteAfter)
      delete command;
    return false;
  }
  return m_target->InvokeAsync(new CCancellableCommandWrapper(record), true);
}

bool CCancellableThreadInvoker::IsCurrentThread()
{
  return m_target != nullptr && m_target->IsCurrentThread();
}

void CCancellableThreadInvoker::CancelAll()
{
  Core::CScopedLock guard(m_pending->lock);
  // Commands posted by the commands run here join a fresh list and stay
  // pending; only what was pending when CancelAll began is run now.
  std::list<CCancellableCommand*> records;
  records.swap(m_pending->records);
  for (CCancellableCommand* record : records)
  {
    // The order matters: unlisting first keeps Execute from releasing the list's reference, and
    // cancelling before Execute would make it skip the command. Execute locks the lock held here
    // again, so that lock must be re-entrant.
    record->MarkUnlisted();
    record->Execute();
    record->MarkCancelled();
    record->Release();
  }
}

int CCancellableThreadInvoker::GetPendingCount() const
{
  Core::CScopedLock guard(m_pending->lock);
  return static_cast<int>(m_pending->records.size());
}

} // namespace Korva::System
