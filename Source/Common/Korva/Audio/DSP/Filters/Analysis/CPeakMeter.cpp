/*
 * Measures each channel's peak envelope, a slower peak hold that follows it, the largest envelope
 * value and a clip flag. With fewer than kWorkerChannels inputs, DoProcess measures on the calling
 * thread; otherwise it pushes blocks into m_exchange and RunWorkerStep measures them on a
 * background worker. Both ways end in WriteSnapshot, which copies the state into one half of
 * m_banks, and UpdateOutputParams converts the half at m_published to decibels. With a worker, the
 * exchange's output lock guards the flip between the halves, and the envelopes belong to the
 * worker until it is stopped.
 */
#include "Korva/Audio/DSP/Filters/Analysis/CPeakMeter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

CParamInfo MakeMillisecondsInfo(const char* name, double maximum, double defaultValue)
{
  return CParamInfo(DataModel::Objects::kReal, name, "ms", "", new CParamValueToText("%.0f", false, "{value}"), 0.0,
                    maximum, defaultValue);
}

// Built once on the first call and shared by every meter. Each entry is placed by its input index,
// so the order of the assignments does not matter.
const CBaseCoreDSPFilter::CParamInfos& GetInputInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos built;
    built.SetSize(CPeakMeter::kInputsCount);
    built.GetItem(CPeakMeter::kAttack) = MakeMillisecondsInfo("Attack", 1000.0, 0.0);
    built.GetItem(CPeakMeter::kHold) = MakeMillisecondsInfo("Hold", 500.0, 0.0);
    built.GetItem(CPeakMeter::kRelease) = MakeMillisecondsInfo("Release", 3000.0, 400.0);
    built.GetItem(CPeakMeter::kMeterHold) = MakeMillisecondsInfo("Meter Hold", 3000.0, 1500.0);
    built.GetItem(CPeakMeter::kHoldResetSpeed) =
        CParamInfo(DataModel::Objects::kReal, "Hold Reset Speed", "dB/s", "",
                   new CParamValueToText("%.0f", false, "{value}"), 0.0, 60.0, 15.0);
    built.GetItem(CPeakMeter::kClipReset) = CParamInfo(DataModel::Objects::kTrigger, "Clip Reset", "",
                                                       "Resets the Clip Memory when value changes", nullptr, 0.0, 1.0);
    built.GetItem(CPeakMeter::kMaxPeakReset) =
        CParamInfo(DataModel::Objects::kTrigger, "Max Peak Reset", "", "Resets the Max Value Memory when value changes",
                   nullptr, 0.0, 1.0);
    return built;
  }();
  return infos;
}

// Two channels side by side, one in each lane: each sample's steps depend
// on the one before, so the two channels' steps run in the same
// instructions. The steps pick their results with lane masks, never with
// branches: a meter's input rises and falls from one sample to the next,
// which a branch predictor cannot follow. The hold counters are counted in
// doubles, exact for every count a hold reaches.
using TLanes = double __attribute__((vector_size(16)));
using TLaneMask = std::int64_t __attribute__((vector_size(16)));

// Both lanes carry the same numbers. The hold lengths are doubles because they are compared with
// counters kept in doubles.
struct SLaneCoefficients
{
  TLanes attack;
  TLanes release;
  TLanes holdSamples;
  TLanes meterHoldSamples;
  TLanes holdFall;
};

// The running state of two channels between LoadLane and StoreLane. A lane of clipped is either
// all ones or all zeros, so comparison masks can be merged into it directly.
struct SChannelLanes
{
  TLanes value;
  TLanes maximum;
  TLanes envelopeHeld;
  TLanes holdValue;
  TLanes holdHeld;
  TLaneMask clipped;
};

constexpr TLanes kZeroLanes = {0.0, 0.0};
constexpr TLanes kOneLanes = {1.0, 1.0};
// Values this close to zero (a biased exponent below 2) stop the envelope
// instead of decaying for ever through denormals.
constexpr TLanes kNearZeroLanes = {0x1p-1021, 0x1p-1021};
constexpr TLaneMask kMagnitudeBits = {0x7fffffffffffffff, 0x7fffffffffffffff};

