/*
 * Adds up to two pitch-shifted voices, kept in a chosen key, to the input one sample frame at a
 * time. OnInitializeProcessing sizes the arrays for the rate and layout, OnInputParamsChanged
 * turns raw values into modes, stages, windows and gains, and DoProcess runs ProcessFrame on the
 * frames. There Detect may retune the voice engines through ScaleShift before the voices are
 * rendered inside the oversampler and added to the dry sample. While parameters ramp,
 * UpdateGainsAndWindows reads the ramp's values instead of m_values. The size of m_gains is the
 * channel count the loops go by, so it must match the voice arrays.
 */
#include "Korva/Audio/DSP/Filters/Pitch/CHarmonizerBase.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Pitch/PitchEffectsSupport.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

// Fifteen names for the values -7 to 7, so "Uni" is 0 and an item's value is the number of scale
// steps that ScaleShift takes.
constexpr const char kShiftItems[] = "-Oct;-7th;-6th;-5th;-4th;-3rd;-2nd;Uni;+2nd;+3rd;+4th;+5th;+6th;+7th;+Oct";

// Row: scale steps up (unison to octave); column: the note's semitone above
// the tonic. Notes outside the scale take the column of the scale note
// below, except that the fourth from the augmented fourth is 5 (to the
// seventh), not 6.
constexpr int kScale[8][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1},
    {4, 4, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3},
    {5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5},
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6},
    {9, 9, 9, 9, 8, 9, 9, 9, 9, 8, 8, 8},
    {11, 11, 10, 10, 10, 11, 11, 10, 10, 10, 10, 10},
    {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12},
};

// Pitch limits in Hz: the highest decides how far the detector's input may be decimated, the
// lowest how long a lag is searched.
struct PitchRange
{
  double lowest;
  double highest;
};

// "Bass;Guitar;Vocals;Wide".
constexpr PitchRange kRanges[4] = {{30.0, 1200.0}, {60.0, 2000.0}, {80.0, 1600.0}, {20.0, 2000.0}};

// Halving stages that keep rate / 2^stages at or above minimum, none below.
int DecimationStages(double sampleRate, double minimum)
{
  // A rate below the minimum gives a negative logarithm and a rate of zero gives minus infinity;
  // both end as no stages. For example, 48000 over 8000 is 6, whose logarithm 2.58 truncates to 2
  // stages.
  const double stages = std::trunc(std::log2(sampleRate / minimum));
  return stages > 0.0 ? static_cast<int>(std::min(stages, 5.0)) : 0;
}

CParamInfo* Enum(const char* name, const char* items, int first, double min, double max, double defaultValue)
{
  return new CParamInfo(kInteger, name, "", "", new CEnumToText(items, first, false), min, max, defaultValue);
}

