/*
 * Writes each channel into a circular line and sums several reads of it at whole multiples of one
 * delay. m_time supplies that delay, SetTapDelay splits its multiples into integer and fraction,
 * and Refresh fills the gain table that TapLoop reads for every frame. Only the first m_activeTaps
 * taps are kept up to date; a tap that joins later goes through ArmTap first. Lines, gains and tap
 * histories get their sizes in OnInitializeProcessing, which must run before any frame is
 * processed.
 */
#include "Korva/Audio/DSP/Filters/Delays/CMultiTapDelay.h"

#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

namespace {

using namespace DataModel::Objects;
using M = CMultiTapDelay;

using EUnit = CRampedParamValues::EUnit;

constexpr CBaseDelayEffect::SharedParams kSharedParams{M::kDelay, M::kSyncDelay, M::kMix,      M::kSync,
                                                       M::kGain,  M::kSpillover, M::kQuietMode};

// Repeats, delay (samples), sync note value, decay, spread and mix
// (fractions), sync switch, gain (linear; its ramps a per-sample factor).
CRampedParamValues MakeMultiTapParamValues()
{
  CRampedParamValues values({EUnit::kPlain, EUnit::kMilliseconds, EUnit::kPlain, EUnit::kPercent, EUnit::kPercent,
                             EUnit::kPercent, EUnit::kPlain, EUnit::kDecibels, EUnit::kNone, EUnit::kNone});
  values.SetInitial(M::kRepeats, 1.0);
  return values;
}

} // namespace

// m_maxRepeats is at least 1, so it can serve as a divisor, and it is declared before m_taps,
// which takes its size from it. The lines exist from here on but have no length until
// OnInitializeProcessing.
CMultiTapDelay::CMultiTapDelay(const Create& create)
    : CBaseDelayEffect(create.channels, create.maxDelay, kSharedParams, MakeMultiTapParamValues()),
      m_maxRepeats(std::max(create.maxRepeats, 1)), m_taps(static_cast<size_t>(m_maxRepeats)),
      m_lines(static_cast<size_t>(std::max(create.channels, 0)))
{
  auto percent = [](const char* name, const char* format, double min) {
    return CParamInfo(kReal, name, "%", "", new CParamValueToText(format, false, "{value}"), min, 100.0, 0.0);
  };
  CParamInfos table;
  table.SetSize(kParamsCount);
  SetSharedParamInfos(table);
  table.GetItem(kRepeats) = CParamInfo(kInteger, "Repeats", "", "", new CParamValueToText("%.0f", false, "{value}"),
                                       1.0, m_maxRepeats, 1.0);
  table.GetItem(kDecay) = percent("Decay", "%+.0f", -100.0);
  table.GetItem(kSpread) = percent("Spread", "%.0f", 0.0);
  SetInputParamsInfo(table);
  // Within a hundredth of a sample the glide snaps onto its target.
  m_time.SetSnapDistance(0.0001);
}

const IConstFilterProductInfo& CMultiTapDelay::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "MultiTap Delay", "1.3", "(c) Vantrel Audio", nullptr, 13,
                                       nullptr);
  return info;
}

int CMultiTapDelay::GetTailSize() const
{
  // Twice the position of the last possible tap, taking the longer delay while a glide is under
  // way: 1000 samples and 8 repeats give 16000.
  return static_cast<int>(std::max(m_time.GetCurrent(), m_time.GetTarget()) * 2.0 * m_maxRepeats);
}

double CMultiTapDelay::GetTapGain(int channel, int tap) const
{
  return m_tapGains[static_cast<size_t>(channel * m_maxRepeats + tap)];
}

double CMultiTapDelay::GetLongestTapDelay() const
{
  const int capacity = m_lines.empty() ? 0 : m_lines[0].GetSize();
  // Keeps even the last tap inside the line. A size of 65536 with 8 repeats gives floor(65534 / 8)
  // = 8191, which puts the last tap at 65528. All lines have the same size, so the first one
  // speaks for them.
  return capacity > 2 ? std::floor((capacity - 2.0) / m_maxRepeats) : 0.0;
}

void CMultiTapDelay::SetTapDelay(int tap)
{
  Tap& record = m_taps[static_cast<size_t>(tap)];
  // A current delay of 100.25 puts tap 1 at 200.5, stored as 200 and 0.5.
  const double delay = (tap + 1) * m_time.GetCurrent();
  record.delayInteger = static_cast<int>(delay);
  record.delayFraction = delay - record.delayInteger;
}

void CMultiTapDelay::ArmTap(int tap)
{
  auto& last = m_taps[static_cast<size_t>(tap)].lastSamples;
  // A sample left from an earlier use of the tap would otherwise be blended into its first
  // interpolated read.
  std::fill(last.begin(), last.end(), 0.0);
  SetTapDelay(tap);
}

void CMultiTapDelay::ApplyDelay()
{
  for (int tap = 0; tap < m_activeTaps; ++tap)
    SetTapDelay(tap);
}