inline TLanes FlushNearZero(TLanes value)
{
  // Clearing the sign bit gives the absolute value without a branch, so tiny negative values are
  // flushed as well.
  const TLanes magnitude = reinterpret_cast<TLanes>(reinterpret_cast<TLaneMask>(value) & kMagnitudeBits);
  return magnitude < kNearZeroLanes ? kZeroLanes : value;
}

// One sample of each lane's channel: the envelope (the attack while the
// input rises above it; else the hold, then the release), then the peak
// hold that follows it (held, then falling).
inline void MeasureLanes(SChannelLanes& s, TLanes magnitude, const SLaneCoefficients& c)
{
  // An input equal to the envelope does not count as rising, so a steady level uses up the hold.
  const TLaneMask rising = magnitude > s.value;
  const TLaneMask holding = ~rising & (s.envelopeHeld < c.holdSamples);
  const TLanes decay = rising ? c.attack : c.release;
  // Moves the envelope towards the input and keeps the decay's share of the distance: from 1.0
  // towards 0.0 with a decay of 0.5 it lands on 0.5. A decay of 0 jumps straight to the input.
  const TLanes moved = (s.value - magnitude) * decay + magnitude;
  s.value = FlushNearZero(holding ? s.value : moved);
  // The counter stops at the hold length: with a hold of 3 samples, counts 0, 1 and 2 keep the
  // value and at 3 the release begins. Any rise starts it again.
  s.envelopeHeld = rising ? kZeroLanes : s.envelopeHeld + (holding ? kOneLanes : kZeroLanes);
  // Tests the raw input, so a slow attack cannot hide an over. Exactly 1.0 is no clip, and the
  // flag stays set until it is reset.
  s.clipped |= magnitude > kOneLanes;
  // Follows the smoothed envelope, not the raw input: with a slow attack a short spike raises it
  // only in part.
  s.maximum = s.maximum < s.value ? s.value : s.maximum;

  // The hold follows the envelope as just updated, so this half has to come second.
  const TLanes level = s.value;
  const TLaneMask above = level > s.holdValue;
  const TLaneMask waiting = ~above & (s.holdHeld < c.meterHoldSamples);
  // The hold falls towards the envelope, not towards zero: from 1.0 with a level of 0.5 and a
  // factor of 0.5 it reaches 0.75. A factor of 1.0 never lets it fall.
  const TLanes fallen = FlushNearZero((s.holdValue - level) * c.holdFall + level);
  s.holdValue = above ? level : waiting ? s.holdValue : fallen;
  s.holdHeld = above ? kZeroLanes : s.holdHeld + (waiting ? kOneLanes : kZeroLanes);
}

inline double ReadMagnitude(const float* samples, bool silent, int index)
{
  // The silent test comes first, so the pointer may be null when silent is true.
  return silent ? 0.0 : std::fabs(static_cast<double>(samples[index]));
}

// One channel's samples for a lane. The stride is the distance between its samples in floats, 1
// for a channel stored on its own.
struct SLaneInput
{
  const float* samples;
  int stride;
  bool silent;
};

template <class Coefficients>
SLaneCoefficients ToLanes(const Coefficients& c)
{
  const double holdSamples = c.holdSamples;
  const double meterHoldSamples = c.meterHoldSamples;
  return SLaneCoefficients{{c.attack, c.attack},
                           {c.release, c.release},
                           {holdSamples, holdSamples},
                           {meterHoldSamples, meterHoldSamples},
                           {c.holdFall, c.holdFall}};
}

// Must cover the same fields as StoreLane; one left out there would lose its progress at the end
// of the block.
template <class Envelope, class Hold>
void LoadLane(SChannelLanes& lanes, int lane, const Envelope& envelope, const Hold& hold)
{
  lanes.value[lane] = envelope.value;
  lanes.maximum[lane] = envelope.maximum;
  lanes.envelopeHeld[lane] = envelope.holdCounter;
  // As an integer, -1 has every bit set, which is the form a lane comparison gives for true.
  lanes.clipped[lane] = envelope.clipped ? -1 : 0;
  lanes.holdValue[lane] = hold.value;
  lanes.holdHeld[lane] = hold.holdCounter;
}

