/*
 * Shifts the input by an interval that "Position" moves between "Lo Shift" and "Hi Shift", and
 * mixes the result with the undelayed dry signal. One engine holds the rate and window for all
 * channels, while each channel has its own state in m_channels. ProcessFrame sets the rate anew
 * for every frame, but the window changes only through UpdateWindow, from new values or from a
 * ramp. When the bend rests at zero the wet part fades out, leaving the dry signal.
 */
#include "Korva/Audio/DSP/Filters/Pitch/CPitchBender.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

namespace {

// The engine runs at four times the host rate.
constexpr int kFactor = 4;
// Below this the bend counts as zero.
constexpr double kZeroBend = 0.00001;

const CBaseCoreDSPFilter::CParamInfos& BenderParams()
{
  // Built once by a lambda, since "Position" needs its metadata before it joins the table. The
  // order of the entries must match the indices by which m_values is read.
  static const auto* const table = [] {
    auto* position = new CParamInfo(kReal, "Position", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0);
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddMaxSlopeParam(1250.0);
    position->SetMetadata(&metadata);
    return NewParamTable({
        position,
        new CParamInfo(kReal, "Lo Shift", "st", "", NewDisplay("%+.1f"), -24.0, 24.0, 0.0),
        new CParamInfo(kReal, "Hi Shift", "st", "", NewDisplay("%+.1f"), -24.0, 24.0, 0.0),
        new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 50.0),
        new CParamInfo(kReal, "Lookahead", "ms", "", NewDisplay("%.0f"), 5.0, 80.0, 30.0),
        NewPitchModeParam(1.0),
    });
  }();
  return *table;
}

} // namespace

CPitchBender::CPitchBender(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_processInfo(channelsCount), m_oversampler(1, 2)
{
  SetInputParamsInfo(BenderParams());
}

// The copy continues where its source stands, parameters and fade included,
// so it needs no initialisation of its own before it processes.
CPitchBender::CPitchBender(const CPitchBender& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_oversampler(source.m_oversampler), m_engine(source.m_engine), m_channels(source.m_channels),
      m_ramp(source.m_ramp), m_smoothing(source.m_smoothing), m_zeroBendLevel(source.m_zeroBendLevel)
{
  std::copy(source.m_values, source.m_values + kParamsCount, m_values);
}

const IConstFilterProductInfo& CPitchBender::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Pitch Bender", "1.0", kCopyright, "", 13);
  return info;
}

// The window is counted at the engine's rate: 30 ms at 48000 Hz is 1440 samples, times 4 is 5760,
// and that again for each extra tap. The tap count comes from the mode, so SetMode has to run
// first.
void CPitchBender::UpdateWindow(const double* values)
{
  const double lookahead = values[kLookahead] * 0.001 * m_sampleRate;
  const double length = (m_engine.GetExtraTaps() + 1) * (lookahead * kFactor);
  m_engine.SetWindowLength(length);
}

void CPitchBender::ClearChannels()
{
  for (Algorithm::CPitchShiftEngine::ChannelState& state : m_channels)
    state.Clear();
}

void CPitchBender::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0)
    return;
  if (values.GetCount() == kParamsCount)
    for (int index = 0; index < kParamsCount; ++index)
      m_values[index] = values.GetValue(index);
  // Adding 0.5 before the cast rounds to the nearest mode, as modes are not negative. A changed
  // mode drops the sound held for the old one.
  if (m_engine.SetMode(static_cast<int>(m_values[kMode] + 0.5)))
    ClearChannels();
  UpdateWindow(m_values);
  // The longest tap delay, at the host rate: the wet taps still sound that
  // long after the input stops, and a host that took no tail would cut them.
  m_tailSize = RoundHalfAway(m_engine.GetWindowLength() / kFactor);
}

