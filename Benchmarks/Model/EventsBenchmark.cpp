// Cost of one notification of an event provider, by number of listeners:
// the plain provider and the thread-safe one that takes its own lock,
// against a std::vector of std::function called in turn (unguarded, and
// guarded by a std::mutex).
#include "BenchmarkMain.h"

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <functional>
#include <mutex>
#include <vector>

namespace {

struct CCounter
{
  void Count() { ++count; }
  long count = 0;
};

// Provider only has to offer AddListener, Notify and RemoveListener, so both providers run through
// the same loop; adding and removing listeners stays outside the timed part.
template <typename Provider>
void NotifyListeners(benchmark::State& state)
{
  const auto listenerCount = static_cast<int>(state.range(0));
  CCounter counter;
  // Copies of one command, all bound to the same counter. The vector keeps its size from here on,
  // so the address each listener is removed by below is still the one it was added from.
  std::vector<Korva::Core::TCommand<CCounter>> listeners(listenerCount,
                                                         Korva::Core::TCommand<CCounter>(&counter, &CCounter::Count));
  Provider provider;
  for (auto& listener : listeners)
    provider.AddListener(listener);
  for (auto _ : state)
  {
    provider.Notify();
    // Makes the compiler treat the count as used, so the increments cannot be dropped.
    benchmark::DoNotOptimize(counter.count);
  }
  for (auto& listener : listeners)
    provider.RemoveListener(&listener);
  // Counts listener calls, not rounds: 1000 iterations with 10 listeners give 10000 items.
  state.SetItemsProcessed(state.iterations() * listenerCount);
}

// Guarded is settled at compile time, so the unguarded loop carries no test for it.
template <bool Guarded>
void CallFunctions(benchmark::State& state)
{
  const auto listenerCount = static_cast<int>(state.range(0));
  CCounter counter;
  std::vector<std::function<void()>> listeners(listenerCount, [&counter] { counter.Count(); });
  std::mutex mutex;
  for (auto _ : state)
  {
    // Locked once per round, so at 100 listeners one lock and unlock is spread over 100 calls.
    // Nothing else uses this local mutex, so the cost is that of an uncontended lock.
    if constexpr (Guarded)
      mutex.lock();
    for (auto& listener : listeners)
      listener();
    if constexpr (Guarded)
      mutex.unlock();
    benchmark::DoNotOptimize(counter.count);
  }
  state.SetItemsProcessed(state.iterations() * listenerCount);
}

void NotifyKorva(benchmark::State& state)
{
  NotifyListeners<Korva::Core::CEventProvider>(state);
}
void NotifyStd(benchmark::State& state)
{
  CallFunctions<false>(state);
}
void NotifyThreadSafeKorva(benchmark::State& state)
{
  NotifyListeners<Korva::System::CMTEventProvider>(state);
}
void NotifyThreadSafeStd(benchmark::State& state)
{
  CallFunctions<true>(state);
}

} // namespace

// Each Arg arrives as state.range(0), the listener count.
BENCHMARK(NotifyKorva)->Name("Notify/Korva")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(NotifyStd)->Name("Notify/Std")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(NotifyThreadSafeKorva)->Name("NotifyThreadSafe/Korva")->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(NotifyThreadSafeStd)->Name("NotifyThreadSafe/Std")->Arg(1)->Arg(10)->Arg(100);

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std (a vector of std::function called in turn, under a std::mutex for the "
                            "thread-safe pair), printed after the table; about 1 is good.")
