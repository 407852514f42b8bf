#include "Support/LockCounter.h"

#include <pthread.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KORVA_LOCK_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KORVA_LOCK_COUNTING 0
#endif
#endif
#ifndef KORVA_LOCK_COUNTING
#define KORVA_LOCK_COUNTING 1
#endif

namespace {

thread_local std::int64_t t_threadLocks = 0;

} // namespace

#if KORVA_LOCK_COUNTING
// The program's own definitions take the calls of every library linked into
// it; each forwards to the C library's entry under its other exported name
// (bound by version, since the C library keeps those names only for old
// programs).
extern "C" {
int RealMutexLock(pthread_mutex_t* mutex);
int RealRwlockRdlock(pthread_rwlock_t* lock);
int RealRwlockWrlock(pthread_rwlock_t* lock);
__asm__(".symver RealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver RealRwlockRdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__(".symver RealRwlockWrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  ++t_threadLocks;
  return RealMutexLock(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
  ++t_threadLocks;
  return RealRwlockRdlock(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
  ++t_threadLocks;
  return RealRwlockWrlock(lock);
}
}
#endif

namespace Korva::Testing {

CBlockingLockCounter::CBlockingLockCounter() : m_threadStart(t_threadLocks) {}

bool CBlockingLockCounter::IsAvailable()
{
  return KORVA_LOCK_COUNTING != 0;
}

std::int64_t CBlockingLockCounter::GetThreadLocks() const
{
  return t_threadLocks - m_threadStart;
}

} // namespace Korva::Testing
