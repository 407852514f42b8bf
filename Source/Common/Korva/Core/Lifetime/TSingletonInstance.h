#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"

#include <atomic>
#include <new>

namespace Korva::Core {
// One shared T for all objects of an owner class. Each owner object embeds a
// holder; the first Get of any holder creates the instance, every holder that
// got it counts as one user, and the last holder to let go deletes it. The
// count and the shared pointer belong to one lock per owner class, created
// on first use (GetLock; the analysis checks it). Lock is a recursive lock
// with Lock and Unlock (the system's critical section), a capability for the
// analysis.
//
// For a message-loop thread the instance starts its loop when it is created
// and stops and joins it when it is deleted.
template <typename T, typename Owner, typename Lock>
class TSingletonInstance
{
public:
  TSingletonInstance() = default;
  ~TSingletonInstance() { Release(); }

  TSingletonInstance(const TSingletonInstance&) = delete;
  TSingletonInstance& operator=(const TSingletonInstance&) = delete;

  T* Get()
  {
    if (T* instance = m_instance.load(std::memory_order_acquire))
      return instance;
    CLockHolder guard(GetLock());
    // Another thread may have made this holder a user while we waited for
    // the lock; a holder counts once, or the instance would never go.
    T* instance = m_instance.load(std::memory_order_relaxed);
    if (instance == nullptr)
    {
      // A constructor that throws leaves no user counted and the lock free.
      if (GetUserCount() == 0)
        GetShared() = new T();
      ++GetUserCount();
      instance = GetShared();
      m_instance.store(instance, std::memory_order_release);
    }
    return instance;
  }

  // Gives this holder's reference back; the last one deletes the instance.
  // The delete runs outside the lock: deleting a message loop joins its
  // thread, and a command on that thread may still ask a holder for the
  // instance. A Get meanwhile creates a fresh instance.
  void Release()
  {
    if (m_instance.load(std::memory_order_acquire) == nullptr)
      return;
    T* toDelete = nullptr;
    {
      CLockHolder guard(GetLock());
      if (m_instance.load(std::memory_order_relaxed) == nullptr)
        return;
      if (--GetUserCount() == 0)
      {
        toDelete = GetShared();
        GetShared() = nullptr;
      }
      m_instance.store(nullptr, std::memory_order_release);
    }
    delete toDelete;
  }

  bool HasInstance() const { return m_instance.load(std::memory_order_acquire) != nullptr; }

  // Number of holders that currently share the instance (for diagnostics).
  static int GetUsers()
  {
    CLockHolder guard(GetLock());
    return GetUserCount();
  }

private:
  // Holds the owner class's lock for one scope, also when it is left by an
  // exception.
  class KORVA_SCOPED_CAPABILITY CLockHolder
  {
  public:
    explicit CLockHolder(Lock& lock) KORVA_ACQUIRE(lock) : m_lock(lock) { m_lock.Lock(); }
    ~CLockHolder() KORVA_RELEASE() { m_lock.Unlock(); }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

  private:
    Lock& m_lock;
  };

  // The lock is never destroyed, so that a holder destroyed during the
  // program's static destruction still finds it. It lives in static storage
  // rather than the heap, so a module's unload takes it along.
  static Lock& GetLock()
  {
    alignas(Lock) static unsigned char storage[sizeof(Lock)];
    static Lock* lock = new (storage) Lock();
    return *lock;
  }
  static T*& GetShared() KORVA_REQUIRES(GetLock())
  {
    static T* shared = nullptr;
    return shared;
  }
  static int& GetUserCount() KORVA_REQUIRES(GetLock())
  {
    static int users = 0;
    return users;
  }

  std::atomic<T*> m_instance{nullptr};
};
} // namespace Korva::Core
