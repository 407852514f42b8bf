#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/CModulatedDelay.h"
#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"
#include "Korva/Audio/DSP/Filters/Modulation/TLFOEffect.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"

#include <string>

namespace Korva::Audio::DSP::Filters {

// The values every swept delay has: the LFO effect's (Depth' as a
// fraction) and the delay in samples. An effect's values derive from it and
// advance it first.
struct SweptDelayValues : LFOEffectValues
{
  double delay = 0.0;

  void Advance(const SweptDelayValues& increments)
  {
    LFOEffectValues::Advance(increments);
    delay += increments.delay;
  }
};

// The chorus and the flanger: per channel a delay line read at a smoothed
// "Delay" swept by the channel's LFO over "Depth" (from 0 to twice the
// delay), with linear interpolation. The lines hold twice the longest
// delay and then some (60 ms). Derived names its parameters kDelay, kDepth,
// kRate, kSyncRate, kSync, kSpread, kDephase and kGain, takes its own values
// (TakeRecord, after TakeSweep) and processes its frames (ProcessFrame).
template <class Derived, class Values>
class TSweptDelayEffect : public TLFOEffect<Derived, Values>
{
public:
  // The infos of the shared parameters into table: "Delay" from 0 to
  // maxDelay ms, the sweep and its LFO, "Gain"; effectName is in the
  // descriptions.
  static void SetSweepParamInfos(CBaseCoreDSPFilter::CParamInfos& table, const char* effectName, double maxDelay,
                                 double defaultDelay)
  {
    using namespace DataModel::Objects;
    const std::string effect = std::string(" of the ") + effectName + " effect";
    table.GetItem(Derived::kDelay) = CParamInfo(kReal, "Delay", "ms", "Average delay applied to the input signal.",
                                                new CParamValueToText("%.2f", false, "{value}"), 0.0, maxDelay,
                                                defaultDelay);
    table.GetItem(Derived::kDepth) = MakePercentInfo("Depth", 50.0);
    table.GetItem(Derived::kDepth)
        .SetDescription(("Depth" + effect + ": amount of delay variation around the average delay.").c_str());
    table.GetItem(Derived::kRate) = MakeLFORateInfo(20.0, static_cast<float>(0.4));
    table.GetItem(Derived::kRate).SetDescription("Rate of the LFO.");
    table.GetItem(Derived::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(Derived::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(Derived::kSpread).SetDescription(("Stereo spread" + effect).c_str());
    table.GetItem(Derived::kSync) = MakeLFOSyncInfo();
    table.GetItem(Derived::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(Derived::kGain) = MakeSignedGainInfo("Gain");
  }

  void OnReset() override
  {
    m_lines.SetDelay(this->m_records[0].delay);
    m_started = false;
    m_lines.Clear();
    this->m_lfos.Reset();
  }

protected:
  // table: the effect's parameter infos; its "Gain" is locked (presets
  // leave it alone) and the LFO is shown as an output.
  TSweptDelayEffect(int channels, double quarterCycle, double outputSign,
                    const CBaseCoreDSPFilter::CParamInfos& table)
      : TLFOEffect<Derived, Values>(channels, quarterCycle, outputSign)
  {
    this->SetInputParamsInfo(table);
    LockParam(this->m_inputParams.GetItem(Derived::kGain));
    AddLFOOutput(this->m_privateOutputParams);
  }
  TSweptDelayEffect(const TSweptDelayEffect&) = default;

  // The shared values of a full parameter row; false for a short one.
  bool TakeSweep(const Containers::IConstValueVector<double>& values, SweptDelayValues& record) const
  {
    if (!this->TakeLFOValues(values, record, 0.01))
      return false;
    record.delay = values.GetValue(Derived::kDelay) * this->m_sampleRate / 1000.0;
    return true;
  }

  // From OnInitializeProcessing: the lines and the LFOs for the channels in
  // use (withTriangle: the LFOs may read a triangle too).
  void PrepareSweep(bool withTriangle)
  {
    const int channels = this->PrepareChannels();
    m_lines.Prepare(channels, static_cast<int>(this->m_sampleRate * 0.06 + 0.5), this->m_sampleRate);
    this->m_lfos.Prepare(channels, this->m_sampleRate, withTriangle);
  }

  // The first block after a reset or a skip starts at the target delay.
  void BeginSamples()
  {
    if (!m_started)
    {
      m_lines.SetDelay(this->m_records[0].delay);
      m_started = true;
    }
  }

  // Where channel's LFO sends the read this sample, around center.
  double SweptDelay(int channel, double center)
  {
    const Values& current = this->m_records[0];
    const float value = this->m_lfos.ReadAndAdvance(channel, current.modulation);
    return (value * current.depth + 1.0) * center;
  }

  CModulatedDelay m_lines;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
