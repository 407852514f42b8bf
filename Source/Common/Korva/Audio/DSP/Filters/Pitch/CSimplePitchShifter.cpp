/*
 * Transposes each channel with a delay-line voice of its own and blends the result with an
 * optionally delayed dry signal. OnInitializeProcessing sizes the voices and delay lines,
 * OnInputParamsChanged picks the oversampling factor and voice mode, and UpdateDerived computes
 * windows, rates, mix and latency from them. DoProcess then runs ProcessFrame on each frame and
 * calls UpdateDerived again while parameters ramp. The factor and mode have to be set before
 * UpdateDerived, because window lengths depend on both.
 */
#include "Korva/Audio/DSP/Filters/Pitch/CSimplePitchShifter.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

const CBaseCoreDSPFilter::CParamInfos& ShifterParams()
{
  // The entries must stay in the order of EParam, whose values index both this table and m_values.
  static const auto* const table = NewParamTable({
      new CParamInfo(kReal, "Shift", "st", "", NewDisplay("%+.2f"), -12.0, 12.0, 0.0),
      new CParamInfo(kReal, "Lookahead", "ms", "", NewDisplay("%.0f"), 5.0, 80.0, 25.0),
      new CParamInfo(kReal, "Spread", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0),
      new CParamInfo(kReal, "Mix", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0),
      new CParamInfo(kBoolean, "Compensate", "", "", new DataModel::Objects::CEnumToText("Off;On", 0, false), 0.0, 1.0,
                     0.0),
      new CParamInfo(kBoolean, "Antialias", "", "", new DataModel::Objects::CEnumToText("Off;On", 0, false), 0.0, 1.0,
                     1.0),
      NewPitchModeParam(0.0),
      new CParamInfo(kReal, "Gain", "dB", "", NewDisplay("%+.1f"), -20.0, 20.0, 0.0),
  });
  return *table;
}

} // namespace

CSimplePitchShifter::CSimplePitchShifter(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_processInfo(channelsCount), m_oversampler(1, 2)
{
  SetInputParamsInfo(ShifterParams());
  DataModel::Objects::CMTSharedMetadata locked;
  locked.AddLockedParam(true);
  m_inputParams.GetItem(kGain).SetMetadata(&locked);
}

CSimplePitchShifter::CSimplePitchShifter(const CSimplePitchShifter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_oversampler(source.m_oversampler), m_mix(source.m_mix), m_gain(source.m_gain), m_ramp(source.m_ramp),
      m_voices(source.m_voices), m_dryDelay(source.m_dryDelay), m_dryLines(source.m_dryLines), m_factor(source.m_factor)
{
  // An array member cannot be initialised from another array in the list above, so the values are
  // copied here.
  std::copy(source.m_values, source.m_values + kParamsCount, m_values);
}

const IConstFilterProductInfo& CSimplePitchShifter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Pitch Shifter", "1.1", kCopyright, "", 13);
  return info;
}

void CSimplePitchShifter::UpdateDerived(const double* values)
{
  const double lookahead = values[kLookahead] * 0.001 * m_sampleRate;
  const double spread = values[kSpread] * 0.01;
  const bool compensate = values[kCompensate] > 0.5;
  m_mix = values[kMix] * 0.01;
  m_gain = Math::FunctionsLibrary::FromdB(values[kGain]);
  const int ahead = static_cast<int>(lookahead);
  const int count = m_voices.GetSize();
  // One channel has no spread to divide.
  const double step = count > 1 ? 2.0 * spread / (count - 1) : 0.0;
  double share = 1.0;
  for (Algorithm::CPitchShiftVoice& voice : m_voices)
  {
    // The voices run at the oversampled rate, so the window is scaled by m_factor. At 48 kHz, 25
    // ms is 1200 samples; with factor 2 and one extra tap the window is 2 x 2400 = 4800.
    voice.engine.SetWindowLength(static_cast<double>((voice.engine.GetExtraTaps() + 1) * (ahead * m_factor)));
    voice.engine.SetRate(RateOfSemitones(values[kShift] * share));
    // Two channels at 50 % spread have a step of 1, so the shares are 1 and 0: the first takes the
    // full shift, the second none.
    share -= step;
  }
  // The dry delay is in host samples, hence without m_factor. Latency is reported only when the
  // dry signal is really delayed.
  m_dryDelay = compensate ? ahead : 0;
  m_latency = m_dryDelay;
}

void CSimplePitchShifter::ClearVoices()
{
  for (Algorithm::CPitchShiftVoice& voice : m_voices)
    voice.state.Clear();
}

void CSimplePitchShifter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0)
    return;
  if (values.GetCount() == kParamsCount)
    for (int index = 0; index < kParamsCount; ++index)
      m_values[index] = values.GetValue(index);
  const int factor = m_values[kAntialias] > 0.5 ? 2 : 1;
  // The voices' lines hold samples at the old rate, which would play at the wrong pitch after the
  // switch, so they and the oversampler start empty.
  if (factor != m_factor)
  {
    m_oversampler.SetStages(factor == 2 ? 1 : 0, 3, false);
    m_factor = factor;
    ClearVoices();
    m_oversampler.Reset();
  }
  bool tapsChanged = false;
  // SetMode stands before the || so that short-circuiting cannot skip it for the remaining voices
  // once one has reported a change.
  for (Algorithm::CPitchShiftVoice& voice : m_voices)
    tapsChanged = voice.engine.SetMode(static_cast<int>(m_values[kMode] + 0.5)) || tapsChanged;
  if (tapsChanged)
    ClearVoices();
  UpdateDerived(m_values);
  // Dividing by the factor turns the window back into host samples. The first voice can stand for
  // the rest, as mode and lookahead are common to them and spread alters only the rate.
  if (m_voices.GetSize() > 0)
    m_tailSize = RoundHalfAway(m_voices[0].engine.GetWindowLength() / m_factor);
}

