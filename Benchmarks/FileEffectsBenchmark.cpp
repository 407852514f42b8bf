// The worker-fed effects at 48 kHz in host blocks of 256 frames: the cost on
// the audio thread per block.
//
// Pairs for the ratio table:
// - Analyzer<N>ch/Korva hands each block to the spectrum analyser (its worker
//   analyses meanwhile on the background pool); Analyzer<N>ch/Std copies the
//   same block's channels into a buffer, the least a hand-over can do.
// - Convolver<L>/Korva is the stereo convolver effect with an impulse of L
//   samples; Convolver<L>/Std two two-stage FFT convolvers alone with the
//   same block sizes on the same data (aim: within 1.2x).

#include "Korva/Audio/DSP/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterInitRecord.h"
#include "Korva/Audio/DSP/Filters/CBgFFTConvolver.h"
#include "Korva/Audio/DSP/Filters/CConvolver.h"
#include "Korva/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "Korva/Audio/DSP/Filters/ConvolverImpulse.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataPropertyValue.h"
#include "Korva/Core/RefCountItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio;
using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

// Each benchmark body builds its processor and one CBlock outside the timed loop, then runs the
// same block through it on every iteration, so set-up and loading cost stay out of the figures.
// Register binds channel counts and impulse lengths into the bodies, and main runs them through
// the pair reporter. Both sides of a pair draw their data from generators with fixed seeds, so
// they work on identical samples. SetCounters brings the results to time per sample per channel,
// which makes different channel counts comparable.
constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

// The record holds raw pointers to the two stream members beside it, so a CBlock has to stay where
// it was built and outlive each Process call that uses its record.
struct CBlock
{
  explicit CBlock(int channels)
  {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(channels);
      for (int channel = 0; channel < channels; ++channel)
        streams->GetItem(channel).SetSize(kFrames);
    }
    // One generator fills the channels in turn, so channels differ from each other, while the
    // first two channels of an 8-channel block equal those of a 2-channel one.
    for (int channel = 0; channel < channels; ++channel)
      for (int k = 0; k < kFrames; ++k)
        inputs.GetItem(channel).GetWriteData()[k] = noise(generator);
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kFrames;
    record.hostValue = 1;
  }
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  FilterProcessRecord record;
};

void Initialize(IFilter& filter, int channels)
{
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = kFrames;
  init.inputsCount = channels;
  init.outputsCount = channels;
  filter.Initialize(init, kRate);
}