CParamInfo* Switch(const char* name, double defaultValue)
{
  return new CParamInfo(kBoolean, name, "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, defaultValue);
}

CParamInfo* Percent(const char* name, const char* format, double min, double defaultValue)
{
  return new CParamInfo(kReal, name, "%", "", NewDisplay(format), min, 100.0, defaultValue);
}

const CBaseCoreDSPFilter::CParamInfos& HarmonizerParams()
{
  // The entries must stand in the order of EParam, because values are copied into m_values by
  // index. The defaults here are the same as the initial m_values.
  static const auto* const table = NewParamTable({
      Enum("Key", "C(Am);Db(Bbm);D(Bm);Eb(Cm);E(C#m);F(Dm);F#(D#m);G(Em);Ab(Fm);A(F#m);Bb(Gm);B(G#m)", 0, 0.0, 11.0,
           0.0),
      Percent("Dry Level", "%.0f", 0.0, 50.0),
      Percent("Dry Pan", "%+.0f", -100.0, 0.0),
      Switch("Voice 1", 1.0),
      Enum("V1 Shift", kShiftItems, -7, -7.0, 7.0, 0.0),
      Percent("V1 Level", "%.0f", 0.0, 50.0),
      Percent("V1 Pan", "%+.0f", -100.0, 0.0),
      Switch("Voice 2", 0.0),
      Enum("V2 Shift", kShiftItems, -7, -7.0, 7.0, 0.0),
      Percent("V2 Level", "%.0f", 0.0, 50.0),
      Percent("V2 Pan", "%+.0f", -100.0, 0.0),
      new CParamInfo(kReal, "Lookahead", "ms", "", NewDisplay("%.0f"), 5.0, 80.0, 25.0),
      Switch("Antialias", 1.0),
      NewPitchModeParam(2.0),
      Enum("Range", "Bass;Guitar;Vocals;Wide", 0, 0.0, 3.0, 1.0),
  });
  return *table;
}

// Balance: the side the pan points to keeps the level, the other gets
// (1 - |pan|) / (1 + |pan|) of it; a middle channel keeps the level.
double PannedGain(double level, double pan, int channel, int channels)
{
  // With pan 0.5 the lower half of the channels gets 0.5 / 1.5, a third of the level, and the
  // upper half keeps all of it. A single channel counts as the middle one.
  const int half = channels / 2;
  if (channel < half)
    return level * (1.0 - pan) / (1.0 + std::fabs(pan));
  if (channels % 2 == 1 && channel == half)
    return level;
  return level * (1.0 + pan) / (1.0 + std::fabs(pan));
}

} // namespace

// Both arguments may lie outside their range: steps are clamped, and the degree is wrapped twice
// because % keeps the sign, so -3 becomes 9. Downward steps use the row an octave higher and
// subtract 12: one step down from the tonic reads row 6, gets 11 and returns -1, the seventh
// below.
int CHarmonizerBase::ScaleShift(int steps, int degree)
{
  steps = std::clamp(steps, -7, 7);
  degree = ((degree % 12) + 12) % 12;
  return steps >= 0 ? kScale[steps][degree] : kScale[steps + 7][degree] - 12;
}

// The arrays stay empty until OnInitializeProcessing. m_factor starts at 1 although "Antialias" is
// on by default, so the first values applied with it on switch the oversampler.
CHarmonizerBase::CHarmonizerBase(int channelsCount, EDetection detection)
    : m_detection(detection), m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}),
      m_processInfo(channelsCount), m_oversampler(1, 2)
{
  SetInputParamsInfo(HarmonizerParams());
}

