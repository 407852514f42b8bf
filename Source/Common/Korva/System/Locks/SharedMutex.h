#pragma once

#include "Korva/Core/Locks/ITryLock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Korva::System {

// Reader/writer lock that prefers writers: a reader arriving while a writer
// waits blocks until no writer waits, so a steady stream of readers cannot
// starve a writer. The object itself is the exclusive side; GetSharedLock
// gives the shared side. Neither side is recursive.
class SharedMutex : public virtual Core::ITryLock
{
public:
  SharedMutex();
  ~SharedMutex() override;

  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  // Exclusive side.
  void Lock() override;
  void Unlock() override;
  bool TryLock() override;

  Core::ILock& GetExclusiveLock() { return *this; }
  Core::ILock& GetSharedLock() { return m_shared; }

  class SharedLockImpl : public virtual Core::ITryLock
  {
  public:
    explicit SharedLockImpl(SharedMutex& owner) : m_owner(&owner) {}

    void Lock() override;
    void Unlock() override;
    bool TryLock() override;

  private:
    SharedMutex* m_owner;
  };

private:
  SharedLockImpl m_shared;
  std::mutex m_mutex;
  std::condition_variable m_condition;
  std::int64_t m_readers;
  std::int64_t m_waitingWriters;
  bool m_writer;
};

} // namespace Korva::System
