// Uses of the lock annotations and thread roles for clang's thread-safety
// analysis: compiled as it is, every use is right and must be accepted;
// each KORVA_WRONG_* macro swaps one in for a wrong use that the analysis
// must reject (Tests/CMakeLists.txt, ThreadSafetyAnalysis.*).
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/CThreadRole.h"

namespace {
using namespace Korva;

class CCounter
{
public:
  void Add()
  {
#if defined(KORVA_WRONG_UNLOCKED_WRITE)
    ++m_count;
#else
    const Core::CScopedLock guard(m_lock);
    ++m_count;
#endif
  }

  void AddThroughTheHelper()
  {
#if defined(KORVA_WRONG_UNLOCKED_CALL)
    AddLocked();
#else
    const Core::CScopedLock guard(m_lock);
    AddLocked();
#endif
  }

  // Moves the count into the total: the count's lock first, then the
  // total's.
  void Transfer()
  {
#if defined(KORVA_WRONG_LOCK_ORDER)
    const Core::CScopedLock total(m_totalLock);
    const Core::CScopedLock count(m_lock);
#else
    const Core::CScopedLock count(m_lock);
    const Core::CScopedLock total(m_totalLock);
#endif
    m_total += m_count;
    m_count = 0;
  }

  bool TryAdd()
  {
#if defined(KORVA_WRONG_UNCHECKED_TRY)
    (void)m_lock.TryLock();
    ++m_count;
    m_lock.Unlock();
    return true;
#else
    if (!m_lock.TryLock())
      return false;
    ++m_count;
    m_lock.Unlock();
    return true;
#endif
  }

private:
  void AddLocked() KORVA_REQUIRES(m_lock) { ++m_count; }

  System::CCriticalSection m_lock;
  int m_count KORVA_GUARDED_BY(m_lock) = 0;
  System::CCriticalSection m_totalLock KORVA_ACQUIRED_AFTER(m_lock);
  int m_total KORVA_GUARDED_BY(m_totalLock) = 0;
};

class CIdleWork
{
public:
  // The entry a message loop's timer calls.
  void OnTimer()
  {
#if !defined(KORVA_WRONG_ROLE_CALL)
    KORVA_ASSERT_THREAD_ROLE(System::kMessageLoopRole, "CIdleWork::OnTimer");
#endif
    Flush();
    ++m_ticks;
  }

  // A block on the audio thread.
  void Process()
  {
    KORVA_ASSERT_THREAD_ROLE(System::kAudioRole, "CIdleWork::Process");
#if defined(KORVA_WRONG_EXCLUDED_ROLE)
    Load();
#endif
  }

  // Never on the audio thread.
  void Load() KORVA_EXCLUDES(System::kAudioRole) { KORVA_ASSERT_NOT_REALTIME("CIdleWork::Load"); }

  void RunTimerHere()
  {
    const System::CThreadRoleScope loop(System::kMessageLoopRole);
    Flush();
  }

private:
  void Flush() KORVA_REQUIRES(System::kMessageLoopRole) {}

  int m_ticks KORVA_GUARDED_BY(System::kMessageLoopRole) = 0;
};

} // namespace

int main()
{
  CCounter counter;
  counter.Add();
  counter.AddThroughTheHelper();
  counter.Transfer();
  (void)counter.TryAdd();
  CIdleWork work;
  work.Load();
  work.RunTimerHere();
  return 0;
}
