#pragma once

#include "Korva/Core/Locks/ILock.h"

#include <pthread.h>

namespace Korva::System {

// The framework's general lock: recursive, and priority-inheriting so that a
// GUI or worker thread holding it runs at the audio thread's priority while
// the audio thread waits for it. The audio thread itself should prefer
// TryLock and skip its guarded work when the lock is busy: inside the
// realtime scope (RealtimeScope.h) a blocking Lock asserts in debug builds.
class KORVA_CAPABILITY("mutex") CCriticalSection : public virtual Core::ILock
{
public:
  CCriticalSection();
  ~CCriticalSection() override;

  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock() override KORVA_ACQUIRE();
  // Lock for a wait the audio thread's contract allows inside the realtime
  // scope, where Lock asserts in debug builds: a plug-in's processing lock,
  // which only the preparation and suspension of the same plug-in hold,
  // taken by a host that is itself inside a block; and, until the framework
  // stops raising value events inside blocks, an event provider's lock
  // (CMTEventProvider.h).
  void LockInRealtimeScope() KORVA_ACQUIRE();
  void Unlock() override KORVA_RELEASE();
  // True when taken, also when the calling thread already holds it; false
  // when another thread holds it. Never waits.
  virtual bool TryLock() KORVA_TRY_ACQUIRE(true);

private:
  pthread_mutex_t m_mutex;
};

} // namespace Korva::System
