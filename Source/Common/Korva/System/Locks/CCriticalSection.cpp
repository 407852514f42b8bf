/*
 * Wraps one recursive pthread mutex. Each successful lock, blocking or tried, adds a level for the
 * calling thread and each Unlock takes one off, so another thread gets in only after the last. The
 * constructor settles the mutex's attributes before any of this can run.
 */
#include "Korva/System/Locks/CCriticalSection.h"

#include "Korva/System/Threads/RealtimeScope.h"

namespace Korva::System {

CCriticalSection::CCriticalSection()
{
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  if (pthread_mutex_init(&m_mutex, &attributes) != 0)
  {
    // Priority inheritance is optional on some kernels; a plain recursive
    // mutex still gives correct (if less realtime-friendly) locking.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    pthread_mutex_init(&m_mutex, &attributes);
  }
  pthread_mutexattr_destroy(&attributes);
}

CCriticalSection::~CCriticalSection()
{
  pthread_mutex_destroy(&m_mutex);
}

void CCriticalSection::Lock()
{
  KORVA_ASSERT_NOT_REALTIME("a blocking CCriticalSection::Lock");
  pthread_mutex_lock(&m_mutex);
}

void CCriticalSection::LockInRealtimeScope()
{
  // The same mutex as Lock takes, without the realtime assertion, so the two may nest on one
  // thread.
  pthread_mutex_lock(&m_mutex);
}

void CCriticalSection::Unlock()
{
  pthread_mutex_unlock(&m_mutex);
}

bool CCriticalSection::TryLock()
{
  return pthread_mutex_trylock(&m_mutex) == 0;
}

} // namespace Korva::System