void CPitchBender::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  // Only channels with both an input and an output are shifted; the lower bound keeps the sizes
  // valid when there are none.
  const int channels = std::max(std::min(m_inputsInUse, m_outputsInUse), 0);
  m_channels.SetSize(channels);
  m_oversampler.SetChannelsCount(channels, 2);
  m_oversampler.SetStages(2, 3, true);
  const int lineSize = PitchDelayLineSize(m_sampleRate, 0.32);
  for (int channel = 0; channel < channels; ++channel)
    m_channels[channel].SetLineSize(lineSize);
  // Makes the fade last equally long at any rate: after 0.1 s the exponent is -4.605, so 1% of the
  // distance is left. Without a rate the factor is 0 and the level would jump at once.
  m_smoothing = m_sampleRate > 0.0 ? std::exp(-46.051701859880914 / m_sampleRate) : 0.0;
  m_zeroBendLevel = 0.0;
  m_ramp.Prepare(kParamsCount, 2);
  // Fits the window to the new rate even if no values are applied afterwards.
  if (m_sampleRate != 0.0)
    UpdateWindow(m_values);
}

// The fade level is kept; the rate needs no reset because every frame sets it.
void CPitchBender::OnReset()
{
  ClearChannels();
  m_oversampler.Reset();
}

void CPitchBender::ProcessFrame(double* frame, const double* values, int channels)
{
  const double position = values[kPosition] * 0.01;
  // With -12 and +12 semitones, a position of 75% gives -12 + 24 * 0.75 = 6.
  const double bend = values[kLoShift] + (values[kHiShift] - values[kLoShift]) * position;
  m_engine.SetRate(RateOfSemitones(bend));
  // The target is 1 only while the bend is practically zero, and m_zeroBendLevel glides towards
  // it. A bend that merely passes through zero therefore hardly dips the wet part, while one that
  // stays there takes a mix of 50% from 0.5 down to 0. Without this, a delayed but unshifted copy
  // would comb against the dry signal.
  const double zero = std::fabs(bend) < kZeroBend ? 1.0 : 0.0;
  m_zeroBendLevel = (m_zeroBendLevel - zero) * m_smoothing + zero;
  const double mix = values[kMix] * 0.01;
  const double wetShare = mix - m_zeroBendLevel * mix;
  const int stages = m_oversampler.GetStagesCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const double x = frame[channel];
    const double dry = x;
    Algorithm::CPitchShiftEngine::ChannelState& state = m_channels[channel];
    auto shift = [this, &state](double value) {
      m_engine.ProcessSample(state, value);
      return value;
    };
    const double wet = m_oversampler.ProcessChannelSample(channel, x, stages, shift);
    // In this form a wet share of 0 returns the dry sample exactly.
    frame[channel] = (wet - dry) * wetShare + dry;
  }
}

void CPitchBender::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (m_sampleRate == 0.0 || !m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  const int channels = m_channels.GetSize();
  // The lambda below captures this pointer by reference, so pointing it at the ramp's values later
  // also changes what ProcessFrame reads.
  const double* values = m_values;
  // Outputs past the inputs carry the zeros the frame holds for them.
  auto transform = [&](double* frame) { ProcessFrame(frame, values, channels); };
  if (record.variations != nullptr && m_ramp.Begin(*record.variations))
  {
    values = m_ramp.GetValues();
    // The callback is needed because ProcessFrame takes position, shifts and mix from the ramp
    // itself but never touches the window. The mode does not follow a ramp.
    m_io.ProcessBlock(record.samplesCount, transform, &m_ramp,
                      [&](const CParamsRamp& ramp) { UpdateWindow(ramp.GetValues()); });
    m_ramp.Stop();
  }
  else
    m_io.ProcessBlock(record.samplesCount, transform);
  m_io.EndBlock(*this, record);
  // Runs after the block so that it sees the window length the ramp ended on.
  for (Algorithm::CPitchShiftEngine::ChannelState& state : m_channels)
    state.WrapPhase(m_engine.GetWindowLength());
}

} // namespace Korva::Audio::DSP::Filters
