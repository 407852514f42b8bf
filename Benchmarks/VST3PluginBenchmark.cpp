// The product as a VST3 component against the same plug-in driven directly
// through the plug-in framework (the road the standalone program and the
// product's own cells take):
//
// - EmptyGrid64, EmptyGrid256: the effect in its default state (the grid
//   with no cells), the host's bus buffers through process() against
//   IAudioProcessor::Process of an identical plug-in (aim: within 1.05x).
// - Lifetime: create, set up, activate and release one component against
//   building, preparing and destroying the plug-in directly.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "RatioReporter.h"

#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/DSP/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/PluginCreationRecord.h"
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

void EmptyGridKorva(benchmark::State& state, int frames)
{
  KorvaExt::VST3Plugin::CVST3Plug* component = OpenComponent(frames);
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
  for (auto _ : state)
  {
    component->process(data);
    benchmark::ClobberMemory();
  }
  component->release();
}

void EmptyGridStd(benchmark::State& state, int frames)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  FillRecord(record);
  Korva::Audio::Plugin::CAudioPluginFromCore plugin(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST3"));
  Korva::Benchmarks::ProcessDirectly(state, plugin.GetAudioProcessor(), frames, kRate, true, Signal);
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

void EmptyGrid64Korva(benchmark::State& state) { EmptyGridKorva(state, 64); }
void EmptyGrid64Std(benchmark::State& state) { EmptyGridStd(state, 64); }
void EmptyGrid256Korva(benchmark::State& state) { EmptyGridKorva(state, 256); }
void EmptyGrid256Std(benchmark::State& state) { EmptyGridStd(state, 256); }
BENCHMARK(EmptyGrid64Korva)->Name("EmptyGrid64/Korva");
BENCHMARK(EmptyGrid64Std)->Name("EmptyGrid64/Std");
BENCHMARK(EmptyGrid256Korva)->Name("EmptyGrid256/Korva");
BENCHMARK(EmptyGrid256Std)->Name("EmptyGrid256/Std");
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
