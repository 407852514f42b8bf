// The second group of built-in effects, one block of 256 frames at 48 kHz at
// 2 and 8 channels, with steady parameters ("flat") and with a parameter
// ramping across every block ("ramp"). "<case>/Korva" is the effect; its
// peer "<case>/Std" is the floor of any per-sample effect on the same
// channels: reading, scaling and writing every sample once. The counter
// "ns/sample/ch" is the effect's time per sample and channel.
//
// "Reverb/lines:N" runs the reverb at 4, 8, 16 and 32 lines. "ReverbTail"
// pairs the reverb's decaying tail (silent input after a burst, the range
// where unflushed state would turn denormal) as Korva with the same reverb
// on loud noise as Std: the ratio is the tail's cost over the loud signal's
// (the target is at most 1.2).

#include "RatioReporter.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilterIIR.h"
#include "Korva/Audio/DSP/Filters/Delays/CEcho.h"
#include "Korva/Audio/DSP/Filters/Delays/CMultiTapDelay.h"
#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"
#include "Korva/Audio/DSP/Filters/Pitch/CPitchBender.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleCompressor.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDucker.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleFDNReverb.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleFlanger.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleGate.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleHarmonizer.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimplePhaser.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimplePitchShifter.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleTremolo.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

// Times each effect from a table through a rig that owns the filter, its parameters and its
// buffers, and registers every measurement as a pair of benchmarks whose names differ only in the
// last part. Control runs from main through RegisterAll, which binds table entries into callbacks,
// to RunEffect, RunReverb or RunFloor when the benchmark library calls them. Each call builds its
// own rig or buffers, sets parameters, processes untimed blocks where the effect needs them and
// only then enters the timed loop. The callbacks share nothing but the effect table, which they
// only read.
constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

// One row of the table: how to build an effect and how to drive it. Indexes are positions among
// the filter's input parameters, so they must follow the parameter order of the class that make
// creates.
struct EffectCase
{
  const char* name;
  // Returns a new filter that the caller owns; CEffectRig puts it straight into a unique_ptr.
  std::function<IFilter*(int channels)> make;
  // Index and value pairs, applied in this order by one Set call each. Parameters not listed keep
  // what Initialize gave them.
  std::vector<std::pair<int, double>> settings;
  // The parameter that ramps in the "ramp" cases, from and to.
  int rampIndex;
  // Ramp sets this value before building the ramp, so it overrides any entry for the same index in
  // settings. Tremolo ramps index 1, which its settings do not list, so its flat case runs on the
  // initial value rather than on 3.0.
  double rampFrom;
  double rampTo;
};

