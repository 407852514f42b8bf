/*
 * Shifts the spectrum of each channel by a number of hertz, or ring-modulates it, sample by
 * sample. DoProcess hands each frame to ShiftFrame, which takes a channel through a weighted
 * high-pass, then Core, which doubles the rate when needed and calls Weaver for the modulation,
 * then a second weighted high-pass. UpdateChannels turns raw values into phase steps and filter
 * coefficients, also while parameters ramp; OnInputParamsChanged sets the weights and the phase
 * lock that ShiftFrame glides towards. The phase steps depend on m_phaseStepFactor, which
 * OnInitializeProcessing derives from the sample rate.
 */
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;
// At exactly pi the sine in DesignHighPass would be 0, alpha would vanish and the poles would land
// on the unit circle; the cap keeps them inside.
constexpr double kMaxOmega = std::numbers::pi * 0.999;

const CBaseCoreDSPFilter::CParamInfos& ShifterParams()
{
  // An entry's position is its index into m_values, so reordering the table breaks UpdateChannels
  // and the lock that the constructor puts on item 4.
  static const auto* const table = NewParamTable(
      {new CParamInfo(kInteger, "Mode", "", "", new DataModel::Objects::CEnumToText("Shift;Ring", 0, false), 0.0, 1.0, 0.0),
       new CParamInfo(kReal, "Shift", "Hz", "", NewDisplay("%.2f"), -2000.0, 2000.0, 0.0,
                      new DataModel::Objects::CFunctionPositionMapper(
                          kReal, Math::FunctionsLibrary::NormSymSquareInstance().Clone(),
                          Math::FunctionsLibrary::NormSymSquareRootInstance().Clone(), -2000.0, 2000.0)),
       new CParamInfo(kReal, "Spread", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0),
       new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0),
       new CParamInfo(kReal, "Gain", "dB", "", NewDisplay("%+.1f"), -20.0, 20.0, 0.0)});
  return *table;
}

} // namespace

CSimpleFrequencyShifter::CShifterChannel::CShifterChannel()
{
  // m_weaverLowPass processes these states, so they need its section layout: hence the same 6 here
  // and in its constructor call. The temporary filter only lends the shape.
  Algorithm::CHalfBandFilter shape(1, 6);
  sinLowPass = shape.GetState(0);
  cosLowPass = shape.GetState(0);
}

