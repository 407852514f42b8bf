// The worker-fed effects at 48 kHz in host blocks of 256 frames: the cost on
// the audio thread per block.
//
// Pairs for the ratio table:
// - Analyzer<N>ch/Korva hands each block to the spectrum analyser (its worker
//   analyses meanwhile on the background pool); Analyzer<N>ch/Std copies the
//   same block's channels into a buffer, the least a hand-over can do.
// - Convolver<L>/Korva is the stereo convolver effect with an impulse of L
//   samples; Convolver<L>/Std two of its convolvers alone with the same
//   stages on the same data (aim: within 1.2x).
// - Zita<L>@<B>/Korva is the same effect in host blocks of B frames;
//   Zita<L>@<B>/Std zita-convolver (its partitions on its realtime threads,
//   each block waiting for the partitions due in it) with the same stereo
//   impulse and quantum B (aim: no slower).
// - ZitaTuned<L>@<B> is the same pair against zita-convolver tuned as a
//   host would tune it (FFTW's measured plans, vector mode), and
//   ZitaTunedMono<L>@<B> the mono effect against the tuned zita on one
//   channel (aim: at most 1).
// - Convolver524288@64/WorstBlocks plays 64-frame blocks and reports the
//   99th percentile of the audio thread's block time against the block's
//   budget (1.33 ms at 48 kHz): the long stages run on the worker, so it
//   must stay under it.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"
#include "Korva/Audio/DSP/Filters/Files/CBgFFTConvolver.h"
#include "Korva/Audio/DSP/Filters/Files/CConvolver.h"
#include "Korva/Audio/DSP/Filters/Analysis/CSpectrumAnalyzer.h"
#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <zita-convolver.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchmarkMain.h"
#include "CZitaThreads.h"

namespace {

using namespace Korva::Audio;
using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

struct CBlock
{
  explicit CBlock(int channels, int frames = kFrames)
  {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(channels);
      for (int channel = 0; channel < channels; ++channel)
        streams->GetItem(channel).SetSize(frames);
    }
    for (int channel = 0; channel < channels; ++channel)
      for (int k = 0; k < frames; ++k)
        inputs.GetItem(channel).GetWriteData()[k] = noise(generator);
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = frames;
    record.hostValue = 1;
  }
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  FilterProcessRecord record;
};

void Initialize(IFilter& filter, int channels, int frames = kFrames)
{
  FilterInitRecord init;
  init.applyDefaults = true;
  init.maxBlockSize = frames;
  init.inputsCount = channels;
  init.outputsCount = channels;
  filter.Initialize(init, kRate);
}

