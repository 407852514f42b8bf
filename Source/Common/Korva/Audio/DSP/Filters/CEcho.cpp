#include "Korva/Audio/DSP/Filters/CEcho.h"

#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/EffectBlockFunctions.h"
#include "Korva/Audio/MIDI/ITransportInfo.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"
#include "Korva/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

using namespace DataModel::Objects;

CBaseCoreDSPFilter::CParamInfos MakeEchoParamInfos(double maxDelay)
{
  CBaseCoreDSPFilter::CParamInfos table;
  table.SetSize(CEcho::kParametersCount);
  table.GetItem(CEcho::kDelay) = MakeDelayTimeInfo(maxDelay);
  table.GetItem(CEcho::kSyncDelay) = MakeSyncDelayInfo();
  table.GetItem(CEcho::kFeedback) =
      CParamInfo(kReal, "Feedback", "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 100.0, 0.0);
  table.GetItem(CEcho::kMix) =
      CParamInfo(kReal, "Mix", "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 100.0, 50.0);
  table.GetItem(CEcho::kSync) = MakeOffOnInfo("Sync", kInteger);
  table.GetItem(CEcho::kGain) = MakeDelayGainInfo();
  table.GetItem(CEcho::kSpillover) = MakeOffOnInfo("Spillover", kBoolean);
  table.GetItem(CEcho::kQuietMode) = MakeOffOnInfo("Quiet Mode", kBoolean);
  for (int index : {CEcho::kGain, CEcho::kSpillover, CEcho::kQuietMode})
    LockParam(table.GetItem(index));
  return table;
}

} // namespace

CEcho::CEcho(const Create& create)
    : m_maxDelay(std::max(create.maxDelay, 0.0)), m_io(PerSampleIOConfig{create.channels, create.channels, 0}),
      m_processInfo(create.channels)
{
  m_bank.SetLineCount(create.channels);
  SetInputParamsInfo(MakeEchoParamInfos(m_maxDelay));
}

CEcho::CEcho(const CEcho& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_bank(source.m_bank), m_orders(source.m_orders),
      m_maxDelay(source.m_maxDelay), m_time(source.m_time), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_spillover(source.m_spillover)
{
  std::copy(std::begin(source.m_records), std::end(source.m_records), std::begin(m_records));
}

const IConstFilterProductInfo& CEcho::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Echo", "1.3", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

int CEcho::GetTailSize() const
{
  const double feedback = std::fabs(m_bank.GetFeedback());
  if (feedback > 0.99)
    return -1;
  if (feedback == 0.0)
    return 0;
  // Repeats at the longest delay decay by 4.5 nepers (about 39 dB).
  return static_cast<int>(m_maxDelay * -0.001 * m_sampleRate * 4.5 / std::log(feedback) + 0.5);
}

void CEcho::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() < kParametersCount)
    return;
  Record& current = m_records[0];
  current.delay = values.GetValue(kDelay) * 0.001 * m_sampleRate;
  current.syncNote = values.GetValue(kSyncDelay);
  current.feedback = values.GetValue(kFeedback) * 0.01;
  current.mix = values.GetValue(kMix) * 0.01;
  current.sync = values.GetValue(kSync);
  current.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  m_spillover = values.GetValue(kSpillover) > 0.5;
  m_time.SetQuiet(values.GetValue(kQuietMode) > 0.5);
  Refresh();
}

void CEcho::Refresh()
{
  const Record& current = m_records[0];
  const double wet = current.mix * current.gain;
  m_bank.SetGains(current.gain - wet, wet);
  m_time.SetTarget(current.sync > 0.5, current.syncNote, current.delay, m_bank.GetMaxDelay());
}

void CEcho::OnSkipSamples(int samples)
{
  m_bank.Skip(samples);
  m_time.SetStarted(false);
}

void CEcho::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  m_bank.SetLineCount(std::min(inputs, outputs));
  m_bank.SetLineCapacity(static_cast<int>(std::lround(m_maxDelay * 0.001 * m_sampleRate)) + 1);
  m_time.Prepare(m_sampleRate);
}

void CEcho::ResetDelay(bool clearLines)
{
  if (clearLines)
    m_bank.Clear();
  m_time.Jump();
  m_bank.SetDelay(m_time.GetCurrent());
  m_time.SetStarted(false);
}

void CEcho::LoadIncrements(const IConstFilterPropertiesVariations& variations)
{
  const auto& rows = variations.GetVariations(kInputParamsGroup);
  m_orders = 0;
  for (int row = 0; row < rows.GetCount() && m_orders < kMaxOrders; ++row)
  {
    const Containers::IConstValueVector<double>& increments = *rows.GetAt(row);
    if (increments.GetCount() < kParametersCount)
      break;
    Record& record = m_records[m_orders + 1];
    record.delay = increments.GetValue(kDelay) * 0.001 * m_sampleRate;
    record.syncNote = increments.GetValue(kSyncDelay);
    record.feedback = increments.GetValue(kFeedback) * 0.01;
    record.mix = increments.GetValue(kMix) * 0.01;
    record.sync = increments.GetValue(kSync);
    record.gain = Math::FunctionsLibrary::FromdB(increments.GetValue(kGain));
    ++m_orders;
  }
}

void CEcho::AdvanceRecords()
{
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    record.delay += next.delay;
    record.syncNote += next.syncNote;
    record.feedback += next.feedback;
    record.mix += next.mix;
    record.sync += next.sync;
    record.gain *= next.gain;
  }
  Refresh();
}

void CEcho::GlideStep(double* frame)
{
  m_time.Glide();
  m_bank.SetDelay(m_time.GetCurrent());
  m_bank.SetFeedback(m_records[0].feedback);
  m_bank.ProcessFrame(frame);
  if (m_orders > 0)
    AdvanceRecords();
}

void CEcho::QuietStep(double* frame)
{
  if (m_time.StepFade())
    m_bank.SetDelay(m_time.GetCurrent());
  m_bank.SetFeedback(m_time.GetFadeGain() * m_records[0].feedback);
  m_bank.ProcessFrame(frame);
  if (m_orders > 0)
    AdvanceRecords();
}

void CEcho::DoProcess(const FilterProcessRecord& record)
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
    m_bank.SetDelay(m_time.GetCurrent());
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