// The registered callbacks hold references to elements of this vector, so it must outlive the
// benchmark run and never change size.
const std::vector<EffectCase>& Effects()
{
  // Built once, on the first call. QuorlWah and LFOWah create the same class and differ only in
  // settings and ramp.
  static const std::vector<EffectCase> effects = {
      {"Compressor", [](int n) { return new CSimpleCompressor(DynamicsConfig{n}); }, {{0, -30.0}, {1, 0.3}}, 0, -30.0,
       -20.0},
      {"Gate", [](int n) { return new CSimpleGate(DynamicsConfig{n}); }, {{0, -20.0}, {1, 4.0}}, 0, -20.0, -30.0},
      {"Ducker", [](int n) { return new CSimpleDucker(DynamicsConfig{n}); }, {{0, -30.0}, {1, 150.0}}, 1, 150.0,
       100.0},
      {"Tremolo", [](int n) { return new CSimpleTremolo(CSimpleTremolo::Config{n}); }, {{0, 80.0}, {3, 50.0}}, 1, 3.0,
       4.0},
      {"Phaser", [](int n) { return new CSimplePhaser(CSimplePhaser::Config{n}); }, {{0, 50.0}, {5, 60.0}}, 0, 50.0,
       60.0},
      {"Flanger", [](int n) { return new CSimpleFlanger(CSimpleFlanger::Config{n}); }, {{1, 80.0}, {5, 60.0}}, 0, 3.0,
       4.0},
      {"Echo", [](int n) { return new CEcho(CEcho::Create{n, 8000.0}); }, {{0, 300.0}, {2, 60.0}}, 2, 60.0, 70.0},
      {"CombFilterIIR", [](int n) { return new CCombFilterIIR(CCombFilterIIR::Config{n}); }, {{0, 300.0}, {1, 70.0}},
       0, 300.0, 400.0},
      {"MultiTapDelay", [](int n) { return new CMultiTapDelay(CMultiTapDelay::Create{n, 8, 1000.0}); },
       {{0, 8.0}, {1, 100.0}, {3, 40.0}}, 3, 40.0, 20.0},
      {"Reverb", [](int n) { return new CSimpleFDNReverb(n); }, {{2, 2.0}, {3, 50.0}, {5, 8000.0}}, 6, 100.0, 80.0},
      {"Chorus", [](int n) { return new CSimpleChorus(CSimpleChorus::Config{n}); }, {{1, 70.0}, {5, 50.0}}, 0, 15.0,
       18.0},
      {"QuorlWah", [](int n) { return new CQuorlWah(n); }, {{3, 1.0}, {4, 80.0}, {10, 12.0}, {14, 12.0}}, 2, 20.0,
       60.0},
      {"LFOWah", [](int n) { return new CQuorlWah(n); }, {{3, 1.0}, {4, 80.0}, {10, 12.0}, {16, 1.0}, {19, 30.0}}, 8,
       400.0, 600.0},
      {"SweepFilter", [](int n) { return new CSimpleAutoFilter(CSimpleAutoFilter::Config{n}); },
       {{2, 70.0}, {3, 80.0}, {4, 2.0}}, 1, 1000.0, 2000.0},
      {"Rotator", [](int n) { return new CRotator(CRotator::Config{n}); }, {{1, 150.0}, {14, 50.0}}, 3, 0.0, 1.0},
      {"PitchShifter", [](int n) { return new CSimplePitchShifter(n); }, {{0, 7.0}, {2, 50.0}}, 0, 7.0, 5.0},
      {"PitchBender", [](int n) { return new CPitchBender(n); }, {{0, 50.0}, {2, 12.0}}, 0, 50.0, 60.0},
      {"Harmonizer", [](int n) { return new CSimpleHarmonizer(n); }, {{4, 2.0}, {7, 1.0}, {8, -3.0}}, 5, 50.0, 60.0},
      {"HarmonizerMC", [](int n) { return new CSimpleHarmonizerMultiMono(n); }, {{4, 2.0}, {7, 1.0}, {8, -3.0}}, 5,
       50.0, 60.0},
  };
  return effects;
}

// One effect with its streams, parameters and (optionally) a ramp that runs
// across every block.
class CEffectRig
{
public:
  // Takes ownership of the filter. Initialize comes before InitFromFilter, so the property set is
  // read from a filter that is already set up, and the flags are cleared so that a later Set
  // reports only its own parameter.
  CEffectRig(IFilter* filter, int channels) : m_filter(filter)
  {
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kFrames;
    init.variationReserve = 2;
    m_filter->Initialize(init, kRate);
    m_properties.InitFromFilter(*m_filter);
    m_properties.ClearAllDirty();
    m_inputs.SetSize(channels);
    m_outputs.SetSize(channels);
    // The fixed seed gives every rig with the same channel count identical input. The one block is
    // fed again on each Process call, so the signal repeats every 256 samples.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int channel = 0; channel < channels; ++channel)
    {
      m_inputs.GetItem(channel).SetSize(kFrames);
      m_outputs.GetItem(channel).SetSize(kFrames);
      for (int index = 0; index < kFrames; ++index)
        m_inputs.GetItem(channel).GetWriteData()[index] = noise(random);
    }
    // The record points at members of this object, so a rig must stay where it was constructed;
    // the run functions keep it as a local.
    m_record.inputs = &m_inputs;
    m_record.outputs = &m_outputs;
    m_record.samplesCount = kFrames;
  }

