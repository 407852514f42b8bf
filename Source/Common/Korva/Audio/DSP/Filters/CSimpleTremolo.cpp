/*
 * Modulates the level of each channel with an LFO. OnInputParamsChanged fills record 0, DoProcess
 * loads the block's variation rows as per-sample increments, and ProcessFrame applies the gain and
 * then has AdvanceRecords move the records on by one sample. The effect keeps no past audio, so a
 * reset or a skip touches only the LFOs.
 */
#include "Korva/Audio/DSP/Filters/CSimpleTremolo.h"

#include "Korva/Audio/DSP/CFilterProductInfo.h"
#include "Korva/Audio/DSP/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/LFOParamInfos.h"
#include "Korva/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

const CBaseCoreDSPFilter::CParamInfos& GetTremoloParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(CSimpleTremolo::kParametersCount);
    table.GetItem(CSimpleTremolo::kDepth) = MakePercentInfo("Depth", 50.0);
    table.GetItem(CSimpleTremolo::kRate) = MakeLFORateInfo(20.0, 5.0);
    table.GetItem(CSimpleTremolo::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(CSimpleTremolo::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(CSimpleTremolo::kSync) = MakeLFOSyncInfo();
    table.GetItem(CSimpleTremolo::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(CSimpleTremolo::kGain) = MakeSignedGainInfo("Gain");
    return table;
  }();
  return infos;
}

} // namespace

CSimpleTremolo::CSimpleTremolo(const Config& config)
    : m_processInfo(config.channels), m_io(PerSampleIOConfig{config.channels, config.channels, 0})
{
  SetInputParamsInfo(GetTremoloParamInfos());
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleTremolo::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Tremolo", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleTremolo::TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const
{
  if (values.GetCount() < kParametersCount)
    return false;
  // Maps 0 to 100 % onto 0 to 0.5 because the LFO swings over a range of 2: at full depth the gain
  // in ProcessFrame falls from 1 to 0.
  record.depth = values.GetValue(kDepth) * 0.005;
  record.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  record.modulation = CModulationLFOs::FromValues(values, {kRate, kSyncRate, kSync, kSpread, kDephase});
  return true;
}

void CSimpleTremolo::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Values that come while the sample rate is still zero are ignored, and too few values leave
  // record 0 unchanged.
  if (m_sampleRate == 0.0 || !TakeRecord(values, m_records[0]))
    return;
  UpdateModulation();
}

void CSimpleTremolo::OnSkipSamples(int samples)
{
  m_lfos.Skip(samples);
}

void CSimpleTremolo::ComputeOutputParams()
{
  // LFO values of -1, 0 and 1 are published as 0, 50 and 100. The count is tested first so that no
  // LFO is read before one exists; the midpoint is published until then.
  m_outputValues.SetValue(0, m_lfos.GetCount() == 0 ? 50.0 : 50.0 + 50.0 * m_lfos.GetValue(m_records[0].modulation));
}

void CSimpleTremolo::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  // With 1 input and 2 outputs there is one LFO, and ProcessFrame, which loops over the LFO count,
  // modulates one channel.
  m_lfos.Prepare(std::min(inputs, outputs), m_sampleRate);
  UpdateModulation();
}

void CSimpleTremolo::OnReset()
{
  m_lfos.Reset();
}

void CSimpleTremolo::AdvanceRecords()
{
  // Runs from the highest order down, so each record adds an increment that has already moved on.
  // With a depth of 0.1 and increments of 0.01 and 0.001, the first step gives 0.011 and then
  // 0.111, the second 0.012 and 0.123.
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    record.depth += next.depth;
    record.gain *= next.gain;
    CModulationLFOs::AddIncrements(record.modulation, next.modulation);
  }
  UpdateModulation();
}

void CSimpleTremolo::ProcessFrame(double* frame)
{
  const Record& current = m_records[0];
  const int channels = m_lfos.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const float value = m_lfos.ReadAndAdvance(channel, current.modulation);
    const double gain = static_cast<float>(value - 1.0f) * current.depth + 1.0;
    // At 50 % depth (0.25 in the record) an LFO value of -1 gives 0.5, squared to 0.25, while a
    // value of 1 leaves the level alone.
    frame[channel] *= gain * gain * current.gain;
  }
  m_lfos.Smooth();
  // Advancing last lets the first frame of a block use record 0 as it stands.
  if (m_orders > 0)
    AdvanceRecords();
}

void CSimpleTremolo::DoProcess(const FilterProcessRecord& record)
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
  m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame(frame); });
  // The increments belong to this block alone; with zero orders ProcessFrame skips AdvanceRecords.
  m_orders = 0;
  ApplyBlockEnd(*this, record);
  m_lfos.WrapPhases();
}

} // namespace Korva::Audio::DSP::Filters
