#include "Korva/Audio/DSP/Filters/CSimpleFlanger.h"

#include "Korva/Audio/DSP/CDelayLineBank.h"
#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/LFOParamInfos.h"
#include "Korva/DataModel/Objects/CParamValueToText.h"
#include "Korva/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

namespace {

using F = CSimpleFlanger;
using namespace DataModel::Objects;

const CBaseCoreDSPFilter::CParamInfos& GetFlangerParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(F::kParametersCount);
    table.GetItem(F::kDelay) = CParamInfo(kReal, "Delay", "ms", "Average delay applied to the input signal.",
                                          new CParamValueToText("%.2f", false, "{value}"), 0.0, 10.0, 5.0);
    table.GetItem(F::kDepth) = MakePercentInfo("Depth", 50.0);
    table.GetItem(F::kDepth).SetDescription(
        "Depth of the flanger effect: amount of delay variation around the average delay.");
    table.GetItem(F::kRate) = MakeLFORateInfo(20.0, static_cast<float>(0.4));
    table.GetItem(F::kRate).SetDescription("Rate of the LFO.");
    table.GetItem(F::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(F::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(F::kSpread).SetDescription("Stereo spread of the flanger effect");
    table.GetItem(F::kFeedback) = MakePercentInfo("Feedback", 0.0);
    table.GetItem(F::kSync) = MakeLFOSyncInfo();
    table.GetItem(F::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(F::kGain) = MakeSignedGainInfo("Gain");
    return table;
  }();
  return infos;
}

} // namespace

CSimpleFlanger::CSimpleFlanger(const Config& config)
    : m_processInfo(config.channels), m_io(PerSampleIOConfig{config.channels, config.channels, 0})
{
  SetInputParamsInfo(GetFlangerParamInfos());
  LockParam(m_inputParams.GetItem(kGain));
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleFlanger::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Flanger", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleFlanger::TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const
{
  if (values.GetCount() < kParametersCount)
    return false;
  record.delay = values.GetValue(kDelay) * m_sampleRate / 1000.0;
  record.depth = values.GetValue(kDepth) * 0.01;
  record.feedback = values.GetValue(kFeedback) * 0.01;
  record.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  record.modulation = CModulationLFOs::FromValues(values, {kRate, kSyncRate, kSync, kSpread, kDephase});
  return true;
}

void CSimpleFlanger::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || !TakeRecord(values, m_records[0]))
    return;
  UpdateModulation();
}

void CSimpleFlanger::ClearLines()
{
  for (auto& line : m_lines)
  {
    if (line.GetData() != nullptr)
      std::memset(line.GetData(), 0, sizeof(double) * static_cast<size_t>(line.GetSize()));
    line.SetPosition(0);
  }
}

void CSimpleFlanger::OnSkipSamples(int samples)
{
  m_started = false;
  m_lfos.Skip(samples);
  ClearLines();
}

void CSimpleFlanger::ComputeOutputParams()
{
  m_outputValues.SetValue(0, m_lfos.GetCount() == 0 ? 50.0 : 50.0 - 50.0 * m_lfos.GetValue(m_records[0].modulation));
}

void CSimpleFlanger::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  const int channels = std::max(std::min(inputs, outputs), 0);
  m_lines.resize(static_cast<size_t>(channels));
  // Twice the longest "Delay" and then some: 60 ms.
  const int room = static_cast<int>(m_sampleRate * 0.06 + 0.5);
  for (auto& line : m_lines)
    line.SetSize(room + 1);
  m_lfos.Prepare(channels, m_sampleRate);
  m_smoothing = m_sampleRate > 0.0 ? 1.0 - std::exp(-2.3025851249694824 / (0.05 * m_sampleRate)) : 1.0;
  UpdateModulation();
}

void CSimpleFlanger::OnReset()
{
  m_currentDelay = m_records[0].delay;
  m_started = false;
  ClearLines();
  m_lfos.Reset();
}

void CSimpleFlanger::AdvanceRecords()
{
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    record.delay += next.delay;
    record.depth += next.depth;
    record.feedback += next.feedback;
    record.gain *= next.gain;
    CModulationLFOs::AddIncrements(record.modulation, next.modulation);
  }
  UpdateModulation();
}

void CSimpleFlanger::ProcessFrame(double* frame)
{
  const Record& current = m_records[0];
  m_currentDelay = FlushTiny(m_currentDelay + (current.delay - m_currentDelay) * m_smoothing);
  // At 100 % the delayed signal would return at unity gain and a steady
  // input would integrate; the loop gain is held just below.
  const double feedback = std::clamp(current.feedback, 0.0, CDelayLineBank::kMaxLoopGain);
  const double half = 0.5 * current.gain;
  const int channels = static_cast<int>(m_lines.size());
  for (int channel = 0; channel < channels; ++channel)
  {
    Core::TCircularBuffer<double>& line = m_lines[static_cast<size_t>(channel)];
    const float value = m_lfos.ReadAndAdvance(channel, current.modulation);
    // The sweep never reads beyond the line, whatever a chain sets.
    const double delay = std::clamp((value * current.depth + 1.0) * m_currentDelay, 0.0, line.GetSize() - 2.0);
    const int whole = static_cast<int>(delay);
    const double fraction = delay - whole;
    const int mask = line.GetMask();
    double* data = line.GetData();
    const int write = line.GetPosition();
    const double a = data[(write - whole) & mask];
    const double b = data[(write - whole - 1) & mask];
    const double returned = FlushTiny(feedback * (a + (b - a) * fraction));
    const double x = frame[channel];
    const int next = (write + 1) & mask;
    data[next] = x + returned;
    line.SetPosition(next);
    frame[channel] = FlushTiny(half * x + half * returned);
  }
  m_lfos.Smooth();
  if (m_orders > 0)
    AdvanceRecords();
}

void CSimpleFlanger::DoProcess(const FilterProcessRecord& record)
{
  if (!m_io.BeginBlock(*this, record))
  {
    RejectBlock(*this, record);
    return;
  }
  m_orders = TakeVariationRows(record, m_records, kMaxOrders, [this](const auto& row, Record& increments) {
    return TakeRecord(row, increments);
  });
  if (m_lfos.FollowTransport(record.transport, m_records[0].modulation, m_sampleRate))
    UpdateModulation();
  if (!m_started)
  {
    m_currentDelay = m_records[0].delay;
    m_started = true;
  }
  m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame(frame); });
  m_orders = 0;
  ApplyBlockEnd(*this, record);
  m_lfos.WrapPhases();
}

} // namespace Korva::Audio::DSP::Filters
