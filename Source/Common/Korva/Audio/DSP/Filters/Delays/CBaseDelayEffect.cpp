/*
 * Fills in the infos of the parameters that the delay effects share, each at the slot the derived
 * effect names, and takes in new parameter values. Values pass through the ramps' store first,
 * then set the two switches, and end in Refresh, where the derived effect works out its delay
 * target.
 */
#include "Korva/Audio/DSP/Filters/Delays/CBaseDelayEffect.h"

#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <algorithm>

namespace Korva::Audio::DSP::Filters {

using namespace DataModel::Objects;

CBaseDelayEffect::CBaseDelayEffect(int channels, double maxDelay, const SharedParams& shared,
                                   const CRampedParamValues& params)
    : m_maxDelay(std::max(maxDelay, 0.0)), m_io(PerSampleIOConfig{channels, channels, 0}), m_shared(shared),
      m_params(params), m_processInfo(channels)
{
}

void CBaseDelayEffect::SetSharedParamInfos(CParamInfos& table) const
{
  table.GetItem(m_shared.delay) = MakeDelayTimeInfo(m_maxDelay);
  table.GetItem(m_shared.syncDelay) = MakeSyncDelayInfo();
  table.GetItem(m_shared.mix) =
      CParamInfo(kReal, "Mix", "%", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 100.0, 50.0);
  table.GetItem(m_shared.sync) = MakeOffOnInfo("Sync", kInteger);
  table.GetItem(m_shared.gain) = MakeDelayGainInfo();
  table.GetItem(m_shared.spillover) = MakeOffOnInfo("Spillover", kBoolean);
  table.GetItem(m_shared.quietMode) = MakeOffOnInfo("Quiet Mode", kBoolean);
  for (int index : {m_shared.gain, m_shared.spillover, m_shared.quietMode})
    LockParam(table.GetItem(index));
}

void CBaseDelayEffect::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // While the sample rate is 0, or when the store refuses the values, the switches and the target
  // stay as they were.
  if (m_sampleRate == 0.0 || !m_params.SetCurrent(values, m_sampleRate))
    return;
  m_spillover = values.GetValue(m_shared.spillover) > 0.5;
  // Set before Refresh, because a target that moves starts a fade-out only if quiet mode is
  // already on.
  m_time.SetQuiet(values.GetValue(m_shared.quietMode) > 0.5);
  Refresh();
}

} // namespace Korva::Audio::DSP::Filters
