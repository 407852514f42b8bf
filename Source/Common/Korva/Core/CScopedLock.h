#pragma once

#include "Korva/Core/ILock.h"

namespace Korva::Core {

// Holds a lock for one scope, releasing it also when the scope is left by an
// exception (a listener or command that throws). A null lock is no lock, so
// optionally guarded objects can use one code path.
class CScopedLock
{
public:
  explicit CScopedLock(ILock* lock) : m_lock(lock)
  {
    if (m_lock != nullptr)
      m_lock->Lock();
  }
  explicit CScopedLock(ILock& lock) : CScopedLock(&lock) {}
  ~CScopedLock()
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
