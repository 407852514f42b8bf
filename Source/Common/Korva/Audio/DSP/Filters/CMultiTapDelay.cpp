#include "Korva/Audio/DSP/Filters/CMultiTapDelay.h"

#include "Korva/Audio/DSP/CDelayLineBank.h"
#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/EffectBlockFunctions.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"
#include "Korva/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

namespace {

using namespace DataModel::Objects;
using M = CMultiTapDelay;

CBaseCoreDSPFilter::CParamInfos MakeMultiTapParamInfos(int maxRepeats, double maxDelay)
{
  auto percent = [](const char* name, const char* format, double min, double defaultValue) {
    return CParamInfo(kReal, name, "%", "", new CParamValueToText(format, false, "{value}"), min, 100.0,
                      defaultValue);
  };
  CBaseCoreDSPFilter::CParamInfos table;
  table.SetSize(M::kParametersCount);
  table.GetItem(M::kRepeats) = CParamInfo(kInteger, "Repeats", "", "", new CParamValueToText("%.0f", false, "{value}"),
                                          1.0, std::max(maxRepeats, 1), 1.0);
  table.GetItem(M::kDelay) = MakeDelayTimeInfo(maxDelay);
  table.GetItem(M::kSyncDelay) = MakeSyncDelayInfo();
  table.GetItem(M::kDecay) = percent("Decay", "%+.0f", -100.0, 0.0);
  table.GetItem(M::kSpread) = percent("Spread", "%.0f", 0.0, 0.0);
  table.GetItem(M::kMix) = percent("Mix", "%.0f", 0.0, 50.0);
  table.GetItem(M::kSync) = MakeOffOnInfo("Sync", kInteger);
  table.GetItem(M::kGain) = MakeDelayGainInfo();
  table.GetItem(M::kSpillover) = MakeOffOnInfo("Spillover", kBoolean);
  table.GetItem(M::kQuietMode) = MakeOffOnInfo("Quiet Mode", kBoolean);
  for (int index : {M::kGain, M::kSpillover, M::kQuietMode})
    LockParam(table.GetItem(index));
  return table;
}

} // namespace

CMultiTapDelay::CMultiTapDelay(const Create& create)
    : m_maxRepeats(std::max(create.maxRepeats, 1)), m_taps(static_cast<size_t>(m_maxRepeats)),
      m_lines(static_cast<size_t>(std::max(create.channels, 0))), m_maxDelay(std::max(create.maxDelay, 0.0)),
      m_io(PerSampleIOConfig{create.channels, create.channels, 0}), m_processInfo(create.channels)
{
  SetInputParamsInfo(MakeMultiTapParamInfos(m_maxRepeats, m_maxDelay));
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
  return static_cast<int>(std::max(m_time.GetCurrent(), m_time.GetTarget()) * 2.0 * m_maxRepeats);
}

double CMultiTapDelay::GetTapGain(int channel, int tap) const
{
  return m_tapGains[static_cast<size_t>(channel * m_maxRepeats + tap)];
}

double CMultiTapDelay::GetLongestTapDelay() const
{
  const int capacity = m_lines.empty() ? 0 : m_lines[0].GetSize();
  return capacity > 2 ? std::floor((capacity - 2.0) / m_maxRepeats) : 0.0;
}

void CMultiTapDelay::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() < kParametersCount)
    return;
  Record& current = m_records[0];
  current.repeats = values.GetValue(kRepeats);
  current.sync = values.GetValue(kSync);
  current.delay = values.GetValue(kDelay) * 0.001 * m_sampleRate;
  current.syncNote = values.GetValue(kSyncDelay);
  current.spread = values.GetValue(kSpread) * 0.01;
  current.decay = values.GetValue(kDecay) * 0.01;
  current.mix = values.GetValue(kMix) * 0.01;
  current.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  m_spillover = values.GetValue(kSpillover) > 0.5;
  m_time.SetQuiet(values.GetValue(kQuietMode) > 0.5);
  Refresh();
}

void CMultiTapDelay::ArmTap(int tap)
{
  Tap& record = m_taps[static_cast<size_t>(tap)];
  std::fill(record.lastSamples.begin(), record.lastSamples.end(), 0.0);
  const double delay = (tap + 1) * m_time.GetCurrent();
  record.delayInteger = static_cast<int>(delay);
  record.delayFraction = delay - record.delayInteger;
}

void CMultiTapDelay::SetTapDelays()
{
  for (int tap = 0; tap < m_activeTaps; ++tap)
  {
    Tap& record = m_taps[static_cast<size_t>(tap)];
    const double delay = (tap + 1) * m_time.GetCurrent();
    record.delayInteger = static_cast<int>(delay);
    record.delayFraction = delay - record.delayInteger;
  }
}