  // Changes one parameter: the value is stored, flagged dirty and handed over with the whole
  // property set. Clearing the flags afterwards keeps the next call from reporting this parameter
  // again.
  void Set(int index, double value)
  {
    m_properties.GetInputParamsValues().SetValue(index, value);
    m_properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
    m_filter->SetProperties(m_properties);
    m_properties.ClearAllDirty();
  }

  // Builds a start and an end property set that differ in one parameter. For the Compressor, index
  // 0 is -30 at the start and -20 at the end of the 256 frames.
  void Ramp(int index, double from, double to)
  {
    // Must come before the copies below, since both the start and the end set are taken from
    // m_properties.
    Set(index, from);
    m_variations.PrepareForFilter(*m_filter, 2);
    m_variations.GetStart().CopyFrom(m_properties);
    m_variations.GetEnd().CopyFrom(m_properties);
    m_variations.GetStart().ClearAllDirty();
    m_variations.GetEnd().ClearAllDirty();
    m_variations.GetEnd().GetInputParamsValues().SetValue(index, to);
    m_variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
    // The span equals the block length, so the ramp covers exactly one Process call.
    m_variations.ComputeVariations(kFrames, nullptr, nullptr);
    // The record keeps this pointer, so every later block is given the same ramp again, from its
    // start value, without recomputing anything inside the timed loop.
    m_record.variations = &m_variations;
  }

  // Zeroes only the input. The filter keeps its internal state, which is what lets a reverb tail
  // ring on in the following blocks.
  void Silence()
  {
    for (int channel = 0; channel < m_inputs.GetCount(); ++channel)
      std::fill_n(m_inputs.GetItem(channel).GetWriteData(), kFrames, 0.0f);
  }

  void Process() { m_filter->Process(m_record); }
  const float* Output() const { return m_outputs.GetItem(0).GetReadData(); }

private:
  std::unique_ptr<IFilter> m_filter;
  CFilterProperties m_properties;
  CFilterPropertiesVariations m_variations;
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
  FilterProcessRecord m_record;
};

