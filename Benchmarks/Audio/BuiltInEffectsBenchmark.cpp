// The built-in effects at 48 kHz in blocks of 256 frames, on 2 and 8
// channels, with and without a parameter ramp in every block, as the
// catalogue makes them for the cells (recovering from input that is not
// finite): the "s/sample/ch" counter (shown with an SI prefix, e.g. "14n") is the cost per sample and channel.
//
// Pairs for the ratio table:
// - <Effect>/<N>ch[/ramp]/Korva is the effect, <Effect>/<N>ch[/ramp]/Std its
//   peer: the same DSP written directly as plain loops on the same buffers,
//   with the same parameter ramp sample by sample where the row ramps (the
//   biquads and cascades redesigned each sample by the same design
//   formulas, delays as a plain ring buffer, the gains and matrices as
//   plain products). The bit crusher's peer quantises and runs the same
//   number of half-band filters per sample (the library's, called
//   directly) in place of the effect's exact decimation scheme; the wave
//   shaper's is the library's oversampler and the effect's own transfer
//   curve called directly; the frequency shifter's (a Weaver shifter with
//   its own oversampling and 12th-order high-passes, too large to copy) is
//   the floor of reading, scaling and writing every sample once.
// - Biquad<N>ch/Korva is the low-pass effect, Biquad<N>ch/Std a plain loop
//   doing the same arithmetic (one double-precision section per channel with
//   the same flush of tiny state values and float outputs) on the same
//   buffers; aim: within 1.3x.
// - Tail<Effect>/Korva is the effect on the silence after a loud signal,
//   Tail<Effect>/Std the same effect on the loud signal; a ratio near 1
//   shows the recursion never runs on denormals (aim: at most 1.2).

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"
#include "Korva/Audio/DSP/Algorithm/CHalfBandFilter.h"
#include "Korva/Audio/DSP/Algorithm/COversampler.h"

#include <numbers>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchmarkMain.h"

namespace {

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;
using ParamValues = std::vector<std::pair<int, double>>;

struct EffectCase
{
  const char* name;
  std::function<IFilter*(int channels)> make;
  ParamValues start;
  ParamValues end;
  bool stereoOnly = false;
};

void Apply(IFilter& filter, CFilterProperties& properties, const ParamValues& values)
{
  properties.InitFromFilter(filter);
  for (const auto& [index, value] : values)
    properties.GetInputParamsValues().SetValue(index, value);
}

// A prepared effect with its streams and a ramp record, built outside the
// timed loop.
struct CBench
{
  CBench(const EffectCase& effect, int channels) : filter(effect.make(channels))
  {
    // As the catalogue makes them for the cells: silencing what is not
    // finite is part of every block's cost.
    if (auto* core = dynamic_cast<CBaseCoreDSPFilter*>(filter.get()))
      core->SetRecoversFromNonFiniteOutput(true);
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kFrames;
    init.variationReserve = 2;
    filter->Initialize(init, kRate);
    CFilterProperties properties;
    Apply(*filter, properties, effect.start);
    properties.SetAllDirty();
    filter->SetProperties(properties);
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(channels);
      for (int channel = 0; channel < channels; ++channel)
        streams->GetItem(channel).SetSize(kFrames);
    }
    for (int channel = 0; channel < channels; ++channel)
      for (int index = 0; index < kFrames; ++index)
        inputs.GetItem(channel).GetWriteData()[index] = uniform(engine);
    variations.PrepareForFilter(*filter, 2);
    Apply(*filter, variations.GetStart(), effect.start);
    Apply(*filter, variations.GetEnd(), effect.start);
    for (const auto& [index, value] : effect.end)
      variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetStart().ClearAllDirty();
    variations.GetEnd().ClearAllDirty();
    for (const auto& [index, value] : effect.end)
      variations.GetEnd().GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
    (void)variations.ComputeVariations(kFrames, nullptr, nullptr);
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kFrames;
  }

