// Cost of one notification of an event provider, by number of listeners:
// the plain provider and the thread-safe one that takes its own lock.
#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/TCommand.h"
#include "Korva/System/CMTEventProvider.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct CCounter
{
  void Count() { ++count; }
  long count = 0;
};

template <typename Provider>
void NotifyListeners(benchmark::State& state)
{
  const auto listenerCount = static_cast<int>(state.range(0));
  CCounter counter;
  // Every listener is a copy of one command bound to the same counter. The vector gets its full
  // size here and never grows, so the element addresses passed to RemoveListener below stay valid.
  std::vector<Korva::Core::TCommand<CCounter>> listeners(listenerCount,
                                                         Korva::Core::TCommand<CCounter>(&counter, &CCounter::Count));
  Provider provider;
  // Adding and removing listeners stay outside the timed loop, so only Notify is measured.
  for (auto& listener : listeners)
    provider.AddListener(listener);
  for (auto _ : state)
  {
    provider.Notify();
    benchmark::DoNotOptimize(counter.count);
  }
  for (auto& listener : listeners)
    provider.RemoveListener(&listener);
  // One item is one listener, not one notification: 1000 iterations with 100 listeners count as
  // 100000 items, which makes the rates of the three listener counts comparable.
  state.SetItemsProcessed(state.iterations() * listenerCount);
}

void BM_EventProviderNotify(benchmark::State& state)
{
  NotifyListeners<Korva::Core::CEventProvider>(state);
}

void BM_MTEventProviderNotify(benchmark::State& state)
{
  NotifyListeners<Korva::System::CMTEventProvider>(state);
}

} // namespace

BENCHMARK(BM_EventProviderNotify)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_MTEventProviderNotify)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