void CMultiTapDelay::Refresh()
{
  const Record& current = m_records[0];
  m_time.SetTarget(current.sync > 0.5, current.syncNote, current.delay, GetLongestTapDelay());

  const int repeats = std::clamp(static_cast<int>(current.repeats), 0, m_maxRepeats);
  for (int tap = m_activeTaps; tap < repeats; ++tap)
    ArmTap(tap);
  m_activeTaps = repeats;

  const int lines = static_cast<int>(m_lines.size());
  if (repeats == 0 || lines == 0)
    return;
  const double z = (1.0 - std::fabs(current.decay)) * (1.0 - std::fabs(current.decay)) * 0.999 + 0.001;
  const double scale = current.decay >= 0.0 ? 1.0 : z;
  const double base = current.decay >= 0.0 ? z : 1.0 / z;
  for (int tap = 0; tap < repeats; ++tap)
  {
    const double level = std::pow(base, static_cast<double>(tap) / repeats) * scale;
    const int home = tap % lines;
    for (int channel = 0; channel < lines; ++channel)
      m_tapGains[static_cast<size_t>(channel * m_maxRepeats + tap)] =
          channel == home ? level : level * (1.0 - current.spread);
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
  for (int tap = 0; tap < m_maxRepeats; ++tap)
    ArmTap(tap);
  m_time.SetStarted(false);
}

void CMultiTapDelay::LoadIncrements(const IConstFilterPropertiesVariations& variations)
{
  const auto& rows = variations.GetVariations(kInputParamsGroup);
  m_orders = 0;
  for (int row = 0; row < rows.GetCount() && m_orders < kMaxOrders; ++row)
  {
    const Containers::IConstValueVector<double>& increments = *rows.GetAt(row);
    if (increments.GetCount() < kParametersCount)
      break;
    m_records[m_orders + 1] = Record{increments.GetValue(kRepeats),
                                     increments.GetValue(kDelay) * 0.001 * m_sampleRate,
                                     increments.GetValue(kSyncDelay),
                                     increments.GetValue(kDecay) * 0.01,
                                     increments.GetValue(kSpread) * 0.01,
                                     increments.GetValue(kMix) * 0.01,
                                     increments.GetValue(kSync),
                                     Math::FunctionsLibrary::FromdB(increments.GetValue(kGain))};
    ++m_orders;
  }
}

void CMultiTapDelay::AdvanceRecords()
{
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    record.repeats += next.repeats;
    record.delay += next.delay;
    record.syncNote += next.syncNote;
    record.decay += next.decay;
    record.spread += next.spread;
    record.mix += next.mix;
    record.sync += next.sync;
    record.gain *= next.gain;
  }
  Refresh();
}

void CMultiTapDelay::TapLoop(double* frame, double fade)
{
  const Record& current = m_records[0];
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
      const double sample = data[(write - record.delayInteger) & mask];
      sum += (sample + (last - sample) * record.delayFraction) * gains[tap];
      last = sample;
    }
    frame[channel] = m_activeTaps > 0 ? (x + (sum * fade - x) * current.mix) * current.gain
                                      : (x - x * current.mix) * current.gain;
  }
}

void CMultiTapDelay::GlideStep(double* frame)
{
  if (m_time.Glide())
    SetTapDelays();
  TapLoop(frame, 1.0);
  if (m_orders > 0)
    AdvanceRecords();
}

void CMultiTapDelay::QuietStep(double* frame)
{
  if (m_time.StepFade())
    SetTapDelays();
  TapLoop(frame, m_time.GetFadeGain());
  if (m_orders > 0)
    AdvanceRecords();
}

void CMultiTapDelay::DoProcess(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  m_orders = 0;
  if (record.variations != nullptr)
    LoadIncrements(*record.variations);
  const CDelayTimeControl::ETempoChange change = m_time.BeginBlock(record, m_sampleRate, kQuietMode);
  if (change != CDelayTimeControl::ETempoChange::kNone)
    Refresh();
  if (change == CDelayTimeControl::ETempoChange::kFirst)
    ResetDelay(false);
  if (!m_time.IsStarted())
  {
    m_time.Jump();
    SetTapDelays();
    m_time.SetStarted(true);
  }
  if (m_time.IsQuiet())
    m_io.ProcessBlock(record.samplesCount, [this](double* frame) { QuietStep(frame); });
  else
    m_io.ProcessBlock(record.samplesCount, [this](double* frame) { GlideStep(frame); });
  m_orders = 0;
  ApplyBlockEnd(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
