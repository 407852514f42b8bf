// The product as a VST3 component against the same plug-in driven directly
// through the plug-in framework (the road the standalone program and the
// product's own cells take):
//
// - EmptyGrid64, EmptyGrid256: the effect in its default state (the grid
//   with no cells), the host's bus buffers through process() against
//   IAudioProcessor::Process of an identical plug-in (aim: within 1.05x).
//   Each block carries what a host hands also when nothing changes: empty
//   parameter changes and event lists both ways and the context of a
//   playing transport; the direct run gets the same transport.
// - Gains8x64, Gains8x256: the same with 8 built-in Gain effects in two rows
//   of four cells of the grid (both outputs checked against the input through the 8
//   gains before the measure; aim: within 1.05x).
// - Lifetime: create, set up, activate and release one component against
//   building, preparing and destroying the plug-in directly.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "PluginGridGains.h"
#include "RatioReporter.h"

#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/DSP/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr double kRate = 48000.0;

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

float Signal(int channel, int k)
{
  return 0.3f * std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

KorvaExt::VST3Plugin::CVST3Plug* OpenComponent(int frames)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  FillRecord(record);
  auto* component = new KorvaExt::VST3Plugin::CVST3Plug(record);
  ProcessSetup setup{kRealtime, kSample32, frames, kRate};
  component->setupProcessing(setup);
  component->setActive(true);
  component->setProcessing(true);
  return component;
}

constexpr int kGains = 8;
constexpr double kTempo = 120.0;

// What a host hands with every block, also one that changes nothing: empty
// parameter changes and event lists in both directions (a host's lists
// keep room for a block's worth) and the context of a playing transport,
// moved on by the block after each.
class CHostBlockLists
{
public:
  CHostBlockLists()
      : m_inputChanges(new Korva::Audio::VST3Host::CVST3ParameterChanges({})),
        m_outputChanges(new Korva::Audio::VST3Host::CVST3ParameterChanges({})),
        m_inputEvents(new Korva::Audio::VST3Host::CVST3EventList(kEventsRoom)),
        m_outputEvents(new Korva::Audio::VST3Host::CVST3EventList(kEventsRoom))
  {
    m_context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                      ProcessContext::kProjectTimeMusicValid;
    m_context.sampleRate = kRate;
    m_context.tempo = kTempo;
    m_context.timeSigNumerator = 4;
    m_context.timeSigDenominator = 4;
  }

  void Attach(ProcessData& data)
  {
    data.inputParameterChanges = m_inputChanges.Get();
    data.outputParameterChanges = m_outputChanges.Get();
    data.inputEvents = m_inputEvents.Get();
    data.outputEvents = m_outputEvents.Get();
    data.processContext = &m_context;
  }
  // After a block: the host empties the lists the plug-in filled and moves
  // its transport on.
  void Advance(int frames)
  {
    m_outputChanges->Clear();
    m_outputEvents->Clear();
    m_context.projectTimeSamples += frames;
    m_context.projectTimeMusic += frames * kTempo / (60.0 * kRate);
  }

private:
  static constexpr int kEventsRoom = 4096;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> m_inputChanges;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> m_outputChanges;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> m_inputEvents;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> m_outputEvents;
  ProcessContext m_context{};
};

struct SGainsSetup
{
  Korva::Audio::Plugin::CAudioPluginFromCore& plugin;
  int frames;
  bool operator()() const
  {
    return Korva::Benchmarks::PutRowsOfGains(plugin.GetInternals(), plugin.GetAudioProcessor(), kGains, kRate, frames);
  }
  bool Check(const float* input, const float* output) const
  {
    return Korva::Benchmarks::IsRowsOfGainsOutput(input, output, frames);
  }
};

