#pragma once

#include "Korva/Core/Locks/ILock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Korva::AngelScriptEngine {

// A plain (not recursive) lock that condition variables can wait on, for the
// queues and states the script add-ons share between script threads. It is
// an ILock, so Core::CScopedLock takes it for a scope and clang's analysis
// checks the fields it guards:
//
//   CScriptLock m_lock;
//   std::condition_variable m_changed;
//   bool m_ready KORVA_GUARDED_BY(m_lock) = false;
//   ...
//   Core::CScopedLock held(m_lock);
//   while (!m_ready)
//     m_lock.Wait(m_changed);
class KORVA_CAPABILITY("mutex") CScriptLock : public virtual Core::ILock
{
public:
  CScriptLock() = default;
  CScriptLock(const CScriptLock&) = delete;
  CScriptLock& operator=(const CScriptLock&) = delete;

  void Lock() override KORVA_ACQUIRE() { m_mutex.lock(); }
  void Unlock() override KORVA_RELEASE() { m_mutex.unlock(); }

  // Waits for a notification of the condition; the lock is held before and
  // after, and released while waiting. Wake-ups may be spurious: callers
  // test their own condition again.
  void Wait(std::condition_variable& condition) KORVA_REQUIRES(this)
  {
    std::unique_lock<std::mutex> held(m_mutex, std::adopt_lock);
    condition.wait(held);
    held.release();
  }

  // As Wait, ending at the deadline at the latest; false when it came.
  bool WaitUntil(std::condition_variable& condition, std::chrono::steady_clock::time_point deadline)
    KORVA_REQUIRES(this)
  {
    std::unique_lock<std::mutex> held(m_mutex, std::adopt_lock);
    const std::cv_status status = condition.wait_until(held, deadline);
    held.release();
    return status == std::cv_status::no_timeout;
  }

private:
  std::mutex m_mutex;
};

} // namespace Korva::AngelScriptEngine
