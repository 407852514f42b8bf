// Uncontended cost of the framework's general lock, as paid on the audio
// thread for every guarded hand-over, against std::recursive_mutex (the
// standard lock of the same kind; ours also inherits priority).
#include "BenchmarkMain.h"

#include "Korva/System/Locks/CCriticalSection.h"

#include <mutex>

namespace {

void LockUnlockKorva(benchmark::State& state)
{
  Korva::System::CCriticalSection lock;
  for (auto _ : state)
  {
    lock.Lock();
    lock.Unlock();
  }
}

void LockUnlockStd(benchmark::State& state)
{
  std::recursive_mutex mutex;
  for (auto _ : state)
  {
    mutex.lock();
    mutex.unlock();
  }
}

void TryLockUnlockKorva(benchmark::State& state)
{
  Korva::System::CCriticalSection lock;
  for (auto _ : state)
  {
    if (lock.TryLock())
      lock.Unlock();
  }
}

void TryLockUnlockStd(benchmark::State& state)
{
  std::recursive_mutex mutex;
  for (auto _ : state)
  {
    if (mutex.try_lock())
      mutex.unlock();
  }
}

// Through the interface, as the framework's guarded objects take it.
void ThroughILockKorva(benchmark::State& state)
{
  Korva::System::CCriticalSection section;
  Korva::Core::ILock* lock = &section;
  benchmark::DoNotOptimize(lock);
  for (auto _ : state)
  {
    lock->Lock();
    lock->Unlock();
  }
}

void PlainMutexStd(benchmark::State& state)
{
  std::mutex mutex;
  for (auto _ : state)
  {
    mutex.lock();
    mutex.unlock();
  }
}

} // namespace

BENCHMARK(LockUnlockKorva)->Name("LockUnlock/Korva");
BENCHMARK(LockUnlockStd)->Name("LockUnlock/Std");
BENCHMARK(TryLockUnlockKorva)->Name("TryLockUnlock/Korva");
BENCHMARK(TryLockUnlockStd)->Name("TryLockUnlock/Std");
BENCHMARK(ThroughILockKorva)->Name("ThroughILockVersusPlainMutex/Korva");
BENCHMARK(PlainMutexStd)->Name("ThroughILockVersusPlainMutex/Std");

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std (std::recursive_mutex, or std::mutex for the last pair), printed after "
                            "the table; about 1 is good, a priority-inheriting lock may cost a little more.")