template <class Envelope, class Hold>
void StoreLane(const SChannelLanes& lanes, int lane, Envelope& envelope, Hold& hold)
{
  envelope.value = lanes.value[lane];
  envelope.maximum = lanes.maximum[lane];
  // The counters only ever grow by 1.0 from whole numbers, so the cast loses nothing.
  envelope.holdCounter = static_cast<int>(lanes.envelopeHeld[lane]);
  envelope.clipped = lanes.clipped[lane] != 0;
  hold.value = lanes.holdValue[lane];
  hold.holdCounter = static_cast<int>(lanes.holdHeld[lane]);
}

// The lanes' states stay in registers over the whole block.
void MeasureLanesOver(SChannelLanes& lanes, const SLaneCoefficients& c, SLaneInput left, SLaneInput right, int count)
{
  SChannelLanes s = lanes;
  for (int k = 0; k < count; ++k)
  {
    const TLanes magnitude = {ReadMagnitude(left.samples, left.silent, k * left.stride),
                              ReadMagnitude(right.samples, right.silent, k * right.stride)};
    MeasureLanes(s, magnitude, c);
  }
  lanes = s;
}

// The factor per sample that shrinks a distance to a tenth (20 dB) over the given time. 400 ms at
// 48000 Hz are 19200 samples, which gives about 0.99988.
double DecayCoefficient(double milliseconds, double sampleRate)
{
  // A zero time or rate would divide by zero below; the 0.0 returned makes the envelope follow at
  // once.
  if (milliseconds * sampleRate * 0.001 == 0.0)
    return 0.0;
  return std::exp(-1000.0 * std::log(10.0) / (milliseconds * sampleRate));
}

} // namespace

CPeakMeter::CPeakMeter(const CPeakMeterSettings& settings)
    : m_settings(settings), m_processInfo(std::max(settings.channelsCount, 0), 0)
{
  // The settings were copied as given, so a negative count is corrected here before InstallInfos
  // reads it.
  m_settings.channelsCount = std::max(settings.channelsCount, 0);
  InstallInfos();
  const int channels = m_settings.channelsCount;
  m_envelopes.SetSizeAndFill(channels, SEnvelope{});
  m_holds.SetSizeAndFill(channels, SPeakHold{});
  // Two halves of one snapshot per channel: channel c sits at c and at channels + c.
  m_banks.SetSizeAndFill(2 * channels, SSnapshot{});
  m_values.SetSize(channels * kOutputsPerChannel);
  // Puts the outputs on the floor, so a reader before the first block sees silence.
  for (int channel = 0; channel < channels; ++channel)
    ResetOutputs(channel);
}

// The copy has no worker task until it is initialised. A source measuring on
// its worker may be between two blocks; the copy's levels then lag by one.
CPeakMeter::CPeakMeter(const CPeakMeter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_settings(source.m_settings), m_processInfo(source.m_processInfo),
      m_coefficients(source.m_coefficients), m_clipResetState(source.m_clipResetState),
      m_maxResetState(source.m_maxResetState), m_envelopes(source.m_envelopes), m_holds(source.m_holds),
      m_banks(source.m_banks), m_published(source.m_published), m_values(source.m_values)
{}

void CPeakMeter::ResetOutputs(int channel)
{
  m_values.SetValue(channel * kOutputsPerChannel + kPeak, m_settings.minimumLevel);
  m_values.SetValue(channel * kOutputsPerChannel + kPeakHold, m_settings.minimumLevel);
  m_values.SetValue(channel * kOutputsPerChannel + kPeakMax, m_settings.minimumLevel);
  m_values.SetValue(channel * kOutputsPerChannel + kClipped, 0.0);
}

// The output descriptions go into the private or the public list, in the channel by channel layout
// that m_values uses. One channel gets plain names such as "Peak", two get "Peak(1)" and
// "Peak(2)".
void CPeakMeter::InstallInfos()
{
  SetInputParamsInfo(GetInputInfos());
  const int channels = m_settings.channelsCount;
  CParamInfos& outputs = m_settings.privateOutputs ? m_privateOutputParams : m_outputParams;
  outputs.SetSize(channels * kOutputsPerChannel);
  static const char* const kNames[kOutputsPerChannel] = {"Peak", "Peak Hold", "Peak Max", "Clipped"};
  for (int channel = 0; channel < channels; ++channel)
  {
    for (int output = 0; output < kOutputsPerChannel; ++output)
    {
      char name[32];
      if (channels == 1)
        std::snprintf(name, sizeof(name), "%s", kNames[output]);
      else
        std::snprintf(name, sizeof(name), "%s(%d)", kNames[output], channel + 1);
      CParamInfo& info = outputs.GetItem(channel * kOutputsPerChannel + output);
      if (output == kClipped)
      {
        info = CParamInfo(DataModel::Objects::kBoolean, name, "", "", new CEnumToText("No Clip;Clip", 0, false), 0.0,
                          1.0, 0.0);
        continue;
      }
      // PublishSnapshots limits the values with these same ceilings; change both together to keep
      // values within their described range.
      const double ceiling = output == kPeakMax ? m_settings.peakMaxCeiling : m_settings.maximumLevel;
      info = CParamInfo(DataModel::Objects::kReal, name, "dB", "", new CParamValueToText("%+.1f", false, "{value}"),
                        m_settings.minimumLevel, ceiling, m_settings.minimumLevel);
    }
  }
}

const IConstFilterProductInfo& CPeakMeter::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Peak Meter", "1.0", "(c) Vantrel Audio",
                                       "Peak Level Meter");
  return info;
}

