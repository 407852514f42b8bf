// A real VST2 plug-in (DPF's 3 Band EQ, from dpf-plugins-vst) hosted in a
// grid cell, block by block, 64 to 4096 frames, and the MIDI path with 4096
// events a block.
//
// - Cell/Korva is the cell holding the VST2 value, Cell/Std the plug-in's
//   processReplacing called directly on the same buffers: the ratio is the
//   cost of the host (the cell, the processor's pointers, MIDI and time
//   bookkeeping) over the plug-in's own work; the aim is 1.1 or less from
//   256 frames on.
// - CheapCell is the same pair with DPF's MaBitcrush, whose block is cheap:
//   the ratio is the cell's constant cost a block; the aim is 1.1 at 64
//   frames.
// - MIDI/Korva gives 4096 note events a block through the processor (the
//   VstEvents block built from the host's events), MIDI/Std fills the same
//   VstEvents records by hand and calls effProcessEvents and processReplacing:
//   the cost of the conversion over the least a host must do.
// Without the package the program reports the benchmarks as skipped.
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Products/Trellion/CCellSlot.h"

#include "Support/TestAudioStreams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "InterleavedRun.h"
#include "RatioReporter.h"

namespace {

using Korva::Audio::VSTHost::CVSTPluginAdapter;
using Korva::Audio::VSTHost::CVSTPluginPropertyValue;
using Korva::Testing::CTestAudioStreams;

constexpr const char* kPlugin = "/usr/lib/vst/3BandEQ-vst.so";
// A plug-in whose own work is small (DPF's MaBitcrush): a block of it shows
// the host's constant cost a block.
constexpr const char* kCheapPlugin = "/usr/lib/vst/MaBitcrush-vst.so";
constexpr int kBlocks = 200;
constexpr int kMIDIEvents = 4096;
constexpr int kMIDIFrames = 512;

// A cell holding the plug-in, prepared for blocks of frames.
struct SCell
{
  explicit SCell(int frames, const char* plugin = kPlugin)
  {
    auto* value = new CVSTPluginPropertyValue();
    value->OpenPlugin(plugin, 0);
    Korva::Audio::DSP::AudioInitSettings settings;
    settings.sampleRate = 48000.0;
    settings.maxBlockSize = frames;
    settings.inputsCount = 2;
    settings.outputsCount = 2;
    value->InitAudio(settings);
    adapter = value->GetAdapter();
    auto* item = new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
    PluginsFilters::CCellSlot::CustomPropertyItem* previous = nullptr;
    (void)slot.Assign(item, previous);
    item->Release();
    slot.SetProcessingChannels(2);
  }
  ~SCell() { slot.Reset()->Release(); }

  PluginsFilters::CCellSlot slot;
  CVSTPluginAdapter* adapter = nullptr;
};

bool Available(benchmark::State& state, const char* plugin = kPlugin)
{
  if (std::filesystem::exists(plugin))
    return true;
  state.SkipWithError("dpf-plugins-vst is not installed (Scripts/setup.sh installs it)");
  return false;
}

template <class Work>
double Seconds(Work work)
{
  return Korva::Benchmarks::SecondsOf(kBlocks, work);
}

void Cell(benchmark::State& state, bool ours, const char* plugin = kPlugin)
{
  if (!Available(state, plugin))
    return;
  const int frames = int(state.range(0));
  SCell cell(frames, plugin);
  CTestAudioStreams streams(2, frames);
  streams.Fill([](int channel, int k) { return float(0.1 * std::sin(0.01 * k + channel)); });
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &streams.Streams();
  record.outputs = &streams.Streams();
  record.samplesCount = frames;
  float* channels[] = {streams.Stream(0).GetWriteData(), streams.Stream(1).GetWriteData()};
  VST2::AEffect* effect = cell.adapter->GetEffect();
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return Seconds([&] { cell.slot.Process(record, nullptr); }); },
      [&] { return Seconds([&] { effect->processReplacing(effect, channels, channels, frames); }); });
  benchmark::DoNotOptimize(streams.Get(0, 0));
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks * frames);
}

