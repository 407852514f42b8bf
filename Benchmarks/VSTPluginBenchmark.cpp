// The product as a VST2 effect against the same plug-in driven directly
// through the plug-in framework (the road the standalone program and the
// product's own cells take):
//
// - EmptyGrid64, EmptyGrid256: the effect deliverable in its default state
//   (the grid with no cells), stereo host buffers through processReplacing
//   against IAudioProcessor::Process of an identical plug-in over the very
//   same buffers (aim: within 1.05x).
// - Gains8x64, Gains8x256: the same with 8 built-in Gain effects in two rows
//   of four cells of the grid (both outputs checked against the input through the 8
//   gains before the measure; aim: within 1.05x).
// Both report bytes_per_instance: what one more instance takes from the
// allocator (mallinfo2), the module-wide state of the first one left out
// (the Std plug-in is not the first); the difference is the VST2 layer's.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "PluginGridGains.h"
#include "RatioReporter.h"

#include "Common/KorvaExt/VSTPlugin/CFakeAudioMaster.h"
#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/DSP/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
using KorvaExt::VSTPlugin::Testing::CFakeAudioMaster;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr double kRate = 48000.0;

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

CFakeAudioMaster& Host()
{
  static CFakeAudioMaster host;
  host.sendsTimeInfo = false;
  return host;
}

VST2::AEffect* OpenEffect(int frames)
{
  VST2::AEffect* effect = KorvaExt::VSTPlugin::CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillRecord);
  // The fake host is not called from the timer's thread.
  KorvaExt::VSTPlugin::CVSTPlug::FromEffect(effect)->StopTimer();
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, frames, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  return effect;
}

float Signal(int channel, int k)
{
  return 0.3f * std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

constexpr int kGains = 8;

// The direct run's setup: a row of gains in the grid.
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
  Host();
  VST2::AEffect* warm = OpenEffect(frames);
  const size_t before = mallinfo2().uordblks;
  VST2::AEffect* effect = OpenEffect(frames);
  const size_t after = mallinfo2().uordblks;
  warm->dispatcher(warm, VST2::effClose, 0, 0, nullptr, 0.0f);
  if (gains > 0)
  {
    KorvaExt::VSTPlugin::CVSTPlug* plug = KorvaExt::VSTPlugin::CVSTPlug::FromEffect(effect);
    if (!Korva::Benchmarks::PutRowsOfGains(plug->GetInternals(), plug->GetProcessor(), gains, kRate, frames))
    {
      state.SkipWithError("the built-in Gain is not registered");
      return;
    }
  }
  // The host's buffers are the direct run's own (see SharedStreams).
  Korva::Testing::CTestAudioStreams& in = Korva::Benchmarks::SharedStreams(true, effect->numInputs, frames);
  Korva::Testing::CTestAudioStreams& out = Korva::Benchmarks::SharedStreams(false, effect->numOutputs, frames);
  in.Fill([](int c, int k) { return c < 2 ? Signal(c, k) : 0.0f; });
  std::vector<float*> inputs, outputs;
  for (int c = 0; c < effect->numInputs; ++c)
    inputs.push_back(in.Stream(c).GetWriteData());
  for (int c = 0; c < effect->numOutputs; ++c)
    outputs.push_back(out.Stream(c).GetWriteData());
  for (int warmUp = 0; warmUp < Korva::Benchmarks::kWarmUpBlocks; ++warmUp)
    effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
  if (gains > 0 && !Korva::Benchmarks::IsRowsOfGainsOutput(inputs[0], outputs[0], frames))
  {
    state.SkipWithError("the effect's output is not the input through the gains");
    return;
  }
  for (auto _ : state)
  {
    effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
    benchmark::ClobberMemory();
  }
  state.counters["bytes_per_instance"] = static_cast<double>(after - before);
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

void GridStd(benchmark::State& state, int frames, int gains)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  const size_t before = mallinfo2().uordblks;
  FillRecord(record);
  Korva::Audio::Plugin::CAudioPluginFromCore plugin(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST"));
  state.counters["bytes_per_instance"] = static_cast<double>(mallinfo2().uordblks - before);
  Korva::Audio::Plugin::IAudioProcessor& processor = plugin.GetAudioProcessor();
  Korva::Benchmarks::PrepareDirectly(processor, frames, kRate, false);
  // The same buffers as the effect's host gives (see SharedStreams).
  Korva::Testing::CTestAudioStreams& in =
      Korva::Benchmarks::SharedStreams(true, processor.GetProcessInfo().GetInputsInfo().GetCount(), frames);
  Korva::Testing::CTestAudioStreams& out =
      Korva::Benchmarks::SharedStreams(false, processor.GetProcessInfo().GetOutputsInfo().GetCount(), frames);
  if (gains > 0)
    Korva::Benchmarks::RunDirectly(state, processor, in, out, frames, Signal, SGainsSetup{plugin, frames});
  else
    Korva::Benchmarks::RunDirectly(state, processor, in, out, frames, Signal);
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
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, processReplacing of the VST2 effect over the same plug-in's processor called directly; near 1 "
      "means the VST2 layer costs nothing (aim: within 1.05x).");
}