// Copies the running state too, so a clone carries on with the pitch and delay lines of its
// source. A member added to the class has to be added here by hand; the plain arrays are copied in
// the body.
CHarmonizerBase::CHarmonizerBase(const CHarmonizerBase& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_detection(source.m_detection), m_io(source.m_io),
      m_processInfo(source.m_processInfo), m_decimators(source.m_decimators), m_analysis(source.m_analysis),
      m_detectors(source.m_detectors), m_analysisRate(source.m_analysisRate), m_key(source.m_key),
      m_ramp(source.m_ramp), m_oversampler(source.m_oversampler), m_voices{source.m_voices[0], source.m_voices[1]},
      m_voiceOn{source.m_voiceOn[0], source.m_voiceOn[1]}, m_factor(source.m_factor), m_gains(source.m_gains)
{
  std::copy(source.m_values, source.m_values + kParamsCount, m_values);
  std::copy(source.m_shifts, source.m_shifts + kVoices, m_shifts);
}

// At 48000 Hz "Guitar" asks for at least 4 * 2000 = 8000 Hz, which gives 2 stages, an analysis
// rate of 12000 Hz and a longest lag of 12000 / 60 = 200 samples.
void CHarmonizerBase::ApplyRange()
{
  const int index = std::clamp(RoundHalfAway(m_values[kRange]), 0, 3);
  const PitchRange& range = kRanges[index];
  const int stages = DecimationStages(m_sampleRate, 4.0 * range.highest);
  for (Algorithm::CPitchDecimator& decimator : m_decimators)
    decimator.SetStagesCount(stages);
  m_analysisRate = m_sampleRate / (1 << stages);
  // Bounded by the lags the arrays were sized for at this rate.
  m_analysis.SetRange(static_cast<int>(m_analysisRate / range.lowest));
}

bool CHarmonizerBase::ApplyMode(int voice)
{
  const int mode = RoundHalfAway(m_values[kMode]);
  bool changed = false;
  // SetMode stands before the || so that it runs for every channel; the other way round, the first
  // change would stop the remaining engines from getting the mode.
  for (Algorithm::CPitchShiftVoice& shifter : m_voices[voice])
    changed = shifter.engine.SetMode(mode) || changed;
  return changed;
}

// Only the signal state is cleared; the engines keep their mode, rate and window.
void CHarmonizerBase::ClearVoice(int voice)
{
  for (Algorithm::CPitchShiftVoice& shifter : m_voices[voice])
    shifter.state.Clear();
}

// Depends on m_factor and on the engines' tap count, so both must be up to date before the call.
// The window is counted in oversampled samples: 25 ms at 48000 Hz is 1200, which becomes 2400 at
// factor 2 and 4800 with one extra tap.
void CHarmonizerBase::UpdateGainsAndWindows(const double* values)
{
  const double lookahead = values[kLookahead] * 0.001 * m_sampleRate;
  for (Core::Array<Algorithm::CPitchShiftVoice>& voices : m_voices)
    for (Algorithm::CPitchShiftVoice& voice : voices)
      voice.engine.SetWindowLength((voice.engine.GetExtraTaps() + 1) * m_factor * lookahead);
  // Kept unrounded while ramping; Detect rounds them when it next finds a pitch, so a changed
  // shift is heard only from then on.
  m_shifts[0] = values[kV1Shift];
  m_shifts[1] = values[kV2Shift];
  const double levels[3] = {values[kDryLevel] * 0.01, values[kV1Level] * 0.01, values[kV2Level] * 0.01};
  const double pans[3] = {values[kDryPan] * 0.01, values[kV1Pan] * 0.01, values[kV2Pan] * 0.01};
  const int channels = m_gains.GetSize();
  // One input has no stereo picture to pan within.
  const bool panned = m_io.GetInputsCount() > 1;
  for (int channel = 0; channel < channels; ++channel)
  {
    double gains[3];
    for (int index = 0; index < 3; ++index)
      gains[index] = panned ? PannedGain(levels[index], pans[index], channel, channels) : levels[index];
    m_gains[channel] = ChannelGains{gains[0], {gains[1], gains[2]}};
  }
}

void CHarmonizerBase::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Windows, stages and tail all derive from the sample rate, so without one nothing is taken
  // over.
  if (m_sampleRate == 0.0)
    return;
  // A list of another length leaves the stored values in place, and the steps below apply those
  // again.
  if (values.GetCount() == kParamsCount)
    for (int index = 0; index < kParamsCount; ++index)
      m_values[index] = values.GetValue(index);
  m_key = RoundHalfAway(m_values[kKey]);
  ApplyRange();
  for (int voice = 0; voice < kVoices; ++voice)
  {
    const bool on = m_values[voice == 0 ? kVoice1 : kVoice2] > 0.5;
    // A voice that is off is not processed, so its delay line still holds sound from before it was
    // switched off. Clearing it keeps that from being played now.
    if (on && !m_voiceOn[voice])
      ClearVoice(voice);
    m_voiceOn[voice] = on;
  }
  const int factor = m_values[kAntialias] > 0.5 ? 2 : 1;
  // The delay lines hold samples at the old oversampled rate, which would play at the wrong pitch
  // after the switch, so both voices start empty. m_factor has to change before
  // UpdateGainsAndWindows computes the windows.
  if (factor != m_factor)
  {
    m_oversampler.SetStages(factor == 2 ? 1 : 0, 3, true);
    m_factor = factor;
    m_oversampler.Reset();
    ClearVoice(0);
    ClearVoice(1);
  }
  // ApplyMode comes first in the condition because the mode must be set for both kinds of
  // detection; only the clearing is limited to the summed one.
  for (int voice = 0; voice < kVoices; ++voice)
    if (ApplyMode(voice) && m_detection == EDetection::Summed)
      ClearVoice(voice);
  UpdateGainsAndWindows(m_values);
  // The tail is counted at the host rate and so leaves out m_factor: 25 ms at 48000 Hz without
  // extra taps gives 1200 samples.
  const int taps = Algorithm::CPitchShiftEngine::ExtraTapsOf(RoundHalfAway(m_values[kMode]));
  m_tailSize = RoundHalfAway((taps + 1) * m_values[kLookahead] * 0.001 * m_sampleRate);
}

