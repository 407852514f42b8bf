#pragma once

#include "Korva/Core/ILock.h"

#include <pthread.h>

namespace Korva::System {

// The framework's general lock: recursive, and priority-inheriting so that a
// GUI or worker thread holding it runs at the audio thread's priority while
// the audio thread waits for it. The audio thread itself should prefer
// TryLock and skip its guarded work when the lock is busy.
class CCriticalSection : public virtual Core::ILock
{
public:
  CCriticalSection();
  ~CCriticalSection() override;

  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock() override;
  void Unlock() override;
  // True when taken, also when the calling thread already holds it; false
  // when another thread holds it. Never waits.
  virtual bool TryLock();

private:
  pthread_mutex_t m_mutex;
};

} // namespace Korva::System