CSimpleFrequencyShifter::CSimpleFrequencyShifter(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_oversampler(channelsCount, 4),
      m_processInfo(channelsCount), m_weaverLowPass(0, 6)
{
  m_oversampler.SetChannelsCount(channelsCount, 1);
  m_weaverLowPass.SetCoefficients(6, true);
  m_channels.SetSize(std::max(channelsCount, 0));
  SetInputParamsInfo(ShifterParams());
  DataModel::Objects::CMTSharedMetadata locked;
  locked.AddLockedParam(true);
  m_inputParams.GetItem(4).SetMetadata(&locked);
}

// Members are listed by hand, so a new one left out here would start at its default in a clone.
// Phases and filter states are carried over too.
CSimpleFrequencyShifter::CSimpleFrequencyShifter(const CSimpleFrequencyShifter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_oversampler(source.m_oversampler),
      m_processInfo(source.m_processInfo),
      m_values{source.m_values[0], source.m_values[1], source.m_values[2], source.m_values[3], source.m_values[4]},
      m_mix(source.m_mix), m_gain(source.m_gain), m_spread(source.m_spread), m_ramp(source.m_ramp),
      m_channels(source.m_channels), m_weaverLowPass(source.m_weaverLowPass), m_smoothing(source.m_smoothing),
      m_lockTarget(source.m_lockTarget), m_lockValue(source.m_lockValue),
      m_phaseStepFactor(source.m_phaseStepFactor), m_activeStages(source.m_activeStages)
{}

const IConstFilterProductInfo& CSimpleFrequencyShifter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Freq Shifter", "1.1", kCopyright, "", 13);
  return info;
}

void CSimpleFrequencyShifter::DesignHighPass(double cutoff, Algorithm::BiquadFiltersCascadeProc<double>& filter)
{
  const double omega = std::min(kTwoPi * cutoff, kMaxOmega);
  const double s = std::sin(omega);
  const double k = std::cos(omega);
  auto& sections = filter.GetSections();
  for (int index = 0; index < sections.GetSize(); ++index)
  {
    // The sections share one cutoff and differ only in damping. For twelve poles the angles run
    // from pi/24 to 11 pi/24, which gives the Butterworth response.
    const double alpha = std::sin((index + 0.5) * std::numbers::pi / 12.0) * s;
    Algorithm::BiquadCoefficients<double>& c = sections[index];
    c.b0 = (1.0 + k) / (2.0 * (1.0 + alpha));
    c.b1 = -(1.0 + k) / (1.0 + alpha);
    c.b2 = c.b0;
    // a1 and a2 carry the sign for feedback that is added, the reverse of the form that subtracts
    // it.
    c.a1 = 2.0 * k / (1.0 + alpha);
    c.a2 = (alpha - 1.0) / (1.0 + alpha);
  }
}

void CSimpleFrequencyShifter::UpdateChannels(const double* values)
{
  const double shift = values[1] / m_sampleRate;
  m_mix = values[3] * 0.01;
  m_spread = values[2] * 0.01;
  m_gain = Math::FunctionsLibrary::FromdB(values[4]);
  const int count = m_channels.GetSize();
  // One channel has no spread to divide.
  const double step = count > 1 ? 2.0 * m_spread / (count - 1) : 0.0;
  for (int index = 0; index < count; ++index)
  {
    CShifterChannel& channel = m_channels[index];
    // The share falls evenly from 1 to 1 - 2 x spread. Three channels at 100 % have a step of 1,
    // so 500 Hz becomes 500, 0 and -500 Hz.
    const double e = shift * (1.0 - step * index);
    channel.mode = values[0];
    channel.carrierStep = kHalfPi;
    // e counts cycles per host sample, so the factor halves it when Weaver runs twice per host
    // sample. The shift is the excess over the carrier's quarter turn: 1000 Hz at 48 kHz gives
    // pi/2 + 0.065.
    channel.shiftStep = m_phaseStepFactor * e * kTwoPi + kHalfPi;
    // For 1000 Hz the cutoffs are 1310 Hz before and 1060 Hz after the shift. The 10 Hz term keeps
    // them above zero when the shift is 0.
    DesignHighPass(1.3 * std::fabs(e) + 10.0 / m_sampleRate, channel.preFilter);
    DesignHighPass(1.05 * std::fabs(e) + 10.0 / m_sampleRate, channel.postFilter);
  }
}

void CSimpleFrequencyShifter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // UpdateChannels divides by the rate, so values are not taken over while it is zero.
  if (m_sampleRate == 0.0)
    return;
  if (values.GetCount() == 5)
    for (int index = 0; index < 5; ++index)
      m_values[index] = values.GetValue(index);
  UpdateChannels(m_values);
  const bool shiftMode = static_cast<int>(m_values[0] + 0.5) == 0;
  for (CShifterChannel& channel : m_channels)
  {
    // A downward shift would push the lowest content through zero and mirror it back up, so that
    // is removed beforehand; an upward shift is filtered afterwards. At zero shift the step equals
    // kHalfPi and, as in Ring mode, both weights go to 0.
    channel.preTarget = channel.shiftStep < kHalfPi && shiftMode ? 1.0 : 0.0;
    channel.postTarget = channel.shiftStep > kHalfPi && shiftMode ? 1.0 : 0.0;
  }
  m_lockTarget = m_values[2] != 0.0 ? 1.0 : 0.0;
}

void CSimpleFrequencyShifter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  const int count = std::max(m_outputsInUse, 0);
  m_channels.SetSize(count);
  m_channels.SetCapacity(count);
  // One-pole coefficient that covers 90 % of the distance in 10 ms, since exp(-2.3026) is 0.1;
  // about 0.0048 at 48 kHz.
  m_smoothing = m_sampleRate > 0.0 ? 1.0 - std::exp(-2.3025851249694824 / (0.01 * m_sampleRate)) : 0.0;
  m_oversampler.SetChannelsCount(count, 1);
  m_activeStages = m_sampleRate < 88000.0 ? 1 : 0;
  m_phaseStepFactor = m_activeStages == 1 ? 0.5 : 1.0;
  m_oversampler.SetStages(m_activeStages, 3, true);
  m_ramp.Prepare(5, 2);
  OnReset();
}

namespace {

void Clear(Algorithm::CHalfBandFilter::ChannelState& state)
{
  for (auto& section : state.chain0)
    section = {};
  for (auto& section : state.chain1)
    section = {};
  state.delayed = 0.0;
}

void Clear(Algorithm::BiquadFiltersCascadeState<double>& state)
{
  for (auto& section : state.GetSections())
    section = {};
}

} // namespace

void CSimpleFrequencyShifter::OnReset()
{
  for (CShifterChannel& channel : m_channels)
  {
    Clear(channel.sinLowPass);
    Clear(channel.cosLowPass);
    Clear(channel.preState);
    Clear(channel.postState);
    channel.carrierPhase = 0.0;
    channel.shiftPhase = 0.0;
    // The weights jump to their targets, so processing after a reset starts without a fade.
    channel.preWeight = channel.preTarget;
    channel.postWeight = channel.postTarget;
  }
  m_oversampler.Reset();
  m_lockValue = m_lockTarget;
}