// Sizes everything that depends on the rate or the layout. Lags and line sizes are not changed by
// later parameter values, so they have to suit every setting from the start.
void CHarmonizerBase::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = std::max(m_inputsInUse, 0);
  const int outputs = std::max(m_outputsInUse, 0);
  const int channels = std::min(inputs, outputs);
  m_io.SetChannels(inputs, outputs);
  const int detectors = m_detection == EDetection::Summed ? 1 : channels;
  m_decimators.SetSize(detectors);
  m_detectors.SetSize(detectors);
  m_detectors.SetCapacity(detectors);
  // The arrays are sized for the fastest analysis any range uses here.
  const int stages = DecimationStages(m_sampleRate, 16000.0);
  for (Algorithm::CPitchDecimator& decimator : m_decimators)
  {
    decimator.SetStagesCount(stages);
    decimator.SetCoefficients(3, false);
  }
  // 0.05 s is one period of 20 Hz, the lowest pitch in kRanges. No range needs more than 8000 Hz,
  // so none decimates less than the 16000 Hz used here: 48000 Hz gives 1 stage and 1200 lags,
  // while "Wide" needs 600.
  const int lags = static_cast<int>(0.05 * m_sampleRate / (1 << stages));
  m_analysis.Size(lags);
  for (Algorithm::CPitchAnalysis::ChannelState& detector : m_detectors)
    detector.Size(lags);
  const int oversampling = m_factor == 2 ? 1 : 0;
  m_oversampler.SetChannelsCount(channels, oversampling);
  if (oversampling == 1)
    m_oversampler.SetStages(1, 3, true);
  const int lineSize = PitchDelayLineSize(m_sampleRate, 0.16);
  for (int voice = 0; voice < kVoices; ++voice)
  {
    m_voices[voice].SetSize(channels);
    for (Algorithm::CPitchShiftVoice& shifter : m_voices[voice])
      shifter.state.SetLineSize(lineSize);
    // Voices of a wider layout take the mode in use.
    (void)ApplyMode(voice);
  }
  // Must come before UpdateGainsAndWindows below, which fills as many entries as the array has.
  m_gains.SetSize(channels);
  m_ramp.Prepare(kParamsCount, 2);
  // The range-dependent values follow the new rate even when no values are
  // applied after this, so the lags always fit the arrays just sized.
  if (m_sampleRate != 0.0)
  {
    ApplyRange();
    UpdateGainsAndWindows(m_values);
  }
}

// The detectors and engine rates are kept, so the voices go on with their last transposition until
// a new pitch is found.
void CHarmonizerBase::OnReset()
{
  ClearVoice(0);
  m_oversampler.Reset();
  ClearVoice(1);
}

