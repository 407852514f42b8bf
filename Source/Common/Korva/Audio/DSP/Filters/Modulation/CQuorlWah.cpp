/*
 * Runs a wah: one peaking section per channel, its centre, width, peak and gain blended between a
 * Lo and a Hi setting by a pedal position. TakeRecord converts parameter values into a record, and
 * UpdateModulation derives from the current record the two settings, their log ratios and the
 * follower's constants, which ProcessFrame then relies on. In auto mode an envelope follower or a
 * pair of LFO tables pushes the position away from the pedal. The reported position and the
 * response curves go through the same push and blend code as the audio.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"
#include "Korva/Audio/DSP/Filters/Modulation/RotorShapes.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

using W = CQuorlWah;
using namespace DataModel::Objects;

// Entries in one LFO cycle; phases, phase offsets and increments below are all counted in these
// entries.
constexpr int kTableSize = 4096;
// The narrowest band and the lowest centre a chained value can ask for;
// the geometric blend needs both above 0.
constexpr double kMinHalfBandwidth = 0.001;
constexpr double kMinOmega = 1e-6;

CParamInfo Gain(const char* name, double range)
{
  return CParamInfo(kReal, name, "dB", "", NewDisplay("%+.1f"), -range, range, 0.0);
}

CParamInfo Time(const char* name, double min, double max, double defaultValue)
{
  return CParamInfo(kReal, name, "ms", "", NewDisplay("%.1f"), min, max, defaultValue,
                    new CFunctionPositionMapper(kReal, Math::FunctionsLibrary::NormExp2Instance().Clone(),
                                                Math::FunctionsLibrary::NormLog2Instance().Clone(), min, max));
}

CParamInfo Frequency(const char* name, double defaultValue)
{
  return CParamInfo(kReal, name, "Hz", "", NewFrequencyDisplay(), 20.0, 22000.0, defaultValue,
                    new CLogPositionMapper(kReal, 20.0, 22000.0));
}

CParamInfo Bandwidth(const char* name)
{
  return CParamInfo(kReal, name, "Oct", "", NewFrequencyDisplay(), 0.01, 5.0, 1.0,
                    new CLogPositionMapper(kReal, 0.01, 5.0));
}

const CBaseCoreDSPFilter::CParamInfos& GetWahParamInfos()
{
  // Built on the first call and shared afterwards. Slots are addressed by parameter index, so the
  // order of these lines does not matter.
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(W::kParamsCount);
    table.GetItem(W::kInGain) = Gain("In Gain", 20.0);
    table.GetItem(W::kOutGain) = Gain("Out Gain", 20.0);
    table.GetItem(W::kPosition) = MakePercentInfo("Position", 0.0);
    table.GetItem(W::kAutoMode) = MakeOffOnInfo("Auto Mode", kBoolean);
    table.GetItem(W::kDepth) = MakePercentInfo("Depth", -100.0, 100.0, 0.0);
    table.GetItem(W::kSensitivity) = MakePercentInfo("Sensitivity", 50.0);
    // The travel ends where the value does.
    table.GetItem(W::kAttack) = Time("Attack", 0.1, 1000.0, 10.0);
    table.GetItem(W::kRelease) = Time("Release", 30.0, 2000.0, 500.0);
    table.GetItem(W::kLoFreq) = Frequency("Lo Freq", 400.0);
    table.GetItem(W::kLoBW) = Bandwidth("Lo BW");
    table.GetItem(W::kLoPeak) = Gain("Lo Peak", 40.0);
    table.GetItem(W::kLoGain) = Gain("Lo Gain", 40.0);
    table.GetItem(W::kHiFreq) = Frequency("Hi Freq", 2200.0);
    table.GetItem(W::kHiBW) = Bandwidth("Hi BW");
    table.GetItem(W::kHiPeak) = Gain("Hi Peak", 40.0);
    table.GetItem(W::kHiGain) = Gain("Hi Gain", 40.0);
    // The two names stand for 0 and 1, and UpdateModulation takes values above 0.5 as the LFO.
    table.GetItem(W::kAutoType) =
        CParamInfo(kInteger, "Auto Type", "", "", new CEnumToText("Auto Wah;LFO Wah", 0, false), 0.0, 1.0, 0.0,
                   new CLinearPositionMapper(kInteger, 0.0, 1.0));
    table.GetItem(W::kRate) = MakeLFORateInfo(10.0, 0.5);
    table.GetItem(W::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(W::kSwing) = MakePercentInfo("Swing", -100.0, 100.0, 0.0);
    table.GetItem(W::kSync) = MakeLFOSyncInfo();
    table.GetItem(W::kPhase) = MakePercentInfo("Phase", 0.0);
    return table;
  }();
  return infos;
}

const CBaseCoreDSPFilter::CCurveInfos& GetWahCurveInfos()
{
  static const CBaseCoreDSPFilter::CCurveInfos infos = [] {
    const CParamInfo frequency(kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
    const CParamInfo gain(kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
    CBaseCoreDSPFilter::CCurveInfos table;
    table.SetSize(3);
    // The order must match ResponseCurves::Bind and UpdateOutputData, which use 0 for the Lo end,
    // 1 for the current position and 2 for the Hi end.
    table.GetItem(0) = CCurveInfo("Min Pos Response", "", frequency, gain);
    table.GetItem(1) = CCurveInfo("Current Pos Response", "", frequency, gain);
    table.GetItem(2) = CCurveInfo("Max Pos Response", "", frequency, gain);
    return table;
  }();
  return infos;
}

// A time of 0 samples (or less) closes at once; otherwise nine tenths of the
// distance go in the given time.
double FollowerCoefficient(double samples)
{
  // 10 ms at 48000 Hz is 480 samples, giving about 0.9952; raised to the 480th power that leaves
  // 0.1 of the distance.
  return samples > 0.0 ? std::exp(-std::numbers::ln10 / samples) : 0.0;
}

} // namespace

// Gains and peaks are multiplied because they are held as linear factors, so their increments must
// be ratios: a step of 0.5 dB in the output gain is a factor of about 1.059, and a step of 0 dB is
// 1 and changes nothing. The other values move by plain addition.
void WahValues::Advance(const WahValues& increments)
{
  inGain *= increments.inGain;
  outGain *= increments.outGain;
  position += increments.position;
  loOmega += increments.loOmega;
  loHalfBandwidth += increments.loHalfBandwidth;
  loPeak *= increments.loPeak;
  loGain *= increments.loGain;
  hiHalfBandwidth += increments.hiHalfBandwidth;
  hiPeak *= increments.hiPeak;
  hiGain *= increments.hiGain;
  rate += increments.rate;
  syncRate += increments.syncRate;
  swing += increments.swing;
  phase += increments.phase;
}

CQuorlWah::CQuorlWah(int channels) : TModulationEffect(channels), m_cosine(kTableSize), m_pulse(kTableSize)
{
  SetInputParamsInfo(GetWahParamInfos());
  LockParam(m_inputParams.GetItem(kInGain));
  LockParam(m_inputParams.GetItem(kOutGain));
  CMTSharedMetadata slope;
  slope.AddMaxSlopeParam(1000.0);
  m_inputParams.GetItem(kPosition).SetMetadata(&slope);
  m_privateOutputParams.SetSize(1);
  m_privateOutputParams.GetItem(0) = CParamInfo(kReal, "Pedal Position", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0);
  SetOutputCurvesInfo(GetWahCurveInfos());
}

// Chains each response into its own decibel conversion and publishes the result under the same
// index, so UpdateOutputData can mark a curve dirty by the index of the response it changed.
void CQuorlWah::ResponseCurves::Bind()
{
  for (int index = 0; index < 3; ++index)
  {
    decibels[index].SetFunction(0, &responses[index]);
    decibels[index].SetFunction(1, const_cast<Math::IFunction*>(&Math::FunctionsLibrary::TodBInstance()));
    curves.Bind(index, decibels[index]);
  }
}

const IConstFilterProductInfo& CQuorlWah::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Quorl Wah", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CQuorlWah::TakeRecord(const Containers::IConstValueVector<double>& values, WahValues& record) const
{
  using Math::FunctionsLibrary::FromdB;
  // A row that is too short is refused before anything is written, so the record keeps its former
  // contents.
  if (values.GetCount() < kParamsCount)
    return false;
  // Frequencies become radians per sample: 400 Hz at 48000 Hz is about 0.0524.
  const double toAngle = 2.0 * std::numbers::pi / m_sampleRate;
  const double toSamples = m_sampleRate / 1000.0;
  record.inGain = FromdB(values.GetValue(kInGain));
  record.outGain = FromdB(values.GetValue(kOutGain));
  record.position = values.GetValue(kPosition) * 0.01;
  record.autoMode = values.GetValue(kAutoMode);
  // 100 % becomes 2, which Push multiplies by 0.25 and by an LFO term from 0 to 2, for a full push
  // of 1.
  record.depth = values.GetValue(kDepth) * 0.02;
  record.sensitivity = values.GetValue(kSensitivity) * 0.05;
  record.attack = values.GetValue(kAttack) * toSamples;
  record.release = values.GetValue(kRelease) * toSamples;
  record.loOmega = values.GetValue(kLoFreq) * toAngle;
  record.loHalfBandwidth = values.GetValue(kLoBW) * 0.5;
  // Halving the decibels gives the square root of the peak's gain: 40 dB is passed on as 10, not
  // 100.
  record.loPeak = FromdB(values.GetValue(kLoPeak) * 0.5);
  record.loGain = FromdB(values.GetValue(kLoGain));
  record.hiOmega = values.GetValue(kHiFreq) * toAngle;
  record.hiHalfBandwidth = values.GetValue(kHiBW) * 0.5;
  record.hiPeak = FromdB(values.GetValue(kHiPeak) * 0.5);
  record.hiGain = FromdB(values.GetValue(kHiGain));
  record.autoType = values.GetValue(kAutoType);
  record.rate = values.GetValue(kRate);
  record.syncRate = values.GetValue(kSyncRate);
  record.swing = values.GetValue(kSwing) * 0.01;
  record.sync = values.GetValue(kSync);
  record.phase = values.GetValue(kPhase) * -0.01;
  return true;
}

// Must run after the current record changes and before the next frame or curve is designed,
// because Design reads only the settings and ratios stored here.
void CQuorlWah::UpdateModulation()
{
  const WahValues& current = m_records[0];
  m_autoMode = current.autoMode > 0.5;
  m_lfoMode = current.autoType > 0.5;
  // Asks UpdateOutputData to redraw the two end curves as well, since they depend on these
  // settings.
  m_curvesPending = true;
  // Centres stay inside (0, pi): at and beyond Nyquist sin w turns negative
  // and the section unstable.
  m_lo = {current.loGain, current.loPeak, std::clamp(current.loOmega, kMinOmega, kMaxOmega),
          std::max(current.loHalfBandwidth, kMinHalfBandwidth)};
  m_hi = {current.hiGain, current.hiPeak, std::clamp(current.hiOmega, kMinOmega, kMaxOmega),
          std::max(current.hiHalfBandwidth, kMinHalfBandwidth)};
  // Logarithms of the Hi to Lo ratios let Design blend with one exponential per value. They need
  // all the values above 0, which the decibel conversion gives for gains and peaks and the limits
  // above give for the rest.
  m_logRatio = {std::log(m_hi.gain / m_lo.gain), std::log(m_hi.peak / m_lo.peak), std::log(m_hi.omega / m_lo.omega),
                std::log(m_hi.halfBandwidth / m_lo.halfBandwidth)};
  // The follower's law: Depth' ln((k^2 + 1) e + 1) / ln(k^2 + 2), 1 at e = 1.
  const double k2 = current.sensitivity * current.sensitivity;
  // Sensitivity 50 gives k = 2.5 and k^2 = 6.25, so an envelope of 1 yields ln(7.25 + 1) /
  // ln(8.25) = 1 before the depth is applied.
  m_sensitivityGain = k2 + 1.0;
  m_sensitivityScale = current.depth / std::log(k2 + 2.0);
  m_release = FollowerCoefficient(current.release);
  m_attack = FollowerCoefficient(current.attack);
  // The cap keeps the conversion within the range of int.
  m_releaseSamples = current.release > 0.0 ? static_cast<int>(std::min(current.release, 1e9)) : 0;
  if (m_lfoMode)
    UpdateLFOs();
}

void CQuorlWah::UpdateLFOs()
{
  const WahValues& current = m_records[0];
  m_rate = current.sync > 0.5 ? Algorithm::SyncCyclesPerBeatAt(current.syncRate) * m_sync.beatsPerSecond
                              : current.rate;
  // Without a sample rate the division is impossible, so the tables keep their previous
  // increments.
  if (m_sampleRate != 0.0)
  {
    const double increment = m_rate * kTableSize / m_sampleRate;
    m_cosine.SetIncrement(increment);
    m_pulse.SetIncrement(increment);
  }
  // Multiplying by sync removes the phase setting from a free-running LFO.
  const double locked = current.sync * current.phase;
  m_cosine.SetPhaseOffset(kTableSize * locked);
  // A positive swing starts the pulse half a cycle later, 2048 entries on, to go with its reversed
  // sign in LFOMix.
  m_pulse.SetPhaseOffset(kTableSize * ((current.swing > 0.0 ? 0.5 : 0.0) + locked));
  // A denormal or non-finite swing becomes 0, so it cannot spoil the mix.
  m_swing = NormalOrZero(static_cast<float>(current.swing));
}

bool CQuorlWah::FollowTransport(const FilterProcessRecord& record)
{
  // The cosine's position stands for both tables, which are given the same increment and advanced
  // together.
  return Algorithm::UpdateTempoSync(m_sync, record.transport, m_sampleRate, m_cosine.GetCyclePosition(0.0),
                                    Algorithm::SyncCyclesPerBeatRounded(m_records[0].syncRate));
}

float CQuorlWah::LFOMix(double position1, double position2) const
{
  const float r1 = m_cosine.Read(position1);
  const float r2 = m_pulse.Read(position2);
  // The weights' magnitudes add up to 1 for a swing between -1 and 1: at 0 the cosine is heard
  // alone, at either end the pulse alone, and a positive swing inverts the pulse.
  return (1.0f - std::fabs(m_swing)) * r1 - m_swing * r2;
}

double CQuorlWah::Push(float lfoMix, double envelope) const
{
  const WahValues& current = m_records[0];
  double push = 0.0;
  // A mix from -1 to +1 becomes 0 to 2, so the LFO pushes only in the direction of the depth's
  // sign and rests at 0.
  if (m_lfoMode)
    push = 0.25 * current.depth * (lfoMix + 1.0);
  else
    push = m_sensitivityScale * std::log(m_sensitivityGain * envelope + 1.0);
  // A depth above 50 % makes the follower exceed 1 at full level; the limit keeps the push from
  // carrying the position past either end of the pedal.
  return std::clamp(push, -1.0, 1.0);
}

// A positive "Depth" pushes toward the pedal's far end, a negative one
// toward its rest.
double CQuorlWah::PushedPosition(double push) const
{
  // From 0.4, a push of 0.5 with positive depth gives 0.4 + 0.6 x 0.5 = 0.7, and a push of -0.5
  // with negative depth gives 0.4 - 0.2 = 0.2.
  const double p = m_records[0].position;
  return m_records[0].depth > 0.0 ? p + (1.0 - p) * push : p + p * push;
}

// Fills c with the peaking section for position p and returns the overall gain separately, so the
// caller must apply it.
double CQuorlWah::Design(double p, Algorithm::BiquadCoefficients<double>& c) const
{
  // The blend is geometric: between 400 and 2200 Hz, p = 0.5 gives about 938 Hz. The centre is
  // capped again because a position outside 0 to 1 carries it beyond the two settings.
  const double omega = std::min(m_lo.omega * std::exp(p * m_logRatio.omega), kMaxOmega);
  const double halfBandwidth = m_lo.halfBandwidth * std::exp(p * m_logRatio.halfBandwidth);
  const double peak = m_lo.peak * std::exp(p * m_logRatio.peak);
  BiquadDesigns::Peaking(omega, halfBandwidth * std::sin(omega), peak, c);
  return m_lo.gain * std::exp(p * m_logRatio.gain);
}

// Designs an end setting directly, without the blend's exponentials. The setting's gain is not
// part of c.
void CQuorlWah::DesignSetting(const Setting& setting, Algorithm::BiquadCoefficients<double>& c)
{
  BiquadDesigns::Peaking(setting.omega, setting.halfBandwidth * std::sin(setting.omega), setting.peak, c);
}

// Handles one sample of every channel in place. The input gain comes first, so the follower hears
// the level after it, and the position must be settled before the section is designed.
void CQuorlWah::ProcessFrame(double* frame)
{
  const WahValues& current = m_records[0];
  const int channels = static_cast<int>(m_channels.size());
  double sum = 0.0;
  for (int channel = 0; channel < channels; ++channel)
  {
    frame[channel] *= current.inGain;
    sum += frame[channel];
  }
  double p = current.position;
  if (m_autoMode)
  {
    float mix = 0.0f;
    if (m_lfoMode)
    {
      // The lock's correction is in samples; each increment turns it into entries for this read
      // only.
      const double s = current.sync * m_sync.currentOffset;
      mix = LFOMix(m_cosine.GetPhase() + m_cosine.GetPhaseOffset() + s * m_cosine.GetIncrement(),
                   m_pulse.GetPhase() + m_pulse.GetPhaseOffset() + s * m_pulse.GetIncrement());
      // Stepped once per frame, not per channel, so all channels share one sweep. Wrapping is left
      // to EndSamples.
      m_cosine.SetPhase(m_cosine.GetPhase() + m_cosine.GetIncrement());
      m_pulse.SetPhase(m_pulse.GetPhase() + m_pulse.GetIncrement());
      m_sync.Smooth();
    }
    else if (channels > 0)
    {
      // The channels are averaged before the magnitude is taken, so opposite signs cancel: 0.5 and
      // -0.5 give a level of 0.
      const double level = std::fabs(sum / channels);
      // Attack applies while the level is above the envelope, release otherwise. A coefficient of
      // 0 moves the envelope to the level at once.
      const double coefficient = level > m_envelope ? m_attack : m_release;
      m_envelope = FlushTiny((m_envelope - level) * coefficient + level);
    }
    p = PushedPosition(Push(mix, m_envelope));
  }
  Algorithm::BiquadCoefficients<double> c;
  // One set of coefficients serves all channels, while each channel keeps its own filter state.
  const double gain = Design(p, c) * current.outGain;
  for (int index = 0; index < channels; ++index)
    frame[index] = gain * Algorithm::RunBiquadSection(c, m_channels[static_cast<size_t>(index)].state, frame[index]);
}

// Brings back the phases that ProcessFrame lets run on, so they do not grow from block to block.
void CQuorlWah::EndSamples()
{
  m_cosine.WrapPhase();
  m_pulse.WrapPhase();
}

// Finds the position as ProcessFrame does but changes no state, so it can be asked for at any
// point between frames.
double CQuorlWah::CurrentPedalPosition() const
{
  if (!m_autoMode)
    return m_records[0].position;
  float mix = 0.0f;
  if (m_lfoMode)
  {
    // The cosine's cycle position, in samples, serves both tables; each then adds its own phase
    // offset.
    const double q = m_records[0].sync * m_sync.currentOffset + m_cosine.GetCyclePosition(0.0);
    mix = LFOMix(m_cosine.GetPhaseOffset() + q * m_cosine.GetIncrement(),
                 m_pulse.GetPhaseOffset() + q * m_pulse.GetIncrement());
  }
  return PushedPosition(Push(mix, m_envelope));
}

double CQuorlWah::GetModulationPhase() const
{
  // The phase offset is left out, so this is the sweep's own phase plus the lock's correction.
  const double position = m_cosine.GetPhase() + m_records[0].sync * m_sync.currentOffset * m_cosine.GetIncrement();
  const double phase = std::fmod(position / kTableSize, 1.0);
  // fmod can return a negative remainder: -0.25 is reported as 0.75.
  return phase < 0.0 ? phase + 1.0 : phase;
}

bool CQuorlWah::UpdateOutputParams()
{
  const double value = 100.0 * CurrentPedalPosition();
  // The comparison is exact, so the smallest movement counts as a change and only an identical
  // value returns false.
  if (value == m_outputValues.GetValue(0))
    return false;
  m_outputValues.SetValue(0, value);
  return true;
}

// The gain goes into the numerator alone, which scales the whole response without altering its
// shape. False means the curve already had these coefficients and need not be marked dirty.
bool CQuorlWah::Store(Functions::CBiquadGain& curve, const Algorithm::BiquadCoefficients<double>& c, double gain)
{
  const double b0 = c.b0 * gain;
  const double b1 = c.b1 * gain;
  const double b2 = c.b2 * gain;
  if (curve.GetInputCoeff0() == b0 && curve.GetInputCoeff1() == b1 && curve.GetInputCoeff2() == b2 &&
      curve.GetOutputCoeff1() == c.a1 && curve.GetOutputCoeff2() == c.a2)
    return false;
  curve.SetCoefficients(b0, b1, b2, c.a1, c.a2);
  return true;
}

bool CQuorlWah::UpdateOutputData()
{
  // In auto mode the position can move without a parameter change, so the current curve is checked
  // on every call.
  if (!m_curvesPending && !m_autoMode)
    return false;
  for (auto& response : m_curves.responses)
    response.SetSampleRate(m_sampleRate);
  Algorithm::BiquadCoefficients<double> c;
  // The curve carries the blended gain only; the input and output gains are not drawn.
  const double gain = Design(CurrentPedalPosition(), c);
  if (Store(m_curves.responses[1], c, gain))
    m_curves.curves.SetDirty(1);
  // The end curves depend on the settings and not on the position, so they are redesigned only
  // after UpdateModulation.
  if (m_curvesPending)
  {
    m_curvesPending = false;
    DesignSetting(m_lo, c);
    if (Store(m_curves.responses[0], c, m_lo.gain))
      m_curves.curves.SetDirty(0);
    DesignSetting(m_hi, c);
    if (Store(m_curves.responses[2], c, m_hi.gain))
      m_curves.curves.SetDirty(2);
  }
  return true;
}

void CQuorlWah::OnSkipSamples(int samples)
{
  if (samples <= 0)
    return;
  // The filter history belongs to samples before the gap and would ring into the audio after it.
  for (Channel& channel : m_channels)
    channel.state = {};
  // Both tables move on by the skipped length, so the sweep resumes where it would have been.
  m_cosine.Advance(samples);
  m_pulse.Advance(samples);
}

void CQuorlWah::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_channels.resize(static_cast<size_t>(PrepareChannels()));
  // The tables are filled before any LFO read; the offsets and increments come from UpdateLFOs.
  m_cosine.FillWithFunction(RotorCosine);
  m_pulse.FillWithFunction(RotorPulse);
  // The exponent leaves a tenth of the lock's correction after 20 ms, or 960 samples at 48000 Hz.
  // Without a sample rate the factor is 1.
  m_sync.smoothing = m_sampleRate > 0.0 ? 1.0 - std::exp(-50.0 * std::numbers::ln10 / m_sampleRate) : 1.0;
}

void CQuorlWah::OnReset()
{
  for (Channel& channel : m_channels)
    channel.state = {};
  m_envelope = 0.0;
  m_cosine.SetPhase(0.0);
  m_pulse.SetPhase(0.0);
  // Target and current offset are cleared together; otherwise the restarted sweep would still
  // glide toward an old correction.
  m_sync.targetOffset = 0.0;
  m_sync.currentOffset = 0.0;
}

} // namespace Korva::Audio::DSP::Filters
