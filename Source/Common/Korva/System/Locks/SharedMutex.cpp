/*
 * Records readers, waiting writers and the active writer in fields under one std::mutex, which is
 * held only while they are tested or changed, not for as long as a caller owns either side. Both
 * sides sleep on one condition variable.
 */
#include "Korva/System/Locks/SharedMutex.h"

namespace Korva::System {

SharedMutex::SharedMutex() : m_shared(*this), m_readers(0), m_waitingWriters(0), m_writer(false) {}

SharedMutex::~SharedMutex() = default;

void SharedMutex::Lock()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  // Counted before the wait, so that new readers hold back while the present ones finish.
  ++m_waitingWriters;
  m_condition.wait(lock, [this] { return !m_writer && m_readers == 0; });
  --m_waitingWriters;
  m_writer = true;
}

bool SharedMutex::TryLock()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Waiting writers are not considered, so this may get in ahead of one.
  if (m_writer || m_readers != 0)
    return false;
  m_writer = true;
  return true;
}

void SharedMutex::Unlock()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_writer = false;
  // Readers and writers wait on the same condition and re-test their own
  // rule, so everybody is woken.
  m_condition.notify_all();
}

void SharedMutex::SharedLockImpl::Lock()
{
  SharedMutex& owner = *m_owner;
  std::unique_lock<std::mutex> lock(owner.m_mutex);
  // A thread that already reads must not lock again: a writer waiting for it to finish would block
  // it here.
  owner.m_condition.wait(lock, [&owner] { return !owner.m_writer && owner.m_waitingWriters == 0; });
  ++owner.m_readers;
}

bool SharedMutex::SharedLockImpl::TryLock()
{
  SharedMutex& owner = *m_owner;
  std::lock_guard<std::mutex> lock(owner.m_mutex);
  if (owner.m_writer || owner.m_waitingWriters != 0)
    return false;
  ++owner.m_readers;
  return true;
}

void SharedMutex::SharedLockImpl::Unlock()
{
  SharedMutex& owner = *m_owner;
  std::lock_guard<std::mutex> lock(owner.m_mutex);
  // An unlock without a reader is ignored, so the count never goes negative.
  if (owner.m_readers == 0)
    return;
  // While readers remain, no waiter's condition has changed, so only the last one wakes them.
  if (--owner.m_readers == 0)
    owner.m_condition.notify_all();
}

} // namespace Korva::System