void CMultiTapDelay::Refresh()
{
  m_time.SetTarget(GetParam(kSync) > 0.5, GetParam(kSyncDelay), GetParam(kDelay), GetLongestTapDelay());

  const int repeats = std::clamp(static_cast<int>(GetParam(kRepeats)), 0, m_maxRepeats);
  // Only taps that join are armed: going from 3 to 5 arms taps 3 and 4, while taps already
  // sounding keep their history.
  for (int tap = m_activeTaps; tap < repeats; ++tap)
    ArmTap(tap);
  m_activeTaps = repeats;

  const int lines = static_cast<int>(m_lines.size());
  // Without a line, the remainder by lines below would divide by zero.
  if (repeats == 0 || lines == 0)
    return;
  const double decay = GetParam(kDecay);
  const double spread = GetParam(kSpread);
  // z falls from 1 at no decay to 0.001 at full decay, and that floor keeps 1 / z finite. Decay
  // 0.5 gives z = 0.25075, so four taps get about 1, 0.71, 0.50 and 0.35. Decay -0.5 starts at z
  // and climbs by 1 / z: 0.25, 0.35, 0.50, 0.71.
  const double z = (1.0 - std::fabs(decay)) * (1.0 - std::fabs(decay)) * 0.999 + 0.001;
  const double scale = decay >= 0.0 ? 1.0 : z;
  const double base = decay >= 0.0 ? z : 1.0 / z;
  for (int tap = 0; tap < repeats; ++tap)
  {
    const double level = std::pow(base, static_cast<double>(tap) / repeats) * scale;
    // With two lines, even taps are at home on channel 0 and odd ones on channel 1. Spread 1
    // silences a tap everywhere but at home, spread 0 leaves it equal on all channels.
    const int home = tap % lines;
    for (int channel = 0; channel < lines; ++channel)
      m_tapGains[static_cast<size_t>(channel * m_maxRepeats + tap)] =
          channel == home ? level : level * (1.0 - spread);
  }
}

void CMultiTapDelay::OnSkipSamples(int samples)
{
  for (auto& line : m_lines)
    SkipSilence(line, samples);
  for (int tap = 0; tap < m_activeTaps; ++tap)
  {
    auto& last = m_taps[static_cast<size_t>(tap)].lastSamples;
    std::fill(last.begin(), last.end(), 0.0);
  }
  m_time.Jump();
  m_time.SetStarted(false);
}

void CMultiTapDelay::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  const int lines = std::max(std::min(inputs, outputs), 0);
  m_lines.resize(static_cast<size_t>(lines));
  m_tapGains.resize(static_cast<size_t>(lines * m_maxRepeats), 0.0);
  // Room for the last tap at the longest delay: 5000 ms at 48000 Hz with 8 repeats needs 240000 *
  // 8 + 1 = 1920001 samples. The product stays in double until it is capped, so the cast to int
  // cannot overflow.
  const double capacity = std::round(m_maxDelay * 0.001 * m_sampleRate) * m_maxRepeats + 1.0;
  for (auto& line : m_lines)
    line.SetSize(static_cast<int>(std::min(capacity, 1073741824.0)));
  for (auto& tap : m_taps)
    tap.lastSamples.resize(static_cast<size_t>(lines), 0.0);
  m_time.Prepare(m_sampleRate);
}

void CMultiTapDelay::ResetDelay(bool clearLines)
{
  if (clearLines)
    for (auto& line : m_lines)
    {
      if (line.GetData() != nullptr)
        std::memset(line.GetData(), 0, sizeof(double) * static_cast<size_t>(line.GetSize()));
      line.SetPosition(0);
    }
  m_time.Jump();
  // Idle taps are armed as well, so none keeps a history from before the reset.
  for (int tap = 0; tap < m_maxRepeats; ++tap)
    ArmTap(tap);
  m_time.SetStarted(false);
}

void CMultiTapDelay::TapLoop(double* frame, double fade)
{
  const double mix = GetParam(kMix);
  const double gain = GetParam(kGain);
  const int lines = static_cast<int>(m_lines.size());
  for (int channel = 0; channel < lines; ++channel)
  {
    Core::TCircularBuffer<double>& line = m_lines[static_cast<size_t>(channel)];
    const int mask = line.GetMask();
    const int write = (line.GetPosition() + 1) & mask;
    line.SetPosition(write);
    double* data = line.GetData();
    const double x = frame[channel];
    data[write] = x;
    // A tap's reads move with the writes, so a delay of d reads the sample
    // written d frames ago; the fraction leans toward the one before.
    const double* gains = &m_tapGains[static_cast<size_t>(channel * m_maxRepeats)];
    double sum = 0.0;
    for (int tap = 0; tap < m_activeTaps; ++tap)
    {
      Tap& record = m_taps[static_cast<size_t>(tap)];
      double& last = record.lastSamples[static_cast<size_t>(channel)];
      // The mask wraps an index below zero to the end of the line: write 3, delay 5 and mask 7
      // give -2 & 7 = 6. A delay of 0 reads x itself, as it is already stored.
      const double sample = data[(write - record.delayInteger) & mask];
      // Delay 2.25 takes 0.75 of the sample from 2 frames ago and 0.25 of the one from 3 frames
      // ago, which this tap read in the previous frame.
      sum += (sample + (last - sample) * record.delayFraction) * gains[tap];
      last = sample;
    }
    // fade acts on the taps alone, so the dry part holds its level while the repeats fade. With no
    // active tap, only the dry share is left.
    frame[channel] = m_activeTaps > 0 ? (x + (sum * fade - x) * mix) * gain : (x - x * mix) * gain;
  }
}

void CMultiTapDelay::DoProcess(const FilterProcessRecord& record)
{
  ProcessDelayBlock(record, [this](double* frame, double fade) { TapLoop(frame, fade); });
}

} // namespace Korva::Audio::DSP::Filters
