// One block through a plug-in made from a pass-through DSP core: the whole
// block road (processing lock, MIDI handling, bypass manager, parameter
// hand-over, output refresh, CPU meter) against the ideal of the same work,
// copying the channels and reading every MIDI event once. Cases are frames
// per block (64, 256, 1024) by MIDI events per block (0, 100, 4096); each is
// a pair "<case>/Korva" and "<case>/Std", with ns per block as the time and
// the Korva / Std ratio after the table. The "allocs" counter is the number
// of heap allocations per block after warm-up (the target is 0).

#include "RatioReporter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The replaced global operators below pair malloc with free; GCC cannot see
// that every new and delete of the program is ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
  std::free(memory);
}

namespace {
using namespace Korva::Audio;

constexpr int kChannels = 2;
constexpr double kRate = 48000.0;

class CPassThroughCore : public DSP::CBaseCoreDSPFilter
{
public:
  CPassThroughCore() : m_processInfo(kChannels, kChannels)
  {
    m_processInfo.GetConfigurations().SetSize(1);
    m_processInfo.GetConfigurations().GetItem(0) = DSP::CIOConfiguration(kChannels, kChannels, "Main");
  }
  IFilter* Clone() const override { return new CPassThroughCore(); }
  const DSP::IConstFilterProductInfo& GetProductInfo() const override
  {
    static const DSP::CFilterProductInfo info("Korva", "Pass", "1.0", "", "", 13, nullptr);
    return info;
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

protected:
  void DoProcess(const DSP::FilterProcessRecord& record) override
  {
    for (int channel = 0; channel < kChannels; ++channel)
      DSP::CopyStream(*record.inputs->GetAt(channel), *record.outputs->GetAt(channel), record.samplesCount);
  }

private:
  DSP::CProcessInfo m_processInfo;
};

struct CStreams : Korva::Containers::IVector<DSP::IAudioStream>
{
  CStreams(int frames)
  {
    for (int channel = 0; channel < kChannels; ++channel)
    {
      items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
      items.back()->SetSize(frames);
      float* data = items.back()->GetWriteData();
      for (int i = 0; i < frames; ++i)
        data[i] = 0.25f * float((i % 7) - 3);
    }
  }
  int GetCount() const override { return static_cast<int>(items.size()); }
  const DSP::IAudioStream* GetAt(int i) const override { return items[i].get(); }
  DSP::IAudioStream* GetAt(int i) override { return items[i].get(); }
  std::vector<std::unique_ptr<DSP::CDynamicAudioStream>> items;
};

MIDI::CBufferMIDITarget MakeEvents(int count, int frames)
{
  MIDI::CBufferMIDITarget events(count);
  for (int i = 0; i < count; ++i)
  {
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kNoteOn);
    MIDI::SetChannel(event, 1 + i % 16);
    MIDI::SetNoteNumber(event, i % 128);
    MIDI::SetNoteVelocity(event, 100);
    event.SetTime(double(i % frames));
    events.AddEvent(event);
  }
  events.SortEvents();
  return events;
}

void ProcessKorva(benchmark::State& state)
{
  const int frames = int(state.range(0));
  const int eventsCount = int(state.range(1));
  Plugin::CAudioPluginFromCore plugin(
      std::make_unique<Plugin::CAudioPluginInternalsBase>(new CPassThroughCore(), "App"));
  plugin.GetInternals().SetConnected(true);
  Plugin::IAudioProcessor& processor = plugin.GetAudioProcessor();
  Plugin::ProcessingSettings settings;
  settings.maxBlockSize = frames;
  processor.Initialize(settings, kRate);
  CStreams inputs(frames);
  CStreams outputs(frames);
  MIDI::CBufferMIDITarget events = MakeEvents(eventsCount, frames);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = frames;
  record.midiInput = &events.GetEvents();
  for (int warmUp = 0; warmUp < 8; ++warmUp)
    processor.Process(record);
  const long long before = g_allocations.load();
  for (auto _ : state)
  {
    processor.Process(record);
    benchmark::DoNotOptimize(outputs.items[0]->GetReadData());
  }
  state.counters["allocs"] = double(g_allocations.load() - before) / double(state.iterations());
}

void ProcessStd(benchmark::State& state)
{
  const int frames = int(state.range(0));
  const int eventsCount = int(state.range(1));
  CStreams inputs(frames);
  CStreams outputs(frames);
  MIDI::CBufferMIDITarget events = MakeEvents(eventsCount, frames);
  const auto& view = events.GetEvents();
  for (auto _ : state)
  {
    for (int channel = 0; channel < kChannels; ++channel)
      std::memcpy(outputs.items[channel]->GetWriteData(), inputs.items[channel]->GetReadData(),
                  sizeof(float) * size_t(frames));
    int statusSum = 0;
    for (int i = 0; i < view.GetCount(); ++i)
      statusSum += view.GetAt(i)->GetData()[0];
    benchmark::DoNotOptimize(statusSum);
    benchmark::DoNotOptimize(outputs.items[0]->GetReadData());
  }
  state.counters["allocs"] = 0;
}

void Arguments(benchmark::internal::Benchmark* benchmark)
{
  for (int frames : {64, 256, 1024})
    for (int events : {0, 100, 4096})
      benchmark->Args({frames, events});
  benchmark->Unit(benchmark::kNanosecond);
}

BENCHMARK(ProcessKorva)->Name("Process/Korva")->Apply(Arguments);
BENCHMARK(ProcessStd)->Name("Process/Std")->Apply(Arguments);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
