#pragma once

#include "Korva/Core/Locks/ILock.h"

namespace Korva::Core {

// Holds a lock for one scope, releasing it also when the scope is left by an
// exception (a listener or command that throws). A null lock is no lock, so
// optionally guarded objects can use one code path. For clang's analysis
// the lock is held from the constructor to the end of the scope.
class KORVA_SCOPED_CAPABILITY CScopedLock
{
public:
  explicit CScopedLock(ILock* lock) KORVA_ACQUIRE(lock) : m_lock(lock)
  {
    if (m_lock != nullptr)
      m_lock->Lock();
  }
  explicit CScopedLock(ILock& lock) KORVA_ACQUIRE(lock) : m_lock(&lock) { m_lock->Lock(); }
  ~CScopedLock() KORVA_RELEASE()
  {
    if (m_lock != nullptr)
      m_lock->Unlock();
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

private:
  ILock* m_lock;
};

} // namespace Korva::Core