const Containers::IConstValueVector<double>& CPeakMeter::GetOutputParamsValues() const
{
  // Only one of the two getters, chosen by privateOutputs, answers m_values; the other leaves the
  // answer to the base class.
  return m_settings.privateOutputs ? CBaseCoreDSPFilter::GetOutputParamsValues() : m_values;
}

const Containers::IConstValueVector<double>& CPeakMeter::GetPrivateOutputParamsValues() const
{
  return m_settings.privateOutputs ? m_values : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

// Turns times and speeds into counts and factors per sample. The sample rate must not be 0,
// because the fall rate divides by it.
CPeakMeter::SCoefficients CPeakMeter::ComputeCoefficients(const Containers::IConstValueVector<double>& values) const
{
  const double sampleRate = m_sampleRate;
  // Inputs missing from a short vector read as 0.0.
  auto read = [&values](int index) { return index < values.GetCount() ? values.GetValue(index) : 0.0; };
  const double release = read(kRelease);
  // Decades per sample, with 20 dB to a decade: 15 dB/s at 48000 Hz is 15 / 960000, one decade in
  // 64000 samples.
  const double fallRate = read(kHoldResetSpeed) / (20.0 * sampleRate);
  SCoefficients c;
  c.holdSamples = static_cast<int>(read(kHold) * sampleRate * 0.001 + 0.5);
  c.releaseSamples = static_cast<int>(release * sampleRate * 0.001);
  c.release = DecayCoefficient(release, sampleRate);
  c.attack = DecayCoefficient(read(kAttack), sampleRate);
  c.meterHoldSamples = static_cast<int>(read(kMeterHold) * sampleRate * 0.001);
  // With a speed of 0 the hold stays up for good: the factor is 1.0, and the 0 here tells
  // ComputeTail to count no fall.
  c.fallSamplesPerDecade = fallRate == 0.0 ? 0 : static_cast<int>(1.0 / fallRate);
  c.holdFall = fallRate == 0.0 ? 1.0 : std::pow(10.0, -fallRate);
  return c;
}

// Covers the envelope's fall from the top to 10 dB below the floor and the
// hold's fall across the range, at most 10 seconds.
int CPeakMeter::ComputeTail(const Containers::IConstValueVector<double>& values) const
{
  const SCoefficients c = ComputeCoefficients(values);
  const double range = m_settings.maximumLevel - m_settings.minimumLevel;
  // The factor 0.05 turns decibels into decades. With the default inputs, 48000 Hz and a range of
  // 60 dB, the envelope needs 19200 * 70 * 0.05 = 67200 samples and the hold 192000 + 72000 =
  // 264000, so the tail is 264000, below the cap of 480000.
  const int envelopeFall =
      (c.releaseSamples != 0 ? static_cast<int>(c.releaseSamples * std::fabs(10.0 + range) * 0.05) : 0) + c.holdSamples;
  const int holdFall =
      (c.fallSamplesPerDecade != 0 ? static_cast<int>(c.fallSamplesPerDecade * std::fabs(range) * 0.05) : 0) +
      c.meterHoldSamples;
  return std::min(std::max(envelopeFall, holdFall), static_cast<int>(10.0 * m_sampleRate));
}

// Writes the coefficients and envelopes the measurement uses, so it has to run on whichever thread
// is measuring.
void CPeakMeter::UpdateMeasurement(const Containers::IConstValueVector<double>& values)
{
  m_coefficients = ComputeCoefficients(values);
  const bool clipReset = values.GetCount() > kClipReset && values.GetValue(kClipReset) > 0.5;
  // A reset answers a change in either direction, not the value itself: going from 0 to 1 clears
  // the flags, staying at 1 does nothing, and going back to 0 clears them again.
  if (clipReset != m_clipResetState)
  {
    m_clipResetState = clipReset;
    for (SEnvelope& envelope : m_envelopes)
      envelope.clipped = false;
  }
  const bool maxReset = values.GetCount() > kMaxPeakReset && values.GetValue(kMaxPeakReset) > 0.5;
  if (maxReset != m_maxResetState)
  {
    m_maxResetState = maxReset;
    // Zero amplitude shows as the minimum level; the next measured sample lifts the maximum to the
    // current envelope again.
    for (SEnvelope& envelope : m_envelopes)
      envelope.maximum = 0.0;
  }
}

void CPeakMeter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Times cannot be turned into sample counts before a sample rate is known.
  if (m_sampleRate == 0.0)
    return;
  m_tailSize = ComputeTail(values);
  UpdateMeasurement(values);
}

