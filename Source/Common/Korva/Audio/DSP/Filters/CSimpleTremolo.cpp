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

const CBaseCoreDSPFilter::CParamInfos& GetTremoloOutputInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(1);
    table.GetItem(0) = MakeLFOOutputInfo();
    return table;
  }();
  return infos;
}

} // namespace

CSimpleTremolo::CSimpleTremolo(const Config& config)
    : m_processInfo(config.channels), m_io(PerSampleIOConfig{config.channels, config.channels, 0})
{
  SetInputParamsInfo(GetTremoloParamInfos());
  const CParamInfos& outputs = GetTremoloOutputInfos();
  m_privateOutputParams.SetSize(1);
  m_privateOutputParams.GetItem(0) = outputs.GetItem(0);
}

const IConstFilterProductInfo& CSimpleTremolo::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Tremolo", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

void CSimpleTremolo::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() < kParametersCount)
    return;
  Record& current = m_records[0];
  current.depth = values.GetValue(kDepth) * 0.005;
  current.rate = values.GetValue(kRate);
  current.syncRate = values.GetValue(kSyncRate);
  current.spread = values.GetValue(kSpread) * 0.01;
  current.sync = values.GetValue(kSync);
  current.dephase = values.GetValue(kDephase) * -0.01;
  current.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  UpdateModulation();
}

void CSimpleTremolo::UpdateModulation()
{
  const Record& current = m_records[0];
  const int channels = static_cast<int>(m_oscillators.size());
  if (channels == 0 || m_sampleRate == 0.0)
    return;
  m_rate = current.sync > 0.5 ? Algorithm::SyncCyclesPerBeatAt(current.syncRate) * m_sync.beatsPerSecond
                              : current.rate;
  const double increment = m_rate * kTableSize / m_sampleRate;
  const double step = static_cast<float>(current.spread / channels);
  for (int channel = 0; channel < channels; ++channel)
  {
    Algorithm::CLFO& oscillator = m_oscillators[static_cast<size_t>(channel)];
    oscillator.SetIncrement(increment);
    oscillator.SetPhaseOffset((current.sync * current.dephase + (channel - 0.5) * step) * kTableSize);
  }
}

void CSimpleTremolo::OnSkipSamples(int samples)
{
  for (auto& oscillator : m_oscillators)
  {
    oscillator.Advance(samples);
    oscillator.WrapPhase();
  }
}

double CSimpleTremolo::GetModulationPhase() const
{
  if (m_oscillators.empty())
    return 0.0;
  const Algorithm::CLFO& oscillator = m_oscillators[0];
  double position = GetSyncCorrection() + oscillator.GetCyclePosition(0.0);
  if (oscillator.GetIncrement() != 0.0)
    position += kTableSize * m_records[0].sync * m_records[0].dephase / oscillator.GetIncrement();
  const double phase = std::fmod(position * oscillator.GetIncrement() / kTableSize, 1.0);
  return phase < 0.0 ? phase + 1.0 : phase;
}

double CSimpleTremolo::GetModulationRate() const
{
  return m_rate;
}

void CSimpleTremolo::ComputeOutputParams()
{
  if (m_oscillators.empty())
  {
    m_outputValues.SetValue(0, 50.0);
    return;
  }
  const float value = m_oscillators[0].Read(GetModulationPhase() * kTableSize);
  m_outputValues.SetValue(0, 50.0 + 50.0 * value);
}

void CSimpleTremolo::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int inputs = GetInputsInUse();
  const int outputs = GetOutputsInUse();
  m_io.SetChannels(inputs, outputs);
  m_oscillators.resize(static_cast<size_t>(std::max(std::min(inputs, outputs), 0)), Algorithm::CLFO(kTableSize));
  for (auto& oscillator : m_oscillators)
    oscillator.FillSine(-1.0f, 1.0f);
  // The correction's remaining distance shrinks tenfold every 10 ms.
  m_sync.smoothing = m_sampleRate > 0.0 ? 1.0 - std::exp(-100.0 * std::log(10.0) / m_sampleRate) : 1.0;
  UpdateModulation();
}

void CSimpleTremolo::OnReset()
{
  for (auto& oscillator : m_oscillators)
    oscillator.SetPosition(0);
  m_sync.targetOffset = 0.0;
  m_sync.currentOffset = 0.0;
}

void CSimpleTremolo::LoadIncrements(const IConstFilterPropertiesVariations& variations)
{
  const auto& rows = variations.GetVariations(kInputParamsGroup);
  m_orders = 0;
  for (int row = 0; row < rows.GetCount() && m_orders < kMaxOrders; ++row)
  {
    const Containers::IConstValueVector<double>& increments = *rows.GetAt(row);
    if (increments.GetCount() < kParametersCount)
      break;
    m_records[m_orders + 1] = Record{increments.GetValue(kDepth) * 0.005,
                                     increments.GetValue(kRate),
                                     increments.GetValue(kSyncRate),
                                     increments.GetValue(kSpread) * 0.01,
                                     increments.GetValue(kSync),
                                     increments.GetValue(kDephase) * -0.01,
                                     Math::FunctionsLibrary::FromdB(increments.GetValue(kGain))};
    ++m_orders;
  }
}

void CSimpleTremolo::AdvanceRecords()
{
  for (int order = m_orders - 1; order >= 0; --order)
  {
    Record& record = m_records[order];
    const Record& next = m_records[order + 1];
    record.depth += next.depth;
    record.rate += next.rate;
    record.syncRate += next.syncRate;
    record.spread += next.spread;
    record.sync += next.sync;
    record.dephase += next.dephase;
    record.gain *= next.gain;
  }
  UpdateModulation();
}

void CSimpleTremolo::ProcessFrame(double* frame)
{
  const Record& current = m_records[0];
  const double correction = GetSyncCorrection();
  const int channels = static_cast<int>(m_oscillators.size());
  for (int channel = 0; channel < channels; ++channel)
  {
    Algorithm::CLFO& oscillator = m_oscillators[static_cast<size_t>(channel)];
    const double increment = oscillator.GetIncrement();
    const float value = oscillator.Read(oscillator.GetPhase() + oscillator.GetPhaseOffset() + correction * increment);
    oscillator.SetPhase(oscillator.GetPhase() + increment);
    const double gain = static_cast<float>(value - 1.0f) * current.depth + 1.0;
    frame[channel] *= gain * gain * current.gain;
  }
  m_sync.Smooth();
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
  m_orders = 0;
  if (record.variations != nullptr)
    LoadIncrements(*record.variations);
  if (!m_oscillators.empty() &&
      Algorithm::UpdateTempoSync(m_sync, record.transport, m_sampleRate, m_oscillators[0].GetCyclePosition(0.0),
                                 Algorithm::SyncCyclesPerBeatRounded(m_records[0].syncRate)))
    UpdateModulation();
  m_io.ProcessBlock(record.samplesCount, [this](double* frame) { ProcessFrame(frame); });
  m_orders = 0;
  if (record.variations != nullptr)
    SetProperties(record.variations->GetEndProperties());
  for (auto& oscillator : m_oscillators)
    oscillator.WrapPhase();
}

} // namespace Korva::Audio::DSP::Filters
