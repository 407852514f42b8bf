#pragma once

#include <cstdint>

namespace Korva::Testing {

// Counts the waits for a lock that the calling thread starts: every
// pthread_mutex_lock, pthread_rwlock_rdlock and pthread_rwlock_wrlock,
// whoever calls it (CCriticalSection::Lock, std::mutex,
// a library). Try-locks are not counted, since they never wait. Tests use it
// to show that an audio-thread path takes no blocking lock:
//
//   CBlockingLockCounter counter;
//   RunTheRealtimePath();
//   EXPECT_EQ(counter.GetThreadLocks(), 0);
//
// Sanitizer builds intercept these calls themselves; there the counting is
// left out and IsAvailable answers false.
class CBlockingLockCounter
{
public:
  CBlockingLockCounter();

  static bool IsAvailable();
  // Waits the constructing thread started since construction.
  std::int64_t GetThreadLocks() const;

private:
  std::int64_t m_threadStart;
};

} // namespace Korva::Testing