void CPeakMeter::SetProperties(const IConstFilterProperties& properties)
{
  // Without a worker the base class handles the values. With one, UpdateMeasurement must not run
  // here, since the worker may be using the envelopes at that moment.
  if (!m_exchange.HasWorkerTask())
  {
    CBaseCoreDSPFilter::SetProperties(properties);
    return;
  }
  if (m_sampleRate == 0.0 || !HasDirtyGroup(properties, kInputParamsGroup))
    return;
  // The tail is the processing side's answer; the measurement is the worker's.
  m_tailSize = ComputeTail(properties.GetInputParamsValues());
  if (m_exchange.UpdateProperties(properties))
    m_exchange.WakeWorkerTask();
}

void CPeakMeter::Initialize(const FilterInitRecord& record, double sampleRate)
{
  // The worker step reads m_sampleRate and m_inputsInUse, so it has to end before the base class
  // initialises.
  m_exchange.StopWorkerTask();
  CBaseCoreDSPFilter::Initialize(record, sampleRate);
}

void CPeakMeter::OnInitializeProcessing(const FilterInitRecord& record, bool)
{
  // Stopped already by Initialize; a derived frame may come here on its own.
  m_exchange.StopWorkerTask();
  const int inputs = std::min(m_inputsInUse, m_settings.channelsCount);
  for (int channel = 0; channel < m_settings.channelsCount; ++channel)
  {
    // Both halves are cleared, so no flip can bring back levels from the earlier set-up.
    m_banks[channel] = SSnapshot{};
    m_banks[m_settings.channelsCount + channel] = SSnapshot{};
    // Channels beyond those in use are no longer measured or published, so their outputs have to
    // return to the floor here. Channels in use keep their envelopes, maximum and clip flag.
    if (channel >= inputs)
    {
      m_envelopes[channel] = SEnvelope{};
      m_holds[channel] = SPeakHold{};
      ResetOutputs(channel);
    }
  }
  if (inputs < kWorkerChannels)
  {
    m_exchange.Prepare(0, 0, 0);
    return;
  }
  // Buffers and properties have to be ready before the worker starts, as its step may run from
  // then on.
  m_exchange.Prepare(inputs, std::max(record.maxBlockSize, 1), 2);
  m_exchange.InitProperties(*this);
  m_exchange.StartWorkerTask(&m_workerStep, nullptr);
}

// Lets the levels drop to zero but keeps maximum and clipped, which have reset inputs of their
// own.
void CPeakMeter::ClearEnvelopes()
{
  for (int channel = 0; channel < m_envelopes.GetCount(); ++channel)
  {
    m_envelopes[channel].value = 0.0;
    m_envelopes[channel].holdCounter = 0;
    m_holds[channel].value = 0.0;
    m_holds[channel].holdCounter = 0;
  }
}

