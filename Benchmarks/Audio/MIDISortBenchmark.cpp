// The MIDI event sort against std::stable_sort on the same arrays, and one
// block cycle of the buffer target (add, sort, read one block, rebase)
// against a std::vector doing the same with std::stable_sort. Every case is a
// pair "<case>/Korva" and "<case>/Std"; after the usual table the program
// prints ns per event of each side and the time ratio Korva / Std.
//
// Each sort iteration first copies the unsorted input over the work array;
// the copy is the same on both sides.

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/SortMIDIEvents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIEvent;

enum EInput
{
  kRandom = 0,
  kNearlySorted = 1,
};

// Random: times drawn from the block's sample offsets, many equal. Nearly
// sorted: ascending with one event in twenty moved a little.
std::vector<CMIDIEvent> MakeInput(int count, int kind)
{
  std::mt19937 random(42);
  std::vector<CMIDIEvent> events(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index)
  {
    double time = kind == kRandom ? double(random() % 512) : double(index);
    if (kind == kNearlySorted && random() % 20 == 0)
      time += double(int(random() % 16) - 8);
    events[std::size_t(index)].SetTime(time);
    events[std::size_t(index)].SetPort(index);
  }
  return events;
}

bool TimeLess(const CMIDIEvent& a, const CMIDIEvent& b)
{
  return a.GetTime() < b.GetTime();
}

void SortKorva(benchmark::State& state)
{
  const std::vector<CMIDIEvent> input = MakeInput(int(state.range(0)), int(state.range(1)));
  std::vector<CMIDIEvent> work = input;
  for (auto _ : state)
  {
    std::copy(input.begin(), input.end(), work.begin());
    Korva::Audio::MIDI::SortMIDIEvents(work.data(), int(work.size()));
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SortStd(benchmark::State& state)
{
  const std::vector<CMIDIEvent> input = MakeInput(int(state.range(0)), int(state.range(1)));
  std::vector<CMIDIEvent> work = input;
  for (auto _ : state)
  {
    std::copy(input.begin(), input.end(), work.begin());
    std::stable_sort(work.begin(), work.end(), TimeLess);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One block of 512 samples: four producers each add 64 events in their own
// time order (the last quarter beyond the block end), the reader takes the
// block and rebases the rest.
constexpr int kBlockLength = 512;
constexpr int kProducers = 4;
constexpr int kEventsPerProducer = 64;
constexpr int kEventsPerBlock = kProducers * kEventsPerProducer;

double ProducerTime(int producer, int index)
{
  return double((index * 640) / kEventsPerProducer + producer);
}

void BufferCycleKorva(benchmark::State& state)
{
  CBufferMIDITarget buffer(4096);
  CMIDIEvent event;
  long read = 0;
  for (auto _ : state)
  {
    for (int producer = 0; producer < kProducers; ++producer)
      for (int index = 0; index < kEventsPerProducer; ++index)
      {
        event.SetTime(ProducerTime(producer, index));
        buffer.AddEvent(event);
      }
    buffer.SeekTime(kBlockLength);
    const auto& events = buffer.GetEvents();
    for (int index = 0; index < events.GetCount(); ++index)
      read += long(events.GetAt(index)->GetTime());
    buffer.SeekTime(-1);
    buffer.RemoveEventsBefore(kBlockLength);
    buffer.Clear();
  }
  benchmark::DoNotOptimize(read);
  state.SetItemsProcessed(state.iterations() * kEventsPerBlock);
}

void BufferCycleStd(benchmark::State& state)
{
  std::vector<CMIDIEvent> buffer;
  buffer.reserve(4096);
  CMIDIEvent event;
  long read = 0;
  for (auto _ : state)
  {
    for (int producer = 0; producer < kProducers; ++producer)
      for (int index = 0; index < kEventsPerProducer; ++index)
      {
        event.SetTime(ProducerTime(producer, index));
        buffer.push_back(event);
      }
    std::stable_sort(buffer.begin(), buffer.end(), TimeLess);
    const auto end = std::partition_point(buffer.begin(), buffer.end(),
                                          [](const CMIDIEvent& e) { return e.GetTime() < kBlockLength; });
    for (auto it = buffer.begin(); it != end; ++it)
      read += long(it->GetTime());
    buffer.erase(buffer.begin(), end);
    for (CMIDIEvent& rest : buffer)
      rest.SetTime(rest.GetTime() - kBlockLength);
    buffer.clear();
  }
  benchmark::DoNotOptimize(read);
  state.SetItemsProcessed(state.iterations() * kEventsPerBlock);
}

void SortArguments(benchmark::internal::Benchmark* benchmark)
{
  for (int kind : {kRandom, kNearlySorted})
    for (int count : {100, 1000, 4096})
      benchmark->Args({count, kind});
  benchmark->ArgNames({"events", "nearlySorted"});
}

} // namespace

BENCHMARK(SortKorva)->Name("Sort/Korva")->Apply(SortArguments);
BENCHMARK(SortStd)->Name("Sort/Std")->Apply(SortArguments);
BENCHMARK(BufferCycleKorva)->Name("BufferCycle256/Korva");
BENCHMARK(BufferCycleStd)->Name("BufferCycle256/Std");

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std, our sort (or buffer cycle) over std::stable_sort (or a std::vector doing the "
                            "same) on the same events; below 1 is faster.")
