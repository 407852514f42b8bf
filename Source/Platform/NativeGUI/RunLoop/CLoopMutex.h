#pragma once

#include <mutex>

// The lock of the platform layer's run loop, with the same compile-time
// checks the framework's locks carry (Korva/Core/Locks/ThreadAnnotations.h sits
// above this layer, so the attributes are spelled out here). Not recursive:
// the loop never calls out while holding it.
#if defined(__clang__)
#define KORVA_LOOP_ANNOTATION(x) __attribute__((x))
#else
#define KORVA_LOOP_ANNOTATION(x)
#endif

#define KORVA_LOOP_GUARDED_BY(lock) KORVA_LOOP_ANNOTATION(guarded_by(lock))
#define KORVA_LOOP_REQUIRES(lock) KORVA_LOOP_ANNOTATION(requires_capability(lock))
#define KORVA_LOOP_EXCLUDES(lock) KORVA_LOOP_ANNOTATION(locks_excluded(lock))

namespace Korva::Platform::NativeGUI {
class KORVA_LOOP_ANNOTATION(capability("mutex")) CLoopMutex
{
public:
  void Lock() KORVA_LOOP_ANNOTATION(acquire_capability()) { m_mutex.lock(); }
  void Unlock() KORVA_LOOP_ANNOTATION(release_capability()) { m_mutex.unlock(); }

private:
  std::mutex m_mutex;
};

class KORVA_LOOP_ANNOTATION(scoped_lockable) CLoopLock
{
public:
  explicit CLoopLock(CLoopMutex& mutex) KORVA_LOOP_ANNOTATION(acquire_capability(mutex)) : m_mutex(mutex)
  {
    m_mutex.Lock();
  }
  ~CLoopLock() KORVA_LOOP_ANNOTATION(release_capability()) { m_mutex.Unlock(); }
  CLoopLock(const CLoopLock&) = delete;
  CLoopLock& operator=(const CLoopLock&) = delete;

private:
  CLoopMutex& m_mutex;
};
} // namespace Korva::Platform::NativeGUI