// kIsRate divides the count by the elapsed time and kInvert flips the result into time per sample
// and channel. With 1000 iterations on 2 channels the count is 512000; if they took 1 ms, the
// value is about 1.95e-9 seconds. Call it after the timed loop, when the iteration count is final.
void ReportPerSample(benchmark::State& state, int channels)
{
  state.counters["ns/sample/ch"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * channels,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunEffect(benchmark::State& state, const EffectCase& effect, int channels, bool ramp)
{
  CEffectRig rig(effect.make(channels), channels);
  for (const auto& [index, value] : effect.settings)
    rig.Set(index, value);
  // Follows the settings, because the ramp copies the complete parameter state and would otherwise
  // miss values set later.
  if (ramp)
    rig.Ramp(effect.rampIndex, effect.rampFrom, effect.rampTo);
  // 20 blocks are 5120 frames, about 107 ms of audio, which keeps the first calls after setup out
  // of the measurement.
  for (int warm = 0; warm < 20; ++warm)
    rig.Process();
  for (auto _ : state)
  {
    rig.Process();
    benchmark::DoNotOptimize(rig.Output());
  }
  ReportPerSample(state, channels);
}

// The floor: every sample read, scaled and written once.
void RunFloor(benchmark::State& state, int channels)
{
  std::vector<std::vector<float>> inputs(channels, std::vector<float>(kFrames, 0.25f));
  std::vector<std::vector<float>> outputs(channels, std::vector<float>(kFrames));
  float gain = 0.5f;
  for (auto _ : state)
  {
    for (int channel = 0; channel < channels; ++channel)
      for (int index = 0; index < kFrames; ++index)
        outputs[channel][index] = inputs[channel][index] * gain;
    // The results are never read, so without these two barriers the compiler could drop the stores
    // or the whole loop.
    benchmark::DoNotOptimize(outputs[0].data());
    benchmark::ClobberMemory();
  }
  ReportPerSample(state, channels);
}

// Here density is the parameter's index from 0 to 3, not a line count; RegisterAll derives the
// count for the name.
void RunReverb(benchmark::State& state, int density, bool tail)
{
  CEffectRig rig(new CSimpleFDNReverb(2), 2);
  rig.Set(CSimpleFDNReverb::kDensity, density);
  rig.Set(CSimpleFDNReverb::kLength, 3.0);
  rig.Set(CSimpleFDNReverb::kHiCut, 6000.0);
  // 40 blocks, about 213 ms of noise, fill the reverb; for the tail case this is the burst that
  // then decays.
  for (int warm = 0; warm < 40; ++warm)
    rig.Process();
  if (tail)
  {
    // A minute of silence takes the tail 1200 dB down, far into what would
    // be the denormal range without flushing.
    rig.Silence();
    // 60 * 48000 / 256 is exactly 11250 blocks. They run untimed, but again each time the library
    // calls this function, so tail cases take much longer than their reported time. The input
    // stays silent in the timed loop too.
    for (int block = 0; block < 60 * 48000 / kFrames; ++block)
      rig.Process();
  }
  for (auto _ : state)
  {
    rig.Process();
    benchmark::DoNotOptimize(rig.Output());
  }
  ReportPerSample(state, 2);
}

void RegisterAll()
{
  for (const EffectCase& effect : Effects())
    for (int channels : {2, 8})
      for (bool ramp : {false, true})
      {
        // Gives names such as "Compressor/2ch/flat"; both members of a pair must share this prefix
        // to be matched.
        const std::string name =
            std::string(effect.name) + "/" + std::to_string(channels) + "ch/" + (ramp ? "ramp" : "flat");
        // Captures effect by reference, which is valid because it refers to the static table; the
        // loop variables are captured by value since they are gone when the callback runs.
        benchmark::RegisterBenchmark((name + "/Korva").c_str(), [&effect, channels, ramp](benchmark::State& state) {
          RunEffect(state, effect, channels, ramp);
        })->Unit(benchmark::kNanosecond);
        // The floor has no parameters, so flat and ramp cases measure the same loop; it is
        // registered for both to give each its own peer.
        benchmark::RegisterBenchmark((name + "/Std").c_str(), [channels](benchmark::State& state) {
          RunFloor(state, channels);
        })->Unit(benchmark::kNanosecond);
      }
  for (int density = 0; density < 4; ++density)
  {
    // 4 << density turns 0, 1, 2 and 3 into 4, 8, 16 and 32 lines.
    const std::string lines = std::to_string(4 << density);
    benchmark::RegisterBenchmark(("Reverb/lines:" + lines + "/Korva").c_str(),
                                 [density](benchmark::State& state) { RunReverb(state, density, false); })
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("Reverb/lines:" + lines + "/Std").c_str(),
                                 [](benchmark::State& state) { RunFloor(state, 2); })
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("ReverbTail/lines:" + lines + "/Korva").c_str(),
                                 [density](benchmark::State& state) { RunReverb(state, density, true); })
        ->Unit(benchmark::kNanosecond);
    // The same run as "Reverb/lines:N/Korva", registered again under this name so that the tail is
    // divided by the loud signal instead of the floor.
    benchmark::RegisterBenchmark(("ReverbTail/lines:" + lines + "/Std").c_str(),
                                 [density](benchmark::State& state) { RunReverb(state, density, false); })
        ->Unit(benchmark::kNanosecond);
  }
}

} // namespace

int main(int argc, char** argv)
{
  // Must run before RunWithRatios, because the library only runs benchmarks that are already
  // registered.
  RegisterAll();
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: the effect's time over the floor of reading, scaling and writing the same samples (how many "
      "such passes the effect costs); for ReverbTail, the decaying tail's time over the loud signal's (target at "
      "most 1.2).");
}