void SetCounters(benchmark::State& state, int channels, int frames = kFrames)
{
  state.counters["s/sample/ch"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames * channels,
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
  block.record.outputs = nullptr;
  for (auto _ : state)
    analyzer.Process(block.record);
  SetCounters(state, channels);
}

void AnalyzerStd(benchmark::State& state, int channels)
{
  CBlock block(channels);
  std::vector<float> copy(static_cast<size_t>(channels * kFrames));
  for (auto _ : state)
  {
    for (int channel = 0; channel < channels; ++channel)
      std::memcpy(copy.data() + channel * kFrames, block.inputs.GetItem(channel).GetReadData(), sizeof(float) * kFrames);
    benchmark::DoNotOptimize(copy.data());
  }
  SetCounters(state, channels);
}

std::vector<float> MakeImpulse(int length)
{
  std::mt19937 generator(3);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> ir(static_cast<size_t>(length));
  for (int k = 0; k < length; ++k)
    ir[static_cast<size_t>(k)] = noise(generator) * static_cast<float>(std::exp(-4.0 * k / length));
  return ir;
}

// The stereo convolver effect with the impulse swapped in, in blocks of
// frames.
struct CLoadedConvolver
{
  CLoadedConvolver(int length, int frames, int channels = 2) : convolver(channels), block(channels, frames)
  {
    Initialize(convolver, channels, frames);
    const std::vector<float> ir = MakeImpulse(length);
    auto* data = new CAudioData();
    (void)data->AllocatePlanar(channels, static_cast<uint64_t>(length));
    data->SetSampleRate(kRate);
    for (int channel = 0; channel < channels; ++channel)
      std::copy(ir.begin(), ir.end(), data->GetChannels()[channel].GetWriteData());
    auto* item = new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(
        new CAudioDataPropertyValue(data, false));
    CFilterProperties properties;
    properties.InitFromFilter(convolver);
    properties.ClearAllDirty();
    properties.GetInputParamsValues().SetValue(CConvolver::kNormalize, 0.0);
    properties.GetFlags(kInputParamsGroup).GetItem(CConvolver::kNormalize).SetDirty();
    properties.GetInputCustomProperties().SetValue(0, item);
    item->Release();
    properties.GetFlags(kInputCustomPropertiesGroup).GetItem(0).SetDirty();
    convolver.SetProperties(properties);
    // The worker builds the convolvers; blocks swap them in.
    for (int attempt = 0; attempt < 10000 && convolver.GetTailSize() == 0; ++attempt)
    {
      convolver.Process(block.record);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  CConvolver convolver;
  CBlock block;
};

void ConvolverKorva(benchmark::State& state, int length, int frames = kFrames, int channels = 2)
{
  CLoadedConvolver loaded(length, frames, channels);
  for (auto _ : state)
    loaded.convolver.Process(loaded.block.record);
  SetCounters(state, 2, frames);
}

// zita-convolver on the same stereo impulse, one channel to one channel, its
// larger partitions on its own realtime threads, as a host would run it.
void ConvolverZita(benchmark::State& state, int length, int frames, int channels = 2, uint32_t options = 0)
{
  std::vector<float> ir = MakeImpulse(length);
  // Released, not destroyed, when its threads do not end: deleting it would
  // free what they still use.
  auto zita = std::make_unique<Convproc>();
  Korva::Benchmarking::CZitaThreads threads(*zita);
  const int density = 0;
  zita->set_options(options);
  const auto count = static_cast<uint32_t>(channels);
  bool configured = zita->configure(count, count, static_cast<uint32_t>(length), static_cast<uint32_t>(frames),
                                    static_cast<uint32_t>(std::max<int>(frames, Convproc::MINPART)), Convproc::MAXPART,
                                    density) == 0;
  for (uint32_t channel = 0; configured && channel < count; ++channel)
    configured = zita->impdata_create(channel, channel, 1, ir.data(), 0, length) == 0;
  if (!configured)
  {
    state.SkipWithError("zita-convolver refused the configuration");
    return;
  }
  const bool started = threads.Start(60, SCHED_FIFO);
  CBlock block(channels, frames);
  if (started)
    for (auto _ : state)
    {
      for (int channel = 0; channel < channels; ++channel)
        std::memcpy(zita->inpdata(static_cast<uint32_t>(channel)), block.inputs.GetItem(channel).GetReadData(),
                    sizeof(float) * static_cast<size_t>(frames));
      // In step: each block waits for the partitions due in it, so the time is
      // that of output ready to play, as our effect's is.
      (void)zita->process(true);
      for (int channel = 0; channel < channels; ++channel)
        std::memcpy(block.outputs.GetItem(channel).GetWriteData(), zita->outdata(static_cast<uint32_t>(channel)),
                    sizeof(float) * static_cast<size_t>(frames));
    }
  if (!threads.Stop())
  {
    (void)zita.release();
    state.SkipWithError("zita-convolver's threads did not end; it is left running");
    return;
  }
  zita->cleanup();
  if (!started)
  {
    state.SkipWithError("zita-convolver's threads did not start");
    return;
  }
  SetCounters(state, channels, frames);
}

// Paced like an audio device: each block's time on the audio thread, then a
// wait for the rest of its period; the 99th percentile against the period.
void ConvolverWorstBlocks(benchmark::State& state)
{
  constexpr int kLength = 524288;
  constexpr int kBlockFrames = 64;
  constexpr int kBlocks = 12000;
  const double budget = kBlockFrames / kRate;
  CLoadedConvolver loaded(kLength, kBlockFrames);
  std::vector<double> times;
  times.reserve(kBlocks);
  for (auto _ : state)
  {
    times.clear();
    auto next = std::chrono::steady_clock::now();
    for (int block = 0; block < kBlocks; ++block)
    {
      const auto start = std::chrono::steady_clock::now();
      loaded.convolver.Process(loaded.block.record);
      const auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double>(end - start).count());
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(budget));
      std::this_thread::sleep_until(next);
    }
  }
  std::sort(times.begin(), times.end());
  const double p99 = times[static_cast<size_t>(0.99 * static_cast<double>(times.size()))];
  state.counters["p99_ms"] = p99 * 1000.0;
  state.counters["max_ms"] = times.back() * 1000.0;
  state.counters["budget_ms"] = budget * 1000.0;
  state.counters["p99/budget"] = p99 / budget;
}

void ConvolverStd(benchmark::State& state, int length)
{
  const std::vector<float> ir = MakeImpulse(length);
  const std::vector<SConvolverStage> stages = ChooseConvolverStages(kFrames, length);
  CBgFFTConvolver convolvers[2];
  for (CBgFFTConvolver& convolver : convolvers)
    convolver.Init(kFrames, stages, ir.data(), ir.size());
  CBlock block(2);
  for (auto _ : state)
    for (int channel = 0; channel < 2; ++channel)
      convolvers[channel].Process(block.inputs.GetItem(channel).GetReadData(),
                                  block.outputs.GetItem(channel).GetWriteData(), kFrames);
  SetCounters(state, 2);
}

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
  for (int length : {4096, 65536, 524288})
    for (int frames : {64, 256, 1024})
    {
      const std::string prefix = "Zita" + std::to_string(length) + "@" + std::to_string(frames);
      benchmark::RegisterBenchmark((prefix + "/Korva").c_str(), [length, frames](benchmark::State& state) {
        ConvolverKorva(state, length, frames);
      });
      benchmark::RegisterBenchmark((prefix + "/Std").c_str(), [length, frames](benchmark::State& state) {
        ConvolverZita(state, length, frames);
      });
    }
  constexpr uint32_t kTuned = Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE;
  for (int channels : {2, 1})
    for (int length : {65536, 524288})
      for (int frames : {64, 256, 1024})
      {
        const std::string prefix = std::string(channels == 2 ? "ZitaTuned" : "ZitaTunedMono") +
                                   std::to_string(length) + "@" + std::to_string(frames);
        benchmark::RegisterBenchmark((prefix + "/Korva").c_str(), [length, frames, channels](benchmark::State& state) {
          ConvolverKorva(state, length, frames, channels);
        });
        benchmark::RegisterBenchmark((prefix + "/Std").c_str(), [length, frames, channels](benchmark::State& state) {
          ConvolverZita(state, length, frames, channels, kTuned);
        });
      }
  benchmark::RegisterBenchmark("Convolver524288@64/WorstBlocks", ConvolverWorstBlocks)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
  Register();
  Korva::Benchmarking::CPairReporter reporter(
      "Analyzer: our hand-over to the worker over a plain copy of the block; Convolver: our effect over two "
      "convolvers alone (aim: within 1.2); Zita, ZitaTuned: our effect over zita-convolver, plain and tuned (aim: at most 1)");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}