// Feeds one sample to a detector and, when a pitch is found, retunes the active voices of the
// channels from firstChannel up to but not including endChannel. x is a copy, so the frame stays
// as it was.
void CHarmonizerBase::Detect(int detector, double x, int firstChannel, int endChannel)
{
  if (!m_decimators[detector].Process(x))
    return;
  Algorithm::CPitchAnalysis::ChannelState& state = m_detectors[detector];
  state.Add(x, m_analysis);
  const double lag = state.EstimatePeriod(m_analysis.GetMinLag(), m_analysis.GetMaxLag(), m_analysis.GetThreshold());
  // No confident pitch (silence included) keeps the voices where they are.
  if (!(lag > 0.0) || !(state.ClarityAt(lag) > 0.2))
    return;
  // A lag of 60 at 12000 Hz is 200 Hz, or note 55.35, rounded to 55. In C that wraps to degree 7,
  // and "+3rd" gives 4 semitones. Since the shift is a whole number of semitones, the voice keeps
  // the detuning of the note played.
  const double note = 69.0 + 12.0 * std::log2(m_analysisRate / (440.0 * lag));
  const int degree = RoundHalfAway(note) - m_key;
  for (int voice = 0; voice < kVoices; ++voice)
  {
    if (!m_voiceOn[voice])
      continue;
    const double rate = RateOfSemitones(ScaleShift(RoundHalfAway(m_shifts[voice]), degree));
    for (int channel = firstChannel; channel < endChannel; ++channel)
      m_voices[voice][channel].engine.SetRate(rate);
  }
}

void CHarmonizerBase::ProcessFrame(double* frame)
{
  const int channels = m_gains.GetSize();
  // Detection runs before rendering, so a new rate already applies to this frame. The sum covers
  // all inputs, including those beyond the channels that have voices.
  if (m_detection == EDetection::Summed)
  {
    double sum = 0.0;
    for (int input = 0; input < m_io.GetInputsCount(); ++input)
      sum += frame[input];
    Detect(0, sum, 0, channels);
  }
  else
    for (int channel = 0; channel < channels; ++channel)
      Detect(channel, frame[channel], channel, channel + 1);
  const int stages = m_oversampler.GetStagesCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const ChannelGains& gains = m_gains[channel];
    Algorithm::CPitchShiftVoice& first = m_voices[0][channel];
    Algorithm::CPitchShiftVoice& second = m_voices[1][channel];
    auto voices = [&](double x) {
      double wet = 0.0;
      if (m_voiceOn[0])
      {
        // Each voice works in place on its own copy, so the second gets the same input as the
        // first and not its output.
        double y = x;
        first.Process(y);
        wet = gains.voices[0] * y;
      }
      if (m_voiceOn[1])
      {
        double y = x;
        second.Process(y);
        wet += gains.voices[1] * y;
      }
      return wet;
    };
    frame[channel] = gains.dry * frame[channel] + m_oversampler.ProcessChannelSample(channel, frame[channel], stages, voices);
  }
  // Outputs past the inputs carry the zeros the frame holds for them.
}

// Uses the engines' current windows, so it runs after the block, when a ramp has made its last
// change to them.
void CHarmonizerBase::WrapPhases()
{
  for (Core::Array<Algorithm::CPitchShiftVoice>& voices : m_voices)
    for (Algorithm::CPitchShiftVoice& voice : voices)
      voice.state.WrapPhase(voice.engine.GetWindowLength());
}

void CHarmonizerBase::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (m_sampleRate == 0.0 || !m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    WrapPhases();
    return;
  }
  // Only gains, pans, shifts and window lengths follow a ramp. Key, range, mode, "Antialias" and
  // the voice switches change in OnInputParamsChanged alone.
  RunSampleLoop(
      m_io, m_ramp, record, [this](double* frame) { ProcessFrame(frame); },
      [this](const CParamsRamp& ramp) { UpdateGainsAndWindows(ramp.GetValues()); });
  m_io.EndBlock(*this, record);
  WrapPhases();
}

} // namespace Korva::Audio::DSP::Filters
