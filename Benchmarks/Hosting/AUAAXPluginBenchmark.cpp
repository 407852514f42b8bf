// The product as an AU unit and as an AAX instance against the same
// plug-in driven directly through the plug-in framework:
//
// - AURender64, AURender256: the effect with an empty grid, the host's
//   stereo buffers through the unit's render (input pulled through the
//   host's render callback, a new sample time per cycle) against
//   IAudioProcessor::Process of an identical plug-in (aim: within 1.05x).
// - AAXProcess64, AAXProcess256: the same block through the AAX process
//   procedure with a stereo host context.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "RatioReporter.h"

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/AAXPlugin/CAAXPluginParameters.h"
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
namespace Definition = PluginsFilters::TrellionDefinition;
// Shared by the AU stream format, the AAX controller and the direct run, so all sides of a ratio
// process at one rate.
constexpr double kRate = 48000.0;

// Each call creates a new core, so every plug-in built from a record owns its own while the
// product, package info and options stay the same. The reset comes first because it would
// otherwise clear the fields set below it.
Korva::Audio::Plugin::PluginCreationRecord Record()
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
  return record;
}

// The channel number shifts the phase by one radian, so left and right never carry the same block:
// at k = 0 channel 0 gives 0 and channel 1 gives about 0.25.
float Signal(int channel, int k)
{
  return 0.3f * std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

// The host's side of the input: one vector per channel, handed to the unit by address, so it must
// stay in place while the unit renders.
struct SInput
{
  std::vector<std::vector<float>> channels;
  // Runs inside the unit's render. ref is the SInput registered with the callback. Each channel
  // must hold at least frames samples, which holds while the unit asks for no more than the block
  // size given as its maximum. Buffers beyond the stored channels are left untouched.
  static AU::OSStatus Render(void* ref, AU::AudioUnitRenderActionFlags*, const AU::AudioTimeStamp*, uint32_t,
                             uint32_t frames, AU::AudioBufferList* data)
  {
    const auto& input = *static_cast<SInput*>(ref);
    for (uint32_t b = 0; b < data->mNumberBuffers && b < input.channels.size(); ++b)
      std::copy_n(input.channels[b].data(), frames, static_cast<float*>(data->mBuffers[b].mData));
    return AU::noErr;
  }
};

void AURenderKorva(benchmark::State& state, int frames)
{
  AU::AudioComponentDescription description;
  description.componentType = AU::kAudioUnitType_Effect;
  KorvaExt::AUPlugin::CAUPlug unit(description, Record(), false);
  AU::AudioStreamBasicDescription format;
  format.mSampleRate = kRate;
  // Formats, maximum block and callback are all set before DispatchInitialize, since an audio unit
  // sizes its resources from them when it initializes.
  unit.DispatchSetProperty(AU::kAudioUnitProperty_StreamFormat, AU::kAudioUnitScope_Input, 0, &format, sizeof(format));
  unit.DispatchSetProperty(AU::kAudioUnitProperty_StreamFormat, AU::kAudioUnitScope_Output, 0, &format, sizeof(format));
  const auto max = static_cast<uint32_t>(frames);
  // The 4 is the size in bytes of max, a uint32_t.
  unit.DispatchSetProperty(AU::kAudioUnitProperty_MaximumFramesPerSlice, AU::kAudioUnitScope_Global, 0, &max, 4);
  SInput input;
  for (int c = 0; c < 2; ++c)
  {
    input.channels.emplace_back(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
      input.channels.back()[static_cast<size_t>(k)] = Signal(c, k);
  }
  // The unit keeps a pointer to input, so input is a local that lives through the whole timed
  // loop.
  AU::AURenderCallbackStruct callback{&SInput::Render, &input};
  unit.DispatchSetProperty(AU::kAudioUnitProperty_SetRenderCallback, AU::kAudioUnitScope_Input, 0, &callback,
                           sizeof(callback));
  unit.DispatchInitialize();
  std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames)));
  AU::AudioBufferList list;
  list.mNumberBuffers = 2;
  // One channel per buffer, with the size in bytes: 64 frames of float make 256.
  for (int c = 0; c < 2; ++c)
    list.mBuffers[c] = {1, static_cast<uint32_t>(frames * 4), out[static_cast<size_t>(c)].data()};
  AU::AudioTimeStamp time;
  for (auto _ : state)
  {
    AU::AudioUnitRenderActionFlags flags = 0;
    unit.DispatchRender(&flags, &time, 0, max, &list);
    // Moves on by one block per cycle, so no two renders in a row carry the same sample time and
    // each one stands for a new cycle that has to pull its input again.
    time.mSampleTime += frames;
    // Makes the compiler treat the output buffers as read, so the writes to them cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
}

