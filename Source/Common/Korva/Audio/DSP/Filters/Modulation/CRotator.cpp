/*
 * Simulates a rotating loudspeaker by deriving one rotor value h, about -1 to 1, per channel and
 * frame, and letting it drive delay, gain and low-pass together. TakeRecord turns the parameters
 * into m_records[0], and UpdateModulation derives from that the target rate, glide coefficients
 * and sweep limits, so it must run before ProcessFrame uses them. FollowTransport supplies the
 * tempo-lock correction, which MoveRate blends in frame by frame along with the rate. All channels
 * share one rate and one correction; each rotor has its own table phases and filter state.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"
#include "Korva/Audio/DSP/Filters/Modulation/RotorShapes.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

using R = CRotator;
using namespace DataModel::Objects;

// The same 4096 that Rotor passes to its two tables, and the two must stay equal. Phases, offsets
// and increments are counted in table entries, so a quarter turn is an offset of 1024.
constexpr int kTableSize = 4096;
// ln 10 in single precision, as the rate and glide times have always used.
constexpr double kLn10 = 2.3025851249694824;
// "Hi Cut" at or above this is off ("--").
constexpr double kHiCutOff = 21999.99;

CParamInfo HiCut()
{
  // The display shares kHiCutOff with UpdateModulation, so "--" appears at the same setting where
  // the low-pass is switched out.
  auto* display = new CParamValueToTextWithOffCeiling("%.2f", "--", true, "{value}", kHiCutOff);
  display->SetSignificantDigits(3);
  display->SetDropTrailingZeros(true);
  display->SetAddSpaceAfterValue(true);
  return CParamInfo(kReal, "Hi Cut", "Hz", "", display, 20.0, 22000.0, 5000.0,
                    new CLogPositionMapper(kReal, 20.0, 22000.0));
}

CParamInfo RotorRate(const char* name, double defaultValue)
{
  // The range starts at 0 rpm, where the plain logarithmic scale used for "Hi Cut" has no value,
  // hence a mapper built from a function and its inverse.
  return CParamInfo(kReal, name, "rpm", "", NewDisplay("%.0f"), 0.0, 1200.0, defaultValue,
                    new CFunctionPositionMapper(kReal, Math::FunctionsLibrary::NormExp1Instance().Clone(),
                                                Math::FunctionsLibrary::NormLog1Instance().Clone(), 0.0, 1200.0));
}

CParamInfo Seconds(const char* name)
{
  // The default of 0 s gives an ApproachCoefficient of 1, so by default the speed changes without
  // a glide.
  return CParamInfo(kReal, name, "s", "", NewDisplay("%.2f"), 0.0, 5.0, 0.0);
}

const CBaseCoreDSPFilter::CParamInfos& GetRotatorParamInfos()
{
  // Built once, on the first call, and then shared by every instance. Entries are placed by enum
  // value, so a new parameter needs an entry here, a field in RotatorValues and a line in both
  // TakeRecord and Advance.
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(R::kParamsCount);
    table.GetItem(R::kTremolo) = MakePercentInfo("Tremolo", 20.0);
    table.GetItem(R::kDoppler) = MakePercentInfo("Doppler", 0.0, 200.0, 100.0);
    table.GetItem(R::kHiCut) = HiCut();
    // Values between the two items blend the rates.
    table.GetItem(R::kSpeed) = CParamInfo(kReal, "Speed", "", "", new CEnumToText("Slow;Fast", 0, true), 0.0, 1.0, 0.0);
    table.GetItem(R::kBrake) = MakeOffOnInfo("Brake", kBoolean);
    table.GetItem(R::kReverse) = MakeOffOnInfo("Reverse", kInteger);
    table.GetItem(R::kWarping) = MakePercentInfo("Warping", -100.0, 100.0, 0.0);
    table.GetItem(R::kLoRate) = RotorRate("Lo Rate", 60.0);
    table.GetItem(R::kHiRate) = RotorRate("Hi Rate", 300.0);
    table.GetItem(R::kSyncLoRate) = MakeFastTopSyncRateInfo("Sync Lo Rate", Algorithm::kSyncQuarterNoteIndex);
    table.GetItem(R::kSyncHiRate) = MakeFastTopSyncRateInfo("Sync Hi Rate", 7);
    table.GetItem(R::kAccel) = Seconds("Accel");
    table.GetItem(R::kDecel) = Seconds("Decel");
    table.GetItem(R::kLevel) = MakePercentInfo("Level", 100.0);
    table.GetItem(R::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(R::kDryWet) = MakePercentInfo("Dry-Wet", 100.0);
    table.GetItem(R::kSync) = MakeLFOSyncInfo();
    table.GetItem(R::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(R::kResetLFO) = CParamInfo(kTrigger, "Reset LFO", "", "", nullptr, 0.0, 100.0, 0.0);
    return table;
  }();
  return infos;
}

const CBaseCoreDSPFilter::CParamInfos& GetRotatorOutputInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    // Must cover every value of the Output enum, because the constructor sizes and fills
    // m_privateOutputParams from this table.
    table.SetSize(2);
    table.GetItem(R::kLFOOutput) = CParamInfo(kReal, "LFO", "%", "", nullptr, 0.0, 100.0, 0.0);
    table.GetItem(R::kAngleOutput) = CParamInfo(kReal, "Angle", "deg", "", nullptr, 0.0, 360.0, 0.0);
    return table;
  }();
  return infos;
}

// 1 - exp(-ln 10 / time): nine tenths of a change in the time; a time of 0
// jumps.
double ApproachCoefficient(double samples)
{
  // For 1 s at 48 kHz the result is about 0.000048, and after 48000 steps a tenth of the gap
  // remains. The test for a positive time also avoids dividing by zero.
  return samples > 0.0 ? 1.0 - std::exp(-kLn10 / samples) : 1.0;
}

} // namespace

// Adds one step to each ramped field. An increment in reset has no effect, so a switch is never
// seen at a value between its settings.
void RotatorValues::Advance(const RotatorValues& increments)
{
  tremolo += increments.tremolo;
  doppler += increments.doppler;
  cutoff += increments.cutoff;
  speed += increments.speed;
  brake += increments.brake;
  reverse += increments.reverse;
  warping += increments.warping;
  slowRate += increments.slowRate;
  fastRate += increments.fastRate;
  slowSync += increments.slowSync;
  fastSync += increments.fastSync;
  accel += increments.accel;
  decel += increments.decel;
  level += increments.level;
  spread += increments.spread;
  dryWet += increments.dryWet;
  sync += increments.sync;
  dephase += increments.dephase;
}

CRotator::CRotator(const Config& config) : TModulationEffect(config.channels)
{
  SetInputParamsInfo(GetRotatorParamInfos());
  CMTSharedMetadata slope;
  slope.AddMaxSlopeParam(2.0);
  m_inputParams.GetItem(kReverse).SetMetadata(&slope);
  const auto& outputs = GetRotatorOutputInfos();
  m_privateOutputParams.SetSize(outputs.GetCount());
  for (int index = 0; index < outputs.GetCount(); ++index)
    m_privateOutputParams.GetItem(index) = outputs.GetItem(index);
}

const IConstFilterProductInfo& CRotator::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Rotator", "1.0", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CRotator::TakeRecord(const Containers::IConstValueVector<double>& values, RotatorValues& record) const
{
  // A list that is too short is refused before anything is written, so the record keeps its
  // previous contents.
  if (values.GetCount() < kParamsCount)
    return false;
  record.tremolo = values.GetValue(kTremolo) * 0.005;
  // At 48 kHz m_dopplerUnit is 96 samples, so "Doppler" 100 gives a depth of 48 samples and 200
  // gives the full 96.
  record.doppler = values.GetValue(kDoppler) * 0.005 * m_dopplerUnit;
  record.cutoff = values.GetValue(kHiCut) * 2.0 * std::numbers::pi / m_sampleRate;
  record.speed = values.GetValue(kSpeed);
  record.brake = values.GetValue(kBrake);
  // Doubled so that 1 - reverse is the direction: 0 gives +1 and 2 gives -1, with a ramp between
  // them passing through 0.
  record.reverse = values.GetValue(kReverse) * 2.0;
  record.warping = values.GetValue(kWarping) * 0.01;
  record.slowRate = values.GetValue(kLoRate) / 60.0;
  record.fastRate = values.GetValue(kHiRate) / 60.0;
  record.slowSync = values.GetValue(kSyncLoRate);
  record.fastSync = values.GetValue(kSyncHiRate);
  record.accel = values.GetValue(kAccel) * m_sampleRate;
  record.decel = values.GetValue(kDecel) * m_sampleRate;
  record.level = values.GetValue(kLevel) * 0.01;
  record.spread = values.GetValue(kSpread) * 0.01;
  record.dryWet = values.GetValue(kDryWet) * 0.01;
  record.sync = values.GetValue(kSync);
  record.dephase = values.GetValue(kDephase) * 0.01;
  record.reset = values.GetValue(kResetLFO);
  return true;
}

// Every crossing of 0.5, up or down, starts the rotors again at phase 0.
void CRotator::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  TModulationEffect::OnInputParamsChanged(values);
  if (m_sampleRate == 0.0 || values.GetCount() < kParamsCount)
    return;
  // The latch remembers which side of 0.5 the value was on, so repeated updates with the same
  // value do not restart the rotors.
  const bool reset = m_records[0].reset > 0.5;
  if (reset != m_resetLatch)
  {
    m_resetLatch = reset;
    ResetPhases();
  }
}

void CRotator::ResetPhases()
{
  for (Rotor& rotor : m_rotors)
  {
    rotor.cosine.SetPosition(0);
    rotor.pulse.SetPosition(0);
  }
}

void CRotator::UpdateModulation()
{
  const RotatorValues& current = m_records[0];
  m_accel = ApproachCoefficient(current.accel);
  m_decel = ApproachCoefficient(current.decel);
  if (current.sync > 0.5)
  {
    // "Speed" blends the note-value indices, not the resulting rates, and the table lookup
    // follows. Without sync it blends the rates themselves: 60 and 300 rpm at 0.5 give 1 + (5 - 1)
    // * 0.5 = 3 turns per second.
    const double blended = current.slowSync + (current.fastSync - current.slowSync) * current.speed;
    m_targetRate = Algorithm::SyncCyclesPerBeatAt(blended) * m_sync.beatsPerSecond;
  }
  else
    m_targetRate = current.slowRate + (current.fastRate - current.slowRate) * current.speed;
  if (current.brake > 0.5)
  {
    // Clearing m_rate as well skips the "Decel" glide. Once the brake is released the target rises
    // above 0 and the rate climbs from rest with the "Accel" coefficient.
    m_targetRate = 0.0;
    m_rate = 0.0;
  }
  // A cut-off at or beyond the top of the sweep is held there: above pi
  // radians per sample the section would turn unstable.
  m_lowPassOn = current.cutoff < 2.0 * std::numbers::pi * kHiCutOff / m_sampleRate;
  // The lower bound keeps the logarithm below finite. For 5 kHz at 48 kHz the cut-off is 0.654 and
  // the span ln(2.827 / 0.654), about 1.46.
  m_cutoff = std::clamp(current.cutoff, 1e-6, m_maxAngle);
  m_logCutoffSpan = std::log(m_maxAngle / m_cutoff);
  m_warping = NormalOrZero(static_cast<float>(current.warping));
}

bool CRotator::FollowTransport(const FilterProcessRecord& record)
{
  // While the rate moves the lock waits, so the correction does not chase
  // a moving cycle.
  if (m_rotors.empty() || (m_started && !(std::fabs(m_targetRate - m_rate) < 0.001)))
    return false;
  // The negated comparison above also treats a rate that is not a number as still moving. The
  // first rotor stands for all of them, since they turn at one rate and differ only in offset. The
  // lock takes the rounded note index, while UpdateModulation uses the fractional one.
  const RotatorValues& current = m_records[0];
  const double blended = current.slowSync + (current.fastSync - current.slowSync) * current.speed;
  const bool changed = Algorithm::UpdateTempoSync(m_sync, record.transport, m_sampleRate,
                                                  m_rotors[0].cosine.GetCyclePosition(0.0),
                                                  Algorithm::SyncCyclesPerBeatRounded(blended));
  if (m_started)
    return changed;
  // The first block starts at the targets, already on the correction.
  UpdateModulation();
  // UpdateModulation has to come first, because it sets the target copied into m_rate. Starting
  // delay, rate and correction at their final values avoids an audible glide at the start.
  m_lines.SetDelay(current.doppler);
  m_rate = m_targetRate;
  m_applied = (current.brake == 0.0 ? 1.0 : 0.0) * m_sync.currentOffset * current.sync;
  m_started = true;
  return false;
}

// A pending restore waits for the brake: only a stopped rotor is put back.
void CRotator::BeginSamples()
{
  // Taken once here and used for every frame until the next call.
  m_idle = IsIdle();
  if (m_pendingPosition >= 0.0 && m_records[0].brake > 0.5)
  {
    for (Rotor& rotor : m_rotors)
    {
      // Only one position is stored, so all rotors get the same one; "Spread" and "Dephase" are
      // added later as offsets. The pulse must move with the cosine, or the warped shape would
      // change.
      rotor.cosine.SetNormalizedPhase(m_pendingPosition);
      rotor.pulse.SetNormalizedPhase(m_pendingPosition);
    }
    // Negative means nothing is pending, so the restore happens once and does not pull the rotor
    // back in later blocks.
    m_pendingPosition = -1.0;
  }
}

void CRotator::MoveRate(double correction)
{
  const RotatorValues& current = m_records[0];
  const double locked = correction * current.sync;
  // While the rate glides, the correction closes in on its goal with the same coefficient, so it
  // does not jump when the rate arrives. Once the two rates are equal it follows the lock
  // directly, or is 0 under the brake.
  if (m_targetRate != m_rate)
  {
    const double coefficient = m_targetRate > m_rate ? m_accel : m_decel;
    m_rate = FlushTiny(m_rate + (m_targetRate - m_rate) * coefficient);
    m_applied = FlushTiny(m_applied + (locked - m_applied) * coefficient);
  }
  else
    m_applied = FlushTiny((current.brake == 0.0 ? 1.0 : 0.0) * locked);
}

double CRotator::RotorValue(const Rotor& rotor, double cosinePosition, double pulsePosition, float warping)
{
  const float a = rotor.cosine.Read(cosinePosition);
  const float b = rotor.pulse.Read(pulsePosition);
  // Positive warping subtracts the pulse, which callers then read half a turn further on; negative
  // warping adds it at the cosine's own position. At 0 only the cosine remains, at either extreme
  // only the pulse.
  return (1.0f - std::fabs(warping)) * a - warping * b;
}

void CRotator::ProcessFrame(double* frame)
{
  const RotatorValues& current = m_records[0];
  m_sync.Smooth();
  const double depth = m_lines.Glide(current.doppler);
  MoveRate(m_sync.currentOffset);
  const int rotors = static_cast<int>(m_rotors.size());
  if (rotors == 0)
    return;
  // With two channels and "Spread" at 100 %, step is 0.5 and the offsets are +0.25 and -0.25 turn,
  // plus "Dephase". "Reverse" flips the sign of step and so swaps the two.
  const double direction = 1.0 - current.reverse;
  const float step = static_cast<float>(direction * current.spread / rotors);
  const double start = static_cast<float>(0.5 * step) + current.dephase;
  // Table entries per sample: 300 rpm is 5 turns per second, which at 48 kHz gives 5 * 4096 /
  // 48000, about 0.43.
  const double increment = m_sampleRate != 0.0 ? m_rate * kTableSize / m_sampleRate : 0.0;
  const double level = current.level * current.level;
  for (int index = 0; index < rotors; ++index)
  {
    Rotor& rotor = m_rotors[static_cast<size_t>(index)];
    const double offset = start - static_cast<float>(index * step);
    if (m_sampleRate != 0.0)
    {
      rotor.cosine.SetIncrement(increment);
      rotor.pulse.SetIncrement(increment);
      rotor.cosine.SetPhaseOffset(kTableSize * offset);
      rotor.pulse.SetPhaseOffset(kTableSize * (m_warping > 0.0f ? offset + 0.5 : offset));
    }
    // m_applied is multiplied by the increment, so the correction counts in samples. It shifts
    // only the reading position; the stored phases run on without it.
    const double h = RotorValue(
        rotor, rotor.cosine.GetPhase() + rotor.cosine.GetPhaseOffset() + m_applied * rotor.cosine.GetIncrement(),
        rotor.pulse.GetPhase() + rotor.pulse.GetPhaseOffset() + m_applied * rotor.pulse.GetIncrement(), m_warping);
    rotor.cosine.SetPhase(rotor.cosine.GetPhase() + rotor.cosine.GetIncrement());
    rotor.pulse.SetPhase(rotor.pulse.GetPhase() + rotor.pulse.GetIncrement());
    if (m_idle)
    {
      // The phases have already moved on, so the rotor keeps turning during silence while the
      // delay line and filter are left alone.
      frame[index] = 0.0;
      continue;
    }
    const double x = frame[index];
    // No delay facing the listener, the whole depth facing away.
    m_lines.Write(index, x);
    const double delayed = m_lines.Read(index, (1.0 - h) * depth * 0.5);
    // Facing away, h = -1, "Tremolo" 20 gives 1 - 2 * 0.1 = 0.8, squared to 0.64. At 100 the gain
    // there reaches 0; facing the listener it is always 1.
    const double gain = (h - 1.0) * current.tremolo + 1.0;
    double y = gain * gain * delayed;
    if (m_lowPassOn)
    {
      // "Hi Cut" facing away, the top of the band facing the listener.
      const double omega = m_cutoff * std::exp(m_logCutoffSpan * (h + 1.0) * 0.5);
      Algorithm::BiquadCoefficients<double>& c = rotor.lowPass;
      // The section is designed anew for each frame because h moves the cut-off. Halfway, at h =
      // 0, it is the geometric mean of both ends: 5 kHz and 21.6 kHz give about 10.4 kHz.
      BiquadDesigns::LowPass(omega, std::sin(omega) * 0.7071067811865476, c);
      y = Algorithm::RunBiquadSection(c, rotor.state, y);
    }
    // "Level" scales only the wet part, and by its square, so 50 % gives a quarter. "Dry-Wet" at 0
    // returns the input unchanged.
    frame[index] = x + (y * level - x) * current.dryWet;
  }
}

void CRotator::EndSamples()
{
  for (Rotor& rotor : m_rotors)
  {
    // ProcessFrame only adds to the phases, so they are brought back into the table's range here,
    // after the frames.
    rotor.cosine.WrapPhase();
    rotor.pulse.WrapPhase();
  }
}

void CRotator::OnSkipSamples(int samples)
{
  for (Rotor& rotor : m_rotors)
  {
    // Moves the tables with the increment last set by ProcessFrame; the rate glide and the
    // correction stand still during the skip.
    rotor.cosine.Advance(samples);
    rotor.pulse.Advance(samples);
  }
}

double CRotator::GetRotorPhase(int channel) const
{
  // The index is not checked: channel must be from 0 to below the number of rotors.
  return m_rotors[static_cast<size_t>(channel)].cosine.GetNormalizedPhase(m_applied);
}

void CRotator::ComputeOutputParams()
{
  if (m_rotors.empty())
  {
    // 50 is the middle of the range, the same as a rotor value of 0 gives below.
    m_outputValues.SetValue(kLFOOutput, 50.0);
    m_outputValues.SetValue(kAngleOutput, 0.0);
    return;
  }
  const RotatorValues& current = m_records[0];
  const Rotor& rotor = m_rotors[0];
  const double cosineOffset = kTableSize * current.dephase;
  const double pulseOffset = kTableSize * (m_warping > 0.0f ? current.dephase + 0.5 : current.dephase);
  // The clamp matters because asin of a value even slightly outside -1 to 1 is not a number.
  const double v = std::clamp(
      RotorValue(rotor, rotor.cosine.GetPhase() + cosineOffset + m_applied * rotor.cosine.GetIncrement(),
                 rotor.pulse.GetPhase() + pulseOffset + m_applied * rotor.pulse.GetIncrement(), m_warping),
      -1.0, 1.0);
  // fmod keeps the sign of its argument, so a negative phase needs the added turn to land in 0 to
  // 1.
  double q = std::fmod(rotor.cosine.GetNormalizedPhase(m_applied) + current.dephase, 1.0);
  if (q < 0.0)
    q += 1.0;
  const double e = std::asin(v) * 57.29577951308232;
  // The arcsine alone cannot tell the two halves of a turn apart, so q chooses. In the first half
  // v = 1, 0, -1 gives 0, 90, 180 degrees; in the second, v = 0 gives 270. "Reverse" negates the
  // angle, and the next step brings it back above 0.
  double angle = (1.0 - current.reverse) * (q < 0.5 ? 90.0 - e : 270.0 + e);
  if (angle < 0.0)
    angle += 360.0;
  m_outputValues.SetValue(kLFOOutput, 50.0 + 50.0 * v);
  m_outputValues.SetValue(kAngleOutput, angle);
}

void CRotator::CaptureDSPState()
{
  // -1 means there is no angle to restore, which BeginSamples recognises by its sign. The position
  // is stored without correction or offsets, matching how it is put back.
  m_state.position = !m_rotors.empty() && m_records[0].brake > 0.5 ? m_rotors[0].cosine.GetNormalizedPhase(0.0) : -1.0;
}

void CRotator::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int channels = PrepareChannels();
  m_rotors.resize(static_cast<size_t>(channels));
  // Must be known before the lines are prepared, since it is also the longest delay that "Doppler"
  // can ask for: 96 samples at 48 kHz.
  m_dopplerUnit = m_sampleRate * static_cast<double>(0.002f);
  m_lines.Prepare(channels, static_cast<int>(m_dopplerUnit + 0.5), m_sampleRate);
  for (Rotor& rotor : m_rotors)
  {
    rotor.cosine.FillWithFunction(RotorCosine);
    rotor.pulse.FillWithFunction(RotorPulse);
  }
  // Up to about 48.9 kHz the 0.9 pi limit applies, giving 21.6 kHz at 48 kHz; at higher rates 22
  // kHz does. UpdateModulation clamps to this value, so it has to be set before the call below.
  m_maxAngle = m_sampleRate > 0.0 ? std::min(0.9 * std::numbers::pi, 2.0 * std::numbers::pi * 22000.0 / m_sampleRate)
                                  : 1.0;
  m_sync.smoothing = m_sampleRate > 0.0 ? 1.0 - std::exp(-230.25850929940458 / m_sampleRate) : 1.0;
  UpdateModulation();
}

void CRotator::OnReset()
{
  // Makes the next FollowTransport take its first-block path again and set the delay, rate and
  // correction from the values current then.
  m_started = false;
  m_sync.targetOffset = 0.0;
  m_sync.currentOffset = 0.0;
  m_lines.SetDelay(m_records[0].doppler);
  m_rate = m_targetRate;
  m_applied = 0.0;
  m_lines.Clear();
  for (Rotor& rotor : m_rotors)
    rotor.state = {};
  ResetPhases();
}

} // namespace Korva::Audio::DSP::Filters