void GridKorva(benchmark::State& state, int frames, int gains)
{
  KorvaExt::VST3Plugin::CVST3Plug* component = OpenComponent(frames);
  if (gains > 0 && !Korva::Benchmarks::PutRowsOfGains(component->GetInternals(), component->GetProcessor(), gains,
                                                      kRate, frames))
  {
    state.SkipWithError("the built-in Gain is not registered");
    component->release();
    return;
  }
  std::vector<std::vector<float>> channels;
  std::vector<std::vector<float*>> pointers(2);
  std::vector<AudioBusBuffers> buses(2);
  for (int dir = 0; dir < 2; ++dir)
  {
    BusInfo info{};
    component->getBusInfo(kAudio, dir == 0 ? kInput : kOutput, 0, info);
    for (int c = 0; c < info.channelCount; ++c)
    {
      channels.emplace_back(static_cast<size_t>(frames), 0.0f);
      for (int k = 0; k < frames && dir == 0 && c < 2; ++k)
        channels.back()[static_cast<size_t>(k)] = Signal(c, k);
    }
  }
  size_t next = 0;
  for (int dir = 0; dir < 2; ++dir)
  {
    BusInfo info{};
    component->getBusInfo(kAudio, dir == 0 ? kInput : kOutput, 0, info);
    for (int c = 0; c < info.channelCount; ++c)
      pointers[static_cast<size_t>(dir)].push_back(channels[next++].data());
    buses[static_cast<size_t>(dir)].numChannels = info.channelCount;
    buses[static_cast<size_t>(dir)].channelBuffers32 = pointers[static_cast<size_t>(dir)].data();
  }
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  data.numSamples = frames;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &buses[0];
  data.outputs = &buses[1];
  CHostBlockLists lists;
  lists.Attach(data);
  for (int warmUp = 0; warmUp < Korva::Benchmarks::kWarmUpBlocks; ++warmUp)
    component->process(data);
  if (gains > 0 && !Korva::Benchmarks::IsRowsOfGainsOutput(pointers[0][0], pointers[1][0], frames))
  {
    state.SkipWithError("the component's output is not the input through the gains");
    component->release();
    return;
  }
  for (auto _ : state)
  {
    component->process(data);
    lists.Advance(frames);
    benchmark::ClobberMemory();
  }
  component->release();
}

void GridStd(benchmark::State& state, int frames, int gains)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  FillRecord(record);
  Korva::Audio::Plugin::CAudioPluginFromCore plugin(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST3"));
  // The host's playing transport, as the component's context says it.
  Korva::Testing::CFakeTransport transport(kRate);
  transport.tempo = kTempo;
  transport.playing = true;
  if (gains > 0)
    Korva::Benchmarks::ProcessDirectly(state, plugin.GetAudioProcessor(), frames, kRate, true, Signal,
                                       SGainsSetup{plugin, frames}, &transport);
  else
    Korva::Benchmarks::ProcessDirectly(state, plugin.GetAudioProcessor(), frames, kRate, true, Signal,
                                       Korva::Benchmarks::SNoSetup{}, &transport);
}

void LifetimeKorva(benchmark::State& state)
{
  for (auto _ : state)
    OpenComponent(256)->release();
}

void LifetimeStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    FillRecord(record);
    Korva::Audio::Plugin::CAudioPluginFromCore plugin(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST3"));
    Korva::Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = 256;
    plugin.GetAudioProcessor().Initialize(settings, kRate);
    plugin.GetAudioProcessor().Start();
  }
}

void EmptyGrid64Korva(benchmark::State& state) { GridKorva(state, 64, 0); }
void EmptyGrid64Std(benchmark::State& state) { GridStd(state, 64, 0); }
void EmptyGrid256Korva(benchmark::State& state) { GridKorva(state, 256, 0); }
void EmptyGrid256Std(benchmark::State& state) { GridStd(state, 256, 0); }
void Gains8x64Korva(benchmark::State& state) { GridKorva(state, 64, kGains); }
void Gains8x64Std(benchmark::State& state) { GridStd(state, 64, kGains); }
void Gains8x256Korva(benchmark::State& state) { GridKorva(state, 256, kGains); }
void Gains8x256Std(benchmark::State& state) { GridStd(state, 256, kGains); }
BENCHMARK(EmptyGrid64Korva)->Name("EmptyGrid64/Korva");
BENCHMARK(EmptyGrid64Std)->Name("EmptyGrid64/Std");
BENCHMARK(EmptyGrid256Korva)->Name("EmptyGrid256/Korva");
BENCHMARK(EmptyGrid256Std)->Name("EmptyGrid256/Std");
BENCHMARK(Gains8x64Korva)->Name("Gains8x64/Korva");
BENCHMARK(Gains8x64Std)->Name("Gains8x64/Std");
BENCHMARK(Gains8x256Korva)->Name("Gains8x256/Korva");
BENCHMARK(Gains8x256Std)->Name("Gains8x256/Std");
BENCHMARK(LifetimeKorva)->Name("Lifetime/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(LifetimeStd)->Name("Lifetime/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, process() of the VST3 component over the same plug-in's processor called directly; near 1 "
      "means the VST3 layer costs nothing (aim: within 1.05x).");
}