void CellKorva(benchmark::State& state)
{
  Cell(state, true);
}

void CellStd(benchmark::State& state)
{
  Cell(state, false);
}

void CheapCellKorva(benchmark::State& state)
{
  Cell(state, true, kCheapPlugin);
}

void CheapCellStd(benchmark::State& state)
{
  Cell(state, false, kCheapPlugin);
}

Korva::Audio::MIDI::CBufferMIDITarget MakeNotes()
{
  Korva::Audio::MIDI::CBufferMIDITarget events(kMIDIEvents);
  for (int i = 0; i < kMIDIEvents; ++i)
  {
    Korva::Audio::MIDI::CMIDIEvent event;
    event.GetWritableData()[0] = (i & 1) != 0 ? 0x80 : 0x90;
    event.GetWritableData()[1] = uint8_t(36 + i % 60);
    event.GetWritableData()[2] = 100;
    event.SetTime(double(i * kMIDIFrames / kMIDIEvents));
    (void)events.AddEvent(event);
  }
  return events;
}

void MIDI(benchmark::State& state, bool ours)
{
  if (!Available(state))
    return;
  SCell cell(kMIDIFrames);
  const Korva::Audio::MIDI::CBufferMIDITarget notes = MakeNotes();
  CTestAudioStreams streams(2, kMIDIFrames);
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &streams.Streams();
  record.outputs = &streams.Streams();
  record.samplesCount = kMIDIFrames;
  record.midiInput = &notes.GetEvents();
  Korva::Audio::Plugin::IAudioProcessor& processor = cell.adapter->GetAudioProcessor();

  std::vector<VST2::VstMidiEvent> records(kMIDIEvents);
  std::vector<char> block(sizeof(VST2::VstEvents) + sizeof(VST2::VstEvent*) * kMIDIEvents);
  auto* events = reinterpret_cast<VST2::VstEvents*>(block.data());
  for (int i = 0; i < kMIDIEvents; ++i)
    VST2::EventList(*events)[i] = reinterpret_cast<VST2::VstEvent*>(&records[size_t(i)]);
  float* channels[] = {streams.Stream(0).GetWriteData(), streams.Stream(1).GetWriteData()};
  VST2::AEffect* effect = cell.adapter->GetEffect();

  auto byHand = [&] {
    const auto& source = notes.GetEvents();
    for (int i = 0; i < kMIDIEvents; ++i)
    {
      VST2::VstMidiEvent& event = records[size_t(i)];
      std::memset(&event, 0, sizeof(event));
      event.type = VST2::kVstMidiType;
      event.byteSize = sizeof(event);
      event.deltaFrames = int32_t(source.GetAt(i)->GetTime());
      std::memcpy(event.midiData, source.GetAt(i)->GetData(), 3);
    }
    events->numEvents = kMIDIEvents;
    effect->dispatcher(effect, VST2::effProcessEvents, 0, 0, events, 0.0f);
    effect->processReplacing(effect, channels, channels, kMIDIFrames);
  };
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return Seconds([&] { processor.Process(record); }); }, [&] { return Seconds(byHand); });
  state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks * kMIDIEvents);
}

void MIDIKorva(benchmark::State& state)
{
  MIDI(state, true);
}

void MIDIStd(benchmark::State& state)
{
  MIDI(state, false);
}

} // namespace

BENCHMARK(CellKorva)->Name("Cell/Korva")->RangeMultiplier(2)->Range(64, 4096)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(CellStd)->Name("Cell/Std")->RangeMultiplier(2)->Range(64, 4096)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(CheapCellKorva)->Name("CheapCell/Korva")->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(CheapCellStd)->Name("CheapCell/Std")->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MIDIKorva)->Name("MIDI/Korva")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MIDIStd)->Name("MIDI/Std")->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
