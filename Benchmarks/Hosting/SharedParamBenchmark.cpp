// The shared parameter's audio-thread paths against the ideal doing the same
// work: a write that try-locks the owner's lock, clamps, compares, stores the
// atomic double and notifies one listener, against those steps written inline
// over a recursive pthread mutex and std::atomic; and the lock-free read
// against a plain atomic load.
#include "RatioReporter.h"

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <pthread.h>

namespace {
using Korva::DataModel::Objects::CMTCaptureParam;

constexpr int kWrites = 1024;

struct CCount : Korva::Core::ICommand
{
  void Execute() override { ++count; }
  long count = 0;
};

void WriteKorva(benchmark::State& state)
{
  Korva::System::CCriticalSection lock;
  CMTCaptureParam param(&lock);
  param.GetWritableInfo().SetMax(kWrites);
  CCount listener;
  param.GetValueChangedEvent().AddListener(listener);
  for (auto _ : state)
    for (int i = 0; i < kWrites; ++i)
      benchmark::DoNotOptimize(param.TrySetValue(i & 1 ? i : -i));
  param.GetValueChangedEvent().RemoveListener(&listener);
  benchmark::DoNotOptimize(listener.count);
  state.SetItemsProcessed(state.iterations() * kWrites);
}

// The ideal: the owner's lock, the listener list's lock (each a recursive,
// priority-inheriting mutex, as the design asks for), the clamp, the comparison, the atomic store and one call.
void WriteStd(benchmark::State& state)
{
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  pthread_mutex_t owner;
  pthread_mutex_t listeners;
  pthread_mutex_init(&owner, &attributes);
  pthread_mutex_init(&listeners, &attributes);
  pthread_mutexattr_destroy(&attributes);
  std::atomic<double> value{0.0};
  CCount listener;
  Korva::Core::ICommand* volatile command = &listener;
  for (auto _ : state)
    for (int i = 0; i < kWrites; ++i)
    {
      if (pthread_mutex_trylock(&owner) != 0)
        continue;
      double x = i & 1 ? i : -i;
      x = x < 0.0 ? 0.0 : (x > kWrites ? kWrites : x);
      if (value.load(std::memory_order_relaxed) != x)
      {
        value.store(x, std::memory_order_release);
        pthread_mutex_lock(&listeners);
        command->Execute();
        pthread_mutex_unlock(&listeners);
      }
      pthread_mutex_lock(&listeners); // the value-set event, no listener
      pthread_mutex_unlock(&listeners);
      pthread_mutex_unlock(&owner);
    }
  benchmark::DoNotOptimize(listener.count);
  pthread_mutex_destroy(&owner);
  pthread_mutex_destroy(&listeners);
  state.SetItemsProcessed(state.iterations() * kWrites);
}

void ReadKorva(benchmark::State& state)
{
  CMTCaptureParam param;
  param.GetWritableInfo().SetMax(1.0);
  param.SetValue(0.5);
  // Read as the plug-in's processing reads its parameter copies: through the
  // class itself, whose calls the compiler resolves (it is final).
  const CMTCaptureParam& copy = param;
  for (auto _ : state)
  {
    double sum = 0.0;
    for (int i = 0; i < kWrites; ++i)
      sum += copy.GetValue();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}

void ReadStd(benchmark::State& state)
{
  std::atomic<double> value{0.5};
  for (auto _ : state)
  {
    double sum = 0.0;
    for (int i = 0; i < kWrites; ++i)
      sum += value.load(std::memory_order_acquire);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
} // namespace

BENCHMARK(WriteKorva)->Name("AudioThreadWrite/Korva");
BENCHMARK(WriteStd)->Name("AudioThreadWrite/Std");
BENCHMARK(ReadKorva)->Name("LockFreeRead/Korva");
BENCHMARK(ReadStd)->Name("LockFreeRead/Std");

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