// The rate flag divides the sample count by the elapsed time and the invert flag turns that into
// seconds per sample. For example, 1,000 iterations on 2 channels are 512,000 samples; if they
// take 1 ms, the counter shows about 1.95 ns. The cast comes first so that the whole product is
// computed in double.
void SetCounters(benchmark::State& state, int channels)
{
  state.counters["s/sample/ch"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * channels,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void AnalyzerKorva(benchmark::State& state, int channels)
{
  CSpectrumAnalyzerSettings settings;
  settings.channelsCount = channels;
  settings.sumChannels = false;
  settings.displayOnly = false;
  CSpectrumAnalyzer analyzer(settings);
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = kFrames;
  init.outputsCount = 0;
  analyzer.Initialize(init, kRate);
  CBlock block(channels);
  // Matches the zero outputs given at initialisation.
  block.record.outputs = nullptr;
  for (auto _ : state)
    analyzer.Process(block.record);
  SetCounters(state, channels);
}

void AnalyzerStd(benchmark::State& state, int channels)
{
  CBlock block(channels);
  // Allocated once, before timing. Channel c starts at float c * 256, so 8 channels fill 2,048
  // floats.
  std::vector<float> copy(static_cast<size_t>(channels * kFrames));
  for (auto _ : state)
  {
    for (int channel = 0; channel < channels; ++channel)
      std::memcpy(copy.data() + channel * kFrames, block.inputs.GetItem(channel).GetReadData(), sizeof(float) * kFrames);
    // Lets the buffer's address escape, or the compiler could drop the copies as unused.
    benchmark::DoNotOptimize(copy.data());
  }
  SetCounters(state, channels);
}

// Noise under an exponential decay: the factor is 1 at the first sample, about 0.135 halfway and
// about 0.018 at the end. The -4.0 keeps the division in floating point.
std::vector<float> MakeImpulse(int length)
{
  std::mt19937 generator(3);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> ir(static_cast<size_t>(length));
  for (int k = 0; k < length; ++k)
    ir[static_cast<size_t>(k)] = noise(generator) * static_cast<float>(std::exp(-4.0 * k / length));
  return ir;
}

void ConvolverKorva(benchmark::State& state, int length)
{
  CConvolver convolver(2);
  Initialize(convolver, 2);
  const std::vector<float> ir = MakeImpulse(length);
  auto* data = new CAudioData();
  (void)data->AllocatePlanar(2, static_cast<uint64_t>(length));
  data->SetSampleRate(kRate);
  // Both channels get the same impulse, as both convolvers do in ConvolverStd.
  for (int channel = 0; channel < 2; ++channel)
    std::copy(ir.begin(), ir.end(), data->GetChannels()[channel].GetWriteData());
  auto* item = new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(
      new CAudioDataPropertyValue(data, false));
  CFilterProperties properties;
  properties.InitFromFilter(convolver);
  // Clearing comes before the two edits below, so that only they are marked as changed when
  // SetProperties runs; clearing later would wipe their marks.
  properties.ClearAllDirty();
  properties.GetInputParamsValues().SetValue(CConvolver::kNormalize, 0.0);
  properties.GetFlags(kInputParamsGroup).GetItem(CConvolver::kNormalize).SetDirty();
  properties.GetInputCustomProperties().SetValue(0, item);
  // Gives up this function's reference once the property list has been handed the item; item is
  // not used afterwards.
  item->Release();
  properties.GetFlags(kInputCustomPropertiesGroup).GetItem(0).SetDirty();
  convolver.SetProperties(properties);
  CBlock block(2);
  // Blocks are processed until the tail size is no longer zero, which keeps the wait for the
  // impulse out of the timed loop. The limit of 10,000 passes amounts to at least 5 seconds of
  // sleep.
  for (int attempt = 0; attempt < 10000 && convolver.GetTailSize() == 0; ++attempt)
  {
    convolver.Process(block.record);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  for (auto _ : state)
    convolver.Process(block.record);
  SetCounters(state, 2);
}

void ConvolverStd(benchmark::State& state, int length)
{
  const std::vector<float> ir = MakeImpulse(length);
  // Chosen from the host block size and the impulse length; the choice also decides below whether
  // the background variant is created.
  const STailChoice choice = ChooseTailBlock(kFrames, length);
  std::unique_ptr<fftconvolver::TwoStageFFTConvolver> convolvers[2];
  for (auto& convolver : convolvers)
  {
    convolver.reset(choice.background ? new CBgFFTConvolver() : new fftconvolver::TwoStageFFTConvolver());
    convolver->init(kFrames, static_cast<size_t>(choice.tailBlock), ir.data(), ir.size());
  }
  CBlock block(2);
  for (auto _ : state)
    for (int channel = 0; channel < 2; ++channel)
      convolvers[channel]->process(block.inputs.GetItem(channel).GetReadData(),
                                   block.outputs.GetItem(channel).GetWriteData(), kFrames);
  SetCounters(state, 2);
}

// The lambdas run only after this function has returned, so they capture the loop variable by
// value; a reference would dangle.
void Register()
{
  for (int channels : {2, 8})
  {
    const std::string prefix = "Analyzer" + std::to_string(channels) + "ch";
    benchmark::RegisterBenchmark((prefix + "/Korva").c_str(),
                                 [channels](benchmark::State& state) { AnalyzerKorva(state, channels); });
    benchmark::RegisterBenchmark((prefix + "/Std").c_str(),
                                 [channels](benchmark::State& state) { AnalyzerStd(state, channels); });
  }
  for (int length : {4096, 65536, 524288})
  {
    const std::string prefix = "Convolver" + std::to_string(length);
    benchmark::RegisterBenchmark((prefix + "/Korva").c_str(),
                                 [length](benchmark::State& state) { ConvolverKorva(state, length); });
    benchmark::RegisterBenchmark((prefix + "/Std").c_str(),
                                 [length](benchmark::State& state) { ConvolverStd(state, length); });
  }
}

} // namespace

int main(int argc, char** argv)
{
  // Has to come before RunBenchmarks, which can run only what is registered by then.
  Register();
  Korva::Benchmarking::CPairReporter reporter(
      "Analyzer: our hand-over to the worker over a plain copy of the block; Convolver: our effect over two "
      "two-stage convolvers alone (aim: within 1.2)");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}