void CSimplePitchShifter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int outputs = std::max(m_outputsInUse, 0);
  m_io.SetChannels(m_inputsInUse, outputs);
  m_dryLines.SetSize(outputs);
  const int stages = m_factor == 2 ? 1 : 0;
  m_oversampler.SetChannelsCount(outputs, stages);
  if (stages == 1)
    m_oversampler.SetStages(1, 3, false);
  const int mode = static_cast<int>(m_values[kMode] + 0.5);
  m_voices.SetSize(outputs);
  // 0.16 s is the longest lookahead, 80 ms, at twice the rate. Sizing for that whatever the factor
  // lets "Antialias" be switched without resizing; at 48 kHz the line has 3 x 7680 + 1 = 23041
  // samples.
  const int lineSize = PitchDelayLineSize(m_sampleRate, 0.16);
  // Room for the longest dry delay, 80 ms, plus one: 3841 samples at 48 kHz.
  const int drySize = static_cast<int>(0.08 * m_sampleRate + 0.5) + 1;
  for (int channel = 0; channel < outputs; ++channel)
  {
    // Voices added by a wider layout take the mode in use.
    (void)m_voices[channel].engine.SetMode(mode);
    m_voices[channel].state.SetLineSize(lineSize);
    m_dryLines[channel].SetSize(drySize);
  }
  m_ramp.Prepare(kParamsCount, 2);
  // The voices may be new here, so their windows and rates are computed from the stored values.
  if (m_sampleRate != 0.0)
    UpdateDerived(m_values);
}

void CSimplePitchShifter::OnReset()
{
  ClearVoices();
  m_oversampler.Reset();
  ClearDelayLines(m_dryLines);
}

void CSimplePitchShifter::ProcessFrame(double* frame, int channels)
{
  const int stages = m_oversampler.GetStagesCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const double x = frame[channel];
    const double dry = DelayThrough(m_dryLines[channel], x, m_dryDelay);
    Algorithm::CPitchShiftVoice& voice = m_voices[channel];
    // Process works in place on the lambda's own copy, which is then returned to the oversampler.
    auto shift = [&voice](double value) {
      voice.Process(value);
      return value;
    };
    const double wet = m_oversampler.ProcessChannelSample(channel, x, stages, shift);
    // A mix of 0 leaves the dry signal and 1 the wet one; the gain applies to both.
    frame[channel] = ((wet - dry) * m_mix + dry) * m_gain;
  }
}

void CSimplePitchShifter::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (m_sampleRate == 0.0 || !m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  // The smaller count keeps ProcessFrame within m_voices and m_dryLines, which have the same size.
  const int channels = std::min(m_io.GetOutputsCount(), m_voices.GetSize());
  RunSampleLoop(
      m_io, m_ramp, record, [&](double* frame) { ProcessFrame(frame, channels); },
      [&](const CParamsRamp& ramp) { UpdateDerived(ramp.GetValues()); });
  m_io.EndBlock(*this, record);
  // This uses the window length left by the last ramp step, so it has to follow the sample loop.
  for (Algorithm::CPitchShiftVoice& voice : m_voices)
    voice.state.WrapPhase(voice.engine.GetWindowLength());
}

} // namespace Korva::Audio::DSP::Filters