void CPeakMeter::OnReset()
{
  // The envelopes belong to the worker, so the request is left with the exchange and RunWorkerStep
  // does the clearing.
  if (m_exchange.HasWorkerTask())
  {
    if (m_exchange.SetPending())
      m_exchange.WakeWorkerTask();
    return;
  }
  ClearEnvelopes();
  // Without a worker nothing is flipped, so the published half is written in place.
  WriteSnapshot(m_published);
}

// The offset is 0 or the channel count and selects the half to fill. With a worker, the caller
// must hold the output lock.
void CPeakMeter::WriteSnapshot(int bankOffset)
{
  for (int channel = 0; channel < m_envelopes.GetCount(); ++channel)
  {
    const SEnvelope& envelope = m_envelopes[channel];
    m_banks[bankOffset + channel] = SSnapshot{envelope.value, envelope.maximum, m_holds[channel].value, envelope.clipped};
  }
}

void CPeakMeter::RunWorkerStep()
{
  m_exchange.PullBlock(0);
  // Clearing and new parameters come before the measuring, so the pulled block already starts from
  // them.
  if (m_exchange.IsPropertiesReset())
    ClearEnvelopes();
  const CFilterProperties& properties = m_exchange.GetWorkerProperties();
  if (HasDirtyGroup(properties, kInputParamsGroup))
    UpdateMeasurement(properties.GetInputParamsValues());
  const CBackgroundProcessBuffer::Block& block = m_exchange.GetWorkerBlock();
  // The block may carry fewer channels than the meter is set up for; the smallest count keeps
  // every access in range.
  const int inputs = std::min({m_inputsInUse, m_settings.channelsCount, block.channels.GetCount()});
  MeasureChannels(inputs, block.samplesCount,
                  [&block](int channel) -> const IAudioStream& { return *block.channels.GetAt(channel); });
  // The lock is taken only after the measuring, so it covers just the copy and the flip.
  Core::CScopedLock lock(&m_exchange.GetOutputLock());
  // With 8 channels the halves start at 0 and 8. Filling the hidden one before the flip lets a
  // reader see the levels of one block together.
  const int hidden = m_published == 0 ? m_settings.channelsCount : 0;
  WriteSnapshot(hidden);
  m_published = hidden;
}

bool CPeakMeter::IsResting(int channel, const IAudioStream& stream) const
{
  // A sounding block, the usual one, needs no floor.
  if (!stream.IsSilent())
    return false;
  // The floor as an amplitude: -60 dB is 0.001. At or below it both levels already show as the
  // minimum, so measuring more silence would not change them.
  const double floor = std::pow(10.0, m_settings.minimumLevel / 20.0);
  return m_envelopes[channel].value <= floor && m_holds[channel].value <= floor;
}

void CPeakMeter::MeasureChannel(int channel, const IAudioStream& stream, int samplesCount)
{
  if (IsResting(channel, stream))
    return;
  // The second lane measures silence and is dropped.
  SChannelLanes lanes{};
  LoadLane(lanes, 0, m_envelopes[channel], m_holds[channel]);
  const float* samples = stream.GetReadData();
  // Missing data counts as silence, so the envelope still falls instead of stopping. The sample
  // count is limited to the stream's size to keep reads inside it.
  const bool silent = stream.IsSilent() || samples == nullptr;
  MeasureLanesOver(lanes, ToLanes(m_coefficients), SLaneInput{samples, stream.GetStride(), silent},
                   SLaneInput{nullptr, 0, true}, std::min(samplesCount, stream.GetSize()));
  StoreLane(lanes, 0, m_envelopes[channel], m_holds[channel]);
}

void CPeakMeter::MeasureChannelPair(int first, const IAudioStream& left, const IAudioStream& right, int samplesCount)
{
  const int count = std::min(samplesCount, left.GetSize());
  // The lanes share one sample count, and a resting channel is skipped altogether. Streams of 512
  // and 256 samples, or one resting channel, are therefore measured one by one.
  if (count != std::min(samplesCount, right.GetSize()) || IsResting(first, left) || IsResting(first + 1, right))
  {
    MeasureChannel(first, left, samplesCount);
    MeasureChannel(first + 1, right, samplesCount);
    return;
  }
  SChannelLanes lanes{};
  LoadLane(lanes, 0, m_envelopes[first], m_holds[first]);
  LoadLane(lanes, 1, m_envelopes[first + 1], m_holds[first + 1]);
  const float* leftSamples = left.GetReadData();
  const float* rightSamples = right.GetReadData();
  MeasureLanesOver(lanes, ToLanes(m_coefficients),
                   SLaneInput{leftSamples, left.GetStride(), left.IsSilent() || leftSamples == nullptr},
                   SLaneInput{rightSamples, right.GetStride(), right.IsSilent() || rightSamples == nullptr}, count);
  StoreLane(lanes, 0, m_envelopes[first], m_holds[first]);
  StoreLane(lanes, 1, m_envelopes[first + 1], m_holds[first + 1]);
}