// The least a host has to answer: fixed stem formats and the rate, plus a place for the packet the
// instance posts. Latency and notifications are accepted and ignored.
class CController final : public AAX::AAX_IController
{
public:
  void* posted = nullptr;
  // The comma expression stores the format first and then yields 0 as the result; the getters
  // below work the same way.
  AAX::Result GetInputStemFormat(AAX::StemFormat* format) const override { return *format = 0x10002, 0; }
  AAX::Result GetOutputStemFormat(AAX::StemFormat* format) const override { return *format = 0x10002, 0; }
  AAX::Result GetSampleRate(float* rate) const override { return *rate = static_cast<float>(kRate), 0; }
  AAX::Result SetSignalLatency(int32_t) override { return 0; }
  AAX::Result PostPacket(uint32_t, const void* data, uint32_t size) override
  {
    // The packet's bytes are copied into posted itself, so a packet may be at most one pointer
    // long. A later packet replaces the earlier one.
    return std::memcpy(&posted, data, size), 0;
  }
  AAX::Result SendNotification(uint32_t, const void*, uint32_t) override { return 0; }
};

void AAXProcessKorva(benchmark::State& state, int frames)
{
  KorvaExt::AAXPlugin::CAAXPluginParameters instance(Record(), AAX::FourCC("vtrl"));
  CController controller;
  // The controller goes in before the context is built, so that what the instance posts lands in
  // controller.posted for the process procedure to find.
  instance.EffectInit(&controller, nullptr, nullptr);
  std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<size_t>(frames)));
  std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(frames)));
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < frames; ++k)
      in[static_cast<size_t>(c)][static_cast<size_t>(k)] = Signal(c, k);
  const float* inputs[] = {in[0].data(), in[1].data()};
  float* outputs[] = {out[0].data(), out[1].data()};
  const int32_t length = frames;
  AAX::SAlgorithmContext context;
  // The address of the field, not its value: a packet posted later is seen without touching the
  // context.
  context.algorithm = &controller.posted;
  context.inputs = inputs;
  context.outputs = outputs;
  context.bufferLength = &length;
  AAX::SAlgorithmContext* contexts[] = {&context};
  for (auto _ : state)
  {
    // The procedure takes a begin and an end pointer; contexts + 1 makes it a list of one
    // instance.
    KorvaExt::AAXPlugin::CAAXPluginAlgo::AlgorithmProcessProc(contexts, contexts + 1);
    benchmark::ClobberMemory();
  }
}

// The baseline for both formats. It builds its plug-in from the same Record and is fed by the same
// Signal, so what differs is the layer the block passes through.
void DirectStd(benchmark::State& state, int frames)
{
  Korva::Audio::Plugin::CAudioPluginFromCore plugin(
      std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(Record(), "AU"));
  Korva::Benchmarks::ProcessDirectly(state, plugin.GetAudioProcessor(), frames, kRate, true, Signal);
}

void AURender64Korva(benchmark::State& state) { AURenderKorva(state, 64); }
void AURender256Korva(benchmark::State& state) { AURenderKorva(state, 256); }
void AAXProcess64Korva(benchmark::State& state) { AAXProcessKorva(state, 64); }
void AAXProcess256Korva(benchmark::State& state) { AAXProcessKorva(state, 256); }
void Direct64Std(benchmark::State& state) { DirectStd(state, 64); }
void Direct256Std(benchmark::State& state) { DirectStd(state, 256); }
// Each pair shares the name before the slash, with Korva and Std as its two sides. The direct runs
// are registered twice, so each format has a baseline measured under its own name.
BENCHMARK(AURender64Korva)->Name("AURender64/Korva");
BENCHMARK(Direct64Std)->Name("AURender64/Std");
BENCHMARK(AURender256Korva)->Name("AURender256/Korva");
BENCHMARK(Direct256Std)->Name("AURender256/Std");
BENCHMARK(AAXProcess64Korva)->Name("AAXProcess64/Korva");
BENCHMARK(Direct64Std)->Name("AAXProcess64/Std");
BENCHMARK(AAXProcess256Korva)->Name("AAXProcess256/Korva");
BENCHMARK(Direct256Std)->Name("AAXProcess256/Std");
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, a block through the AU unit's render or the AAX process procedure over the same plug-in's "
      "processor called directly; near 1 means the format layer costs nothing (aim: within 1.05x).");
}