double CSimpleFrequencyShifter::Weaver(CShifterChannel& channel, double v)
{
  const double s1 = std::sin(channel.carrierPhase) * v;
  double s = s1;
  m_weaverLowPass.ProcessSample(channel.sinLowPass, s);
  // Mode 1 puts the unfiltered product back, and the result becomes 2 v cos(shiftPhase -
  // carrierPhase), plain ring modulation. The low-pass runs in either mode, so its state stays
  // current.
  s += (s1 - s) * channel.mode;
  const double c1 = std::cos(channel.carrierPhase) * v;
  double c = c1;
  m_weaverLowPass.ProcessSample(channel.cosLowPass, c);
  c += (c1 - c) * channel.mode;
  // Each product splits a sine into two halves and the low-pass keeps only the difference with the
  // carrier; the factor 2 restores the level. Recombining at the shift phase leaves one sideband,
  // moved by the difference of the two steps.
  const double result = 2.0 * (std::sin(channel.shiftPhase) * s + std::cos(channel.shiftPhase) * c);
  channel.carrierPhase += channel.carrierStep;
  channel.shiftPhase += channel.shiftStep;
  return result;
}

double CSimpleFrequencyShifter::Core(CShifterChannel& channel, int index, double v, int level)
{
  if (level <= 0)
    return Weaver(channel, v);
  Algorithm::COversamplingStage& stage = m_oversampler.GetStage(level - 1);
  double a = v;
  // Zero stuffing makes two samples out of one. Both must pass each stage in time order, as the
  // filters and phases advance with every call.
  double b = 0.0;
  stage.GetInterpolator().ProcessSample(index, a);
  stage.GetInterpolator().ProcessSample(index, b);
  a = Core(channel, index, a, level - 1);
  b = Core(channel, index, b, level - 1);
  stage.GetDecimator().ProcessSample(index, a);
  // This output is dropped to halve the rate, but the decimator still has to take the sample in to
  // keep its state right.
  stage.GetDecimator().ProcessSample(index, b);
  return a;
}

void CSimpleFrequencyShifter::ShiftFrame(double* frame, int channels)
{
  m_lockValue = FlushState(m_lockValue + (m_lockTarget - m_lockValue) * m_smoothing);
  for (int index = 0; index < channels; ++index)
  {
    CShifterChannel& channel = m_channels[index];
    const double x = frame[index];
    channel.preWeight = FlushState(channel.preWeight + (channel.preTarget - channel.preWeight) * m_smoothing);
    channel.postWeight = FlushState(channel.postWeight + (channel.postTarget - channel.postWeight) * m_smoothing);
    // The filter runs even at weight 0, so it fades in with a current state.
    double v = x + channel.preWeight * (channel.preFilter.ProcessSample(channel.preState, x) - x);
    v = Core(channel, index, v, m_activeStages);
    const double t = v + channel.postWeight * (channel.postFilter.ProcessSample(channel.postState, v) - v);
    frame[index] = ((t - x) * m_mix + x) * m_gain;
    if (index > 0)
    {
      // With no spread m_lockValue falls to 0 and pulls the other phases onto the first channel's;
      // at 1 they run free. Channel 0 has already advanced in this frame, so both phases stand at
      // the same sample.
      const double lead = m_channels[0].shiftPhase;
      channel.shiftPhase = lead + (channel.shiftPhase - lead) * m_lockValue;
    }
  }
}

void CSimpleFrequencyShifter::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (m_sampleRate != 0.0 && m_io.BeginBlock(*this, record))
  {
    const int channels = std::min(m_io.GetOutputsCount(), m_channels.GetSize());
    auto transform = [&](double* frame) { ShiftFrame(frame, channels); };
    RunSampleLoop(m_io, m_ramp, record, transform,
                  [&](const CParamsRamp& ramp) { UpdateChannels(ramp.GetValues()); });
    m_io.EndBlock(*this, record);
  }
  else
    ClearBlockOutputs(record);
  // Wrapping phases one by one changes their difference by whole turns, which is harmless only
  // while the lock is close to 0 or 1. Phases 7 and 6 would become 0.72 and 6, and half of 5.28 is
  // another angle than half of -1.
  const bool locked = std::fabs(m_lockValue - m_lockTarget) < 0.001;
  for (CShifterChannel& channel : m_channels)
  {
    channel.carrierPhase = std::fmod(channel.carrierPhase, kTwoPi);
    if (locked)
      channel.shiftPhase = std::fmod(channel.shiftPhase, kTwoPi);
  }
}

} // namespace Korva::Audio::DSP::Filters
