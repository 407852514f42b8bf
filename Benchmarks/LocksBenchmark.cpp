// Uncontended cost of the framework's general lock, as paid on the audio
// thread for every guarded hand-over; std::mutex alongside for scale.
#include "Korva/System/CCriticalSection.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

void BM_CriticalSectionLockUnlock(benchmark::State& state)
{
  Korva::System::CCriticalSection lock;
  for (auto _ : state)
  {
    lock.Lock();
    lock.Unlock();
  }
}
BENCHMARK(BM_CriticalSectionLockUnlock);

void BM_CriticalSectionTryLockUnlock(benchmark::State& state)
{
  Korva::System::CCriticalSection lock;
  for (auto _ : state)
  {
    if (lock.TryLock())
      lock.Unlock();
  }
}
BENCHMARK(BM_CriticalSectionTryLockUnlock);

void BM_CriticalSectionThroughILock(benchmark::State& state)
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
BENCHMARK(BM_CriticalSectionThroughILock);

void BM_StdMutexLockUnlock(benchmark::State& state)
{
  std::mutex mutex;
  for (auto _ : state)
  {
    mutex.lock();
    mutex.unlock();
  }
}
BENCHMARK(BM_StdMutexLockUnlock);

} // namespace

BENCHMARK_MAIN();