// Takes channels in pairs and a last odd one alone: 5 inputs give 0 with 1, 2 with 3, then 4. The
// callback hides whether a stream comes from the caller's record or from the worker's block.
template <class StreamAt>
void CPeakMeter::MeasureChannels(int inputs, int samplesCount, StreamAt streamAt)
{
  int channel = 0;
  for (; channel + 1 < inputs; channel += 2)
    MeasureChannelPair(channel, streamAt(channel), streamAt(channel + 1), samplesCount);
  if (channel < inputs)
    MeasureChannel(channel, streamAt(channel), samplesCount);
}

void CPeakMeter::DoProcess(const FilterProcessRecord& record)
{
  const int inputs = std::min(m_inputsInUse, m_settings.channelsCount);
  if (record.inputs == nullptr || record.outputs == nullptr || record.inputs->GetCount() < inputs)
    return;
  if (record.variations != nullptr)
  {
    // The end values go in last and hold for the whole block; changes within the block are not
    // followed sample by sample.
    SetProperties(record.variations->GetStartProperties());
    SetProperties(record.variations->GetEndProperties());
  }
  // In this mode a host value of 0 lowers the levels instead of measuring the block; the maximum
  // and clip memories stay.
  if (m_settings.displayOnly && record.hostValue == 0)
  {
    OnReset();
    return;
  }
  // The block is only handed over here, so the outputs show it once the worker has measured it.
  if (m_exchange.HasWorkerTask())
  {
    if (m_exchange.PushBlock(record))
      m_exchange.WakeWorkerTask();
    return;
  }
  MeasureChannels(inputs, record.samplesCount,
                  [&record](int channel) -> const IAudioStream& { return *record.inputs->GetAt(channel); });
  WriteSnapshot(m_published);
}

double CPeakMeter::ToLevel(double amplitude, double ceiling) const
{
  const double minimum = m_settings.minimumLevel;
  // Zero has no logarithm and maps to the minimum. An amplitude of 0.5 gives about -6.02 dB, and
  // 2.0 gives +6.02 dB unless the ceiling is lower.
  const double decibels = amplitude > 0.0 ? 20.0 * std::log10(amplitude) : minimum;
  return std::min(ceiling, std::max(minimum, decibels));
}

bool CPeakMeter::UpdateOutputParams()
{
  const int inputs = std::min(m_inputsInUse, m_settings.channelsCount);
  if (!m_exchange.HasWorkerTask())
  {
    PublishSnapshots(inputs);
    return true;
  }
  // The worker of the background pool holds the lock only to flip the banks;
  // a caller that finds it busy keeps the values it has (one update late)
  // rather than wait for a thread of lower priority.
  System::CCriticalSection& lock = m_exchange.GetOutputLock();
  if (!lock.TryLock())
    return true;
  PublishSnapshots(inputs);
  lock.Unlock();
  return true;
}

// With a worker running, the caller must hold the output lock, or the halves could flip between
// two channels. Channels from inputs upwards keep the floor values set at initialisation.
void CPeakMeter::PublishSnapshots(int inputs)
{
  for (int channel = 0; channel < inputs; ++channel)
  {
    const SSnapshot& snapshot = m_banks[m_published + channel];
    const int first = channel * kOutputsPerChannel;
    m_values.SetValue(first + kPeak, ToLevel(snapshot.value, m_settings.maximumLevel));
    m_values.SetValue(first + kPeakHold, ToLevel(snapshot.hold, m_settings.maximumLevel));
    m_values.SetValue(first + kPeakMax, ToLevel(snapshot.maximum, m_settings.peakMaxCeiling));
    m_values.SetValue(first + kClipped, snapshot.clipped ? 1.0 : 0.0);
  }
}

} // namespace Korva::Audio::DSP::Filters