  std::unique_ptr<IFilter> filter;
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  CFilterPropertiesVariations variations;
  FilterProcessRecord record;
};

void SetCounters(benchmark::State& state, int channels)
{
  state.counters["s/sample/ch"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * channels,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunEffect(benchmark::State& state, const EffectCase& effect, int channels, bool ramp)
{
  CBench bench(effect, channels);
  for (auto _ : state)
  {
    // The ramp runs there and back, so parameters stay in range.
    bench.record.variations = ramp ? &bench.variations : nullptr;
    bench.filter->Process(bench.record);
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

// The silence after a loud block: every 512 blocks the effect is excited
// again, outside the timing, so the tail keeps passing through the range
// where values would be denormal.
void RunTail(benchmark::State& state, const EffectCase& effect, bool silent)
{
  const int channels = 2;
  CBench bench(effect, channels);
  CDynamicAudioStreams silence;
  silence.SetSize(channels);
  for (int channel = 0; channel < channels; ++channel)
  {
    silence.GetItem(channel).SetSize(kFrames);
    std::fill(silence.GetItem(channel).GetWriteData(), silence.GetItem(channel).GetWriteData() + kFrames, 0.0f);
  }
  FilterProcessRecord quiet = bench.record;
  quiet.inputs = &silence;
  int64_t blocks = 0;
  for (auto _ : state)
  {
    if (silent && (blocks++ % 512) == 0)
    {
      state.PauseTiming();
      for (int repeat = 0; repeat < 8; ++repeat)
        bench.filter->Process(bench.record);
      state.ResumeTiming();
    }
    bench.filter->Process(silent ? quiet : bench.record);
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

const std::vector<EffectCase>& EffectCases()
{
  static const std::vector<EffectCase> cases = {
      {"LowPass", [](int n) { return new CResonantLowPassFilter({n}); }, {{0, 800.0}, {1, 12.0}}, {{0, 4000.0}}},
      {"Peak", [](int n) { return new CPeakFilter({n}); }, {{0, 1000.0}, {1, 0.2}, {2, 12.0}}, {{2, -12.0}}},
      {"MultiMode", [](int n) { return new CSimpleMultiModeFilter({n}); }, {{2, 90.0}}, {{1, 5000.0}}},
      {"Butterworth8", [](int n) { return new CButterworthLowPassFilter({n, 8}); }, {{0, 300.0}, {1, 8.0}},
       {{0, 3000.0}, {1, 7.0}}},
      {"AllPass100", [](int n) { return new CButterworthAllPassFilter({n, 100}); }, {{0, 700.0}, {1, 40.0}},
       {{0, 900.0}}},
      {"Level", [](int n) { return new CLevel(n); }, {{0, 70.0}}, {{0, 20.0}}},
      {"Comb", [](int n) { return new CCombFilter({n}); }, {{0, 300.0}, {1, 70.0}}, {{0, 900.0}}},
      {"Pan", [](int) { return new CSimplePan(); }, {{0, 40.0}}, {{0, -60.0}}, true},
      {"StereoStrip", [](int) { return new CSimpleStereoStrip(); }, {{0, 20.0}, {1, 150.0}}, {{3, 40.0}}, true},
      {"BitCrusher", [](int n) { return new CSimpleBitCrusher(n); }, {{0, 8.0}, {1, 2.0}, {2, 6.0}}, {{0, 12.0}}},
      {"WaveShaper", [](int n) { return new CSimpleWaveShaper(n); }, {{3, 4.0}}, {{3, 8.0}}},
      {"FreqShifter", [](int n) { return new CSimpleFrequencyShifter(n); }, {{1, 150.0}, {2, 50.0}},
       {{1, -150.0}}},
  };
  return cases;
}

// The same arithmetic as the biquad effect without the framework: one
// section per channel over the streams, double state, tiny values flushed.
void BiquadReference(benchmark::State& state, int channels)
{
  CBench bench(EffectCases()[0], channels);
  const auto& c = dynamic_cast<CBiquadFilter&>(*bench.filter).GetCoefficients();
  struct State
  {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  std::vector<State> states(channels);
  for (auto _ : state)
  {
    for (int channel = 0; channel < channels; ++channel)
    {
      const float* in = bench.inputs.GetItem(channel).GetReadData();
      float* out = bench.outputs.GetItem(channel).GetWriteData();
      State s = states[channel];
      for (int index = 0; index < kFrames; ++index)
      {
        const double x = in[index];
        double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2;
        y = std::fabs(y) < 0x1p-1021 ? 0.0 : y;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        // Floats with a zero exponent field are written as 0, as the effect does.
        const float sample = static_cast<float>(y);
        out[index] = std::fabs(sample) < 1.17549435e-38f ? 0.0f : sample;
      }
      states[channel] = s;
    }
    benchmark::ClobberMemory();
  }
  SetCounters(state, channels);
}

// What a peer works from: the same noise as the effect's, the parameter
// values at the start and the end of the ramp (the effect's defaults under
// the case's values), and the value at each sample as the framework ramps
// it.
struct CPeerRig
{
  CPeerRig(const EffectCase& effect, int channels, bool ramp) : bench(effect, channels), channels(channels), ramp(ramp)
  {
    const auto& infos = bench.filter->GetInputParamsInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
      start.push_back(infos.GetAt(index)->GetDefault());
    for (const auto& [index, value] : effect.start)
      start[static_cast<size_t>(index)] = value;
    end = start;
    if (ramp)
      for (const auto& [index, value] : effect.end)
        end[static_cast<size_t>(index)] = value;
    values = start;
  }

  // The values after sample index of the block.
  const double* ValuesAt(int index)
  {
    const double t = static_cast<double>(index + 1) / kFrames;
    for (size_t k = 0; k < values.size(); ++k)
      values[k] = start[k] + (end[k] - start[k]) * t;
    return values.data();
  }
  const float* In(int channel) { return bench.inputs.GetItem(channel).GetReadData(); }
  float* Out(int channel) { return bench.outputs.GetItem(channel).GetWriteData(); }

  CBench bench;
  int channels;
  bool ramp;
  std::vector<double> start, end, values;
};

float FloatOrZero(double value)
{
  const float sample = static_cast<float>(value);
  return std::fabs(sample) < 1.17549435e-38f ? 0.0f : sample;
}

double FlushTiny(double value)
{
  return std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

struct CSection
{
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

struct CHistory
{
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

double RunSection(const CSection& c, CHistory& s, double x)
{
  const double y = FlushTiny(c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
  s = {x, s.x1, y, s.y1};
  return y;
}

CSection Normalised(double a0, double b0, double b1, double b2, double a1, double a2)
{
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

double W0(double frequency)
{
  return std::min(2.0 * std::numbers::pi * frequency / kRate, std::numbers::pi * 0.999);
}

// The one-section designs of the biquad rows: the section and the gain after
// it from the parameter values.
using BiquadDesign = std::function<CSection(const double* values, double& gain)>;

CSection LowPassSection(double w0, double alpha)
{
  const double k = std::cos(w0);
  return Normalised(1 + alpha, (1 - k) / 2, 1 - k, (1 - k) / 2, 2 * k, alpha - 1);
}

const BiquadDesign kLowPassDesign = [](const double* v, double& gain) {
  gain = 1.0;
  const double w0 = W0(v[0]);
  return LowPassSection(w0, std::sin(w0) / (2.0 * std::pow(10.0, v[1] / 20.0)));
};

const BiquadDesign kPeakDesign = [](const double* v, double& gain) {
  gain = 1.0;
  const double w0 = W0(v[0]);
  const double alpha = std::sin(w0) * v[1] * 0.5;
  const double a = std::pow(10.0, v[2] * 0.5 / 20.0);
  const double k = std::cos(w0);
  return Normalised(1 + alpha / a, 1 + alpha * a, -2 * k, 1 - alpha * a, 2 * k, alpha / a - 1);
};

// The multi-mode rows run the band-pass (type 2) with its resonance.
const BiquadDesign kMultiModeDesign = [](const double* v, double& gain) {
  const double r = v[2] * 0.01;
  const double shape = 2.0 - 1.96 * std::sqrt(std::max(r, 0.0));
  gain = std::pow(10.0, r / 2.0);
  const double w0 = W0(v[1]);
  const double alpha = std::sin(w0) * shape;
  const double k = std::cos(w0);
  return Normalised(1 + alpha, alpha, 0, -alpha, 2 * k, alpha - 1);
};

void BiquadPeer(benchmark::State& state, CPeerRig& rig, const BiquadDesign& design)
{
  std::vector<CHistory> histories(static_cast<size_t>(rig.channels));
  double gain = 1.0;
  for (auto _ : state)
  {
    if (!rig.ramp)
    {
      const CSection c = design(rig.start.data(), gain);
      for (int channel = 0; channel < rig.channels; ++channel)
      {
        const float* in = rig.In(channel);
        float* out = rig.Out(channel);
        CHistory& s = histories[static_cast<size_t>(channel)];
        for (int index = 0; index < kFrames; ++index)
          out[index] = FloatOrZero(RunSection(c, s, in[index]) * gain);
      }
    }
    else
      for (int index = 0; index < kFrames; ++index)
      {
        const CSection c = design(rig.ValuesAt(index), gain);
        for (int channel = 0; channel < rig.channels; ++channel)
          rig.Out(channel)[index] =
              FloatOrZero(RunSection(c, histories[static_cast<size_t>(channel)], rig.In(channel)[index]) * gain);
      }
    benchmark::ClobberMemory();
  }
}

// The Butterworth cascades: order / 2 sections and a first-order stage for
// an odd order, a fractional order fading the last stage as the effect's
// design does.
struct CCascade
{
  std::vector<CSection> sections;
  double lastWeight = 0.0;
  double oddWeight = 0.0;
  double oddB0 = 0.0, oddB1 = 0.0, oddA1 = 0.0;
};

void DesignCascade(double frequency, double order, bool allPass, CCascade& cascade)
{
  const double omega = W0(frequency);
  const int whole = static_cast<int>(std::ceil(order));
  const bool odd = (whole % 2) != 0;
  cascade.sections.resize(static_cast<size_t>(whole / 2));
  const double oddMix = odd ? order - whole + 1 : whole - order;
  const double lastMix = odd ? 0.0 : 1.0 - oddMix;
  cascade.lastWeight = lastMix == 0.0 ? 0.0 : 1.0 - lastMix;
  cascade.oddWeight = oddMix;
  const double s = std::sin(omega);
  const double k = std::cos(omega);
  for (size_t index = 0; index < cascade.sections.size(); ++index)
  {
    const double alpha = std::sin((static_cast<double>(index) + 0.5) * std::numbers::pi / order) * s;
    const double a0 = 1.0 + alpha;
    CSection& c = cascade.sections[index];
    c.a1 = 2.0 * k / a0;
    c.a2 = (alpha - 1.0) / a0;
    c.b0 = allPass ? (1.0 - alpha) / a0 : (1.0 - k) / (2.0 * a0);
    c.b1 = allPass ? -2.0 * k / a0 : (1.0 - k) / a0;
    c.b2 = allPass ? 1.0 : c.b0;
  }
  const double d = 1.0 + s + k;
  const double g = (s - 1.0 - k) / d;
  cascade.oddB0 = allPass ? g : s / d;
  cascade.oddB1 = allPass ? 1.0 : s / d;
  cascade.oddA1 = allPass ? -g : (1.0 + k - s) / d;
}

struct CCascadeHistory
{
  std::vector<CHistory> sections;
  double oddX1 = 0.0, oddY1 = 0.0;
};

double RunCascade(const CCascade& cascade, CCascadeHistory& history, double x)
{
  const size_t n = cascade.sections.size();
  const bool blend = cascade.lastWeight != 0.0 && n > 0;
  for (size_t i = 0; i < (blend ? n - 1 : n); ++i)
    x = RunSection(cascade.sections[i], history.sections[i], x);
  if (blend)
    x = cascade.lastWeight * x + RunSection(cascade.sections[n - 1], history.sections[n - 1], (1.0 - cascade.lastWeight) * x);
  if (cascade.oddWeight != 0.0)
  {
    const double v = cascade.oddWeight * x;
    const double y = FlushTiny(cascade.oddB0 * v + cascade.oddB1 * history.oddX1 + cascade.oddA1 * history.oddY1);
    history.oddX1 = v;
    history.oddY1 = y;
    x = (1.0 - cascade.oddWeight) * x + y;
  }
  return x;
}

void CascadePeer(benchmark::State& state, CPeerRig& rig, bool allPass)
{
  CCascade cascade;
  cascade.sections.reserve(64);
  std::vector<CCascadeHistory> histories(static_cast<size_t>(rig.channels));
  for (CCascadeHistory& history : histories)
    history.sections.resize(64);
  for (auto _ : state)
  {
    if (!rig.ramp)
    {
      DesignCascade(rig.start[0], rig.start[1], allPass, cascade);
      for (int channel = 0; channel < rig.channels; ++channel)
      {
        const float* in = rig.In(channel);
        float* out = rig.Out(channel);
        for (int index = 0; index < kFrames; ++index)
          out[index] = FloatOrZero(RunCascade(cascade, histories[static_cast<size_t>(channel)], in[index]));
      }
    }
    else
      for (int index = 0; index < kFrames; ++index)
      {
        const double* v = rig.ValuesAt(index);
        DesignCascade(v[0], v[1], allPass, cascade);
        for (int channel = 0; channel < rig.channels; ++channel)
          rig.Out(channel)[index] =
              FloatOrZero(RunCascade(cascade, histories[static_cast<size_t>(channel)], rig.In(channel)[index]));
      }
    benchmark::ClobberMemory();
  }
}

// Per sample: the values when ramping, then every channel through op.
template <class Update, class Op>
void PerSamplePeer(benchmark::State& state, CPeerRig& rig, Update&& update, Op&& op)
{
  std::vector<double> frame(static_cast<size_t>(rig.channels));
  update(rig.start.data());
  for (auto _ : state)
  {
    for (int index = 0; index < kFrames; ++index)
    {
      if (rig.ramp)
        update(rig.ValuesAt(index));
      for (int channel = 0; channel < rig.channels; ++channel)
        frame[static_cast<size_t>(channel)] = rig.In(channel)[index];
      op(frame.data());
      for (int channel = 0; channel < rig.channels; ++channel)
        rig.Out(channel)[index] = FloatOrZero(frame[static_cast<size_t>(channel)]);
    }
    benchmark::ClobberMemory();
  }
}

void LevelPeer(benchmark::State& state, CPeerRig& rig)
{
  double gain = 1.0;
  PerSamplePeer(
      state, rig, [&](const double* v) { gain = v[0] * 0.01 * v[0] * 0.01; },
      [&](double* frame) {
        for (int channel = 0; channel < rig.channels; ++channel)
          frame[channel] *= gain;
      });
}

// A feed-forward comb on a ring buffer per channel, the delay gliding to its
// target and read with linear interpolation.
void CombPeer(benchmark::State& state, CPeerRig& rig)
{
  const int longest = static_cast<int>(0.05 * kRate + 0.5) + 1;
  int size = 1;
  while (size < longest)
    size *= 2;
  const int mask = size - 1;
  std::vector<std::vector<double>> lines(static_cast<size_t>(rig.channels), std::vector<double>(size, 0.0));
  int position = 0;
  double target = kRate / rig.start[0];
  double delay = target;
  double wet = 0.0;
  const double glide = 1.0 - std::exp(-2.302585 / (0.04 * kRate));
  PerSamplePeer(
      state, rig,
      [&](const double* v) {
        target = kRate / v[0];
        wet = v[1] * 0.01;
      },
      [&](double* frame) {
        delay = FlushTiny(delay + (target - delay) * glide);
        const int whole = static_cast<int>(delay);
        const double fraction = delay - whole;
        position = (position + 1) & mask;
        for (int channel = 0; channel < rig.channels; ++channel)
        {
          double* line = lines[static_cast<size_t>(channel)].data();
          const double x = frame[channel];
          line[position] = x;
          const double a = line[(position - whole) & mask];
          const double b = line[(position - whole - 1) & mask];
          frame[channel] = (a + (b - a) * fraction) * wet + x;
        }
      });
}

void PanPeer(benchmark::State& state, CPeerRig& rig)
{
  double left = 1.0, right = 1.0;
  PerSamplePeer(
      state, rig,
      [&](const double* v) {
        const double pan = v[0] * 0.01;
        left = static_cast<float>((1.0 - pan) / (1.0 + std::fabs(pan)));
        right = static_cast<float>((1.0 + pan) / (1.0 + std::fabs(pan)));
      },
      [&](double* frame) {
        frame[0] = static_cast<float>(frame[0]) * static_cast<float>(left);
        frame[1] = static_cast<float>(frame[1]) * static_cast<float>(right);
      });
}

void StereoStripPeer(benchmark::State& state, CPeerRig& rig)
{
  double crosstalk = 0.0, width = 0.0, left = 1.0, right = 1.0;
  PerSamplePeer(
      state, rig,
      [&](const double* v) {
        crosstalk = v[0] * 0.01;
        width = v[1] * 0.01 - 1.0;
        const double level = v[2] * 0.01;
        const double pan = v[3] * 0.01;
        const double e = level * level / ((std::fabs(width) + 1.0) * (std::fabs(pan) + 1.0));
        left = (1.0 - pan) * e;
        right = (1.0 + pan) * e;
      },
      [&](double* frame) {
        const double a = frame[1] + crosstalk * (frame[0] - frame[1]);
        const double b = frame[0] + crosstalk * (frame[1] - frame[0]);
        frame[0] = FlushTiny((b - width * a) * left);
        frame[1] = FlushTiny((a - width * b) * right);
      });
}

// Quantised, then per stage a decimating and an interpolating half-band
// filter every sample.
void BitCrusherPeer(benchmark::State& state, CPeerRig& rig)
{
  double steps = 0.0;
  const int stages = static_cast<int>(rig.start[1] + 0.5);
  const int order = static_cast<int>(rig.start[2] + 0.5);
  std::vector<Algorithm::CHalfBandFilter> filters;
  for (int k = 0; k < 2 * stages; ++k)
    filters.emplace_back(rig.channels, std::max(order / 2, 1));
  PerSamplePeer(
      state, rig,
      [&](const double* v) {
        const int bits = static_cast<int>(std::clamp(v[0] + 0.5, 1.0, 32.0));
        steps = bits >= 32 ? 0.0 : std::ldexp(1.0, bits - 1);
      },
      [&](double* frame) {
        for (int channel = 0; channel < rig.channels; ++channel)
        {
          double x = CSimpleBitCrusher::Quantize(frame[channel], steps);
          for (Algorithm::CHalfBandFilter& filter : filters)
            filter.ProcessSample(channel, x);
          frame[channel] = FlushTiny(x);
        }
      });
}

void WaveShaperPeer(benchmark::State& state, CPeerRig& rig)
{
  const auto& effect = dynamic_cast<const CSimpleWaveShaper&>(*rig.bench.filter);
  CSimpleWaveShaper::CTransferFunction transfer = effect.GetTransferFunction();
  const int stages = effect.GetOversamplingStages();
  Algorithm::COversampler oversampler(rig.channels, 2);
  oversampler.SetStages(stages, 3, true);
  auto shape = [&](double* values, int count) {
    for (int channel = 0; channel < count; ++channel)
      values[channel] = transfer.Evaluate(values[channel]);
  };
  PerSamplePeer(
      state, rig, [&](const double* v) { transfer.Rebuild(v); },
      [&](double* frame) { oversampler.ProcessFrame(frame, rig.channels, stages, shape); });
}

// The floor: every sample read, scaled and written once.
void FloorPeer(benchmark::State& state, CPeerRig& rig)
{
  const float gain = 0.5f;
  for (auto _ : state)
  {
    for (int channel = 0; channel < rig.channels; ++channel)
    {
      const float* in = rig.In(channel);
      float* out = rig.Out(channel);
      for (int index = 0; index < kFrames; ++index)
        out[index] = in[index] * gain;
    }
    benchmark::ClobberMemory();
  }
}

void RunPeer(benchmark::State& state, const EffectCase& effect, int channels, bool ramp)
{
  CPeerRig rig(effect, channels, ramp);
  const std::string name = effect.name;
  if (name == "LowPass")
    BiquadPeer(state, rig, kLowPassDesign);
  else if (name == "Peak")
    BiquadPeer(state, rig, kPeakDesign);
  else if (name == "MultiMode")
    BiquadPeer(state, rig, kMultiModeDesign);
  else if (name == "Butterworth8")
    CascadePeer(state, rig, false);
  else if (name == "AllPass100")
    CascadePeer(state, rig, true);
  else if (name == "Level")
    LevelPeer(state, rig);
  else if (name == "Comb")
    CombPeer(state, rig);
  else if (name == "Pan")
    PanPeer(state, rig);
  else if (name == "StereoStrip")
    StereoStripPeer(state, rig);
  else if (name == "BitCrusher")
    BitCrusherPeer(state, rig);
  else if (name == "WaveShaper")
    WaveShaperPeer(state, rig);
  else
    FloorPeer(state, rig);
  SetCounters(state, channels);
}

void Register()
{
  for (const EffectCase& effect : EffectCases())
    for (int channels : {2, 8})
    {
      if (effect.stereoOnly && channels != 2)
        continue;
      for (bool ramp : {false, true})
      {
        const std::string name = std::string(effect.name) + "/" + std::to_string(channels) + "ch" + (ramp ? "/ramp" : "");
        benchmark::RegisterBenchmark((name + "/Korva").c_str(), [&effect, channels, ramp](benchmark::State& state) {
          RunEffect(state, effect, channels, ramp);
        });
        benchmark::RegisterBenchmark((name + "/Std").c_str(), [&effect, channels, ramp](benchmark::State& state) {
          RunPeer(state, effect, channels, ramp);
        });
      }
    }
  for (int channels : {2, 8})
  {
    const std::string prefix = "Biquad" + std::to_string(channels) + "ch";
    benchmark::RegisterBenchmark((prefix + "/Korva").c_str(), [channels](benchmark::State& state) {
      RunEffect(state, EffectCases()[0], channels, false);
    });
    benchmark::RegisterBenchmark((prefix + "/Std").c_str(),
                                 [channels](benchmark::State& state) { BiquadReference(state, channels); });
  }
  for (const EffectCase& effect : EffectCases())
  {
    const std::string name = effect.name;
    if (name == "Level" || name == "Pan" || name == "StereoStrip")
      continue;
    benchmark::RegisterBenchmark(("Tail" + name + "/Korva").c_str(),
                                 [&effect](benchmark::State& state) { RunTail(state, effect, true); });
    benchmark::RegisterBenchmark(("Tail" + name + "/Std").c_str(),
                                 [&effect](benchmark::State& state) { RunTail(state, effect, false); });
  }
}

} // namespace

int main(int argc, char** argv)
{
  Register();
  Korva::Benchmarking::CPairReporter reporter(
      "<Effect>: our effect over its DSP written directly as plain loops; Biquad: our effect over a plain loop of "
      "the same arithmetic (aim: within 1.3); Tail: silence after a loud signal over the loud signal (aim: at most "
      "1.2)");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}
