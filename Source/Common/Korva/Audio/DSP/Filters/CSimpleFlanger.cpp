/*
 * Runs a feedback comb per channel whose delay an LFO sweeps. Parameter values enter through
 * TakeRecord, which fills the record that ProcessFrame reads, and ProcessFrame feeds each line
 * with the input plus a scaled copy of the line's own past. Because the loop goes on sounding from
 * its contents, both a reset and a skip empty the lines. They also clear m_started, which makes
 * BeginSamples put the delay on its target before the next frames.
 */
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

namespace Korva::Audio::DSP::Filters {

namespace {

using F = CSimpleFlanger;
using namespace DataModel::Objects;

const CBaseCoreDSPFilter::CParamInfos& GetFlangerParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(F::kParametersCount);
    // At full depth the sweep reaches twice this upper limit, 20 ms, which fits inside the 60 ms
    // prepared in OnInitializeProcessing.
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
    : TLFOEffect(config.channels, -0.25, -1.0)
{
  // The table is installed before LockParam, which needs the gain's entry in m_inputParams.
  SetInputParamsInfo(GetFlangerParamInfos());
  LockParam(m_inputParams.GetItem(kGain));
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleFlanger::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Flanger", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleFlanger::TakeRecord(const Containers::IConstValueVector<double>& values, FlangerValues& record) const
{
  // Returning before the first write leaves the record as it was when values are missing.
  if (values.GetCount() < kParametersCount)
    return false;
  // At 48000 Hz the default 5 ms becomes 240 samples.
  record.delay = values.GetValue(kDelay) * m_sampleRate / 1000.0;
  record.depth = values.GetValue(kDepth) * 0.01;
  record.feedback = values.GetValue(kFeedback) * 0.01;
  record.gain = Math::FunctionsLibrary::FromdB(values.GetValue(kGain));
  record.modulation = CModulationLFOs::FromValues(values, {kRate, kSyncRate, kSync, kSpread, kDephase});
  return true;
}

void CSimpleFlanger::OnSkipSamples(int samples)
{
  m_started = false;
  m_lfos.Skip(samples);
  // The lines feed back on themselves, so sound from before the gap would go on circulating after
  // it if they were kept.
  m_lines.Clear();
}

void CSimpleFlanger::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  // PrepareChannels comes first because its result sizes both the lines and the LFOs.
  const int channels = PrepareChannels();
  // Twice the longest "Delay" and then some: 60 ms.
  m_lines.Prepare(channels, static_cast<int>(m_sampleRate * 0.06 + 0.5), m_sampleRate);
  m_lfos.Prepare(channels, m_sampleRate);
  UpdateModulation();
}

void CSimpleFlanger::OnReset()
{
  m_lines.SetDelay(m_records[0].delay);
  m_started = false;
  m_lines.Clear();
  m_lfos.Reset();
}

void CSimpleFlanger::ProcessFrame(double* frame)
{
  const FlangerValues& current = m_records[0];
  const double center = m_lines.Glide(current.delay);
  // At 100 % the delayed signal would return at unity gain and a steady
  // input would integrate; the loop gain is held just below.
  const double feedback = std::clamp(current.feedback, 0.0, CDelayLineBank::kMaxLoopGain);
  const double half = 0.5 * current.gain;
  const int channels = m_lines.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const float value = m_lfos.ReadAndAdvance(channel, current.modulation);
    // Read before the write: the loop is one sample longer than the delay.
    const double returned = FlushTiny(feedback * m_lines.Read(channel, (value * current.depth + 1.0) * center));
    const double x = frame[channel];
    // At 50 % feedback, an input of 1 and a delayed sample of 0.4 return 0.2: the line stores 1.2,
    // and at a gain of 1 the output is 0.6.
    m_lines.Write(channel, x + returned);
    frame[channel] = FlushTiny(half * x + half * returned);
  }
  // Called once per frame, outside the channel loop, so the smoothing speed does not depend on the
  // channel count.
  m_lfos.Smooth();
}

// The first block after a reset or a skip starts at the target delay.
void CSimpleFlanger::BeginSamples()
{
  if (!m_started)
  {
    // Without this jump Glide would start from the delay in use before the break and slide to the
    // new one.
    m_lines.SetDelay(m_records[0].delay);
    m_started = true;
  }
}

} // namespace Korva::Audio::DSP::Filters
