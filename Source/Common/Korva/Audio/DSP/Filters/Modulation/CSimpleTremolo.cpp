/*
 * Multiplies each channel by a squared gain taken from its LFO. The signal work is all in
 * ProcessFrame, while the other methods set up the parameters or pass skips and resets on to the
 * LFOs. No past samples are kept, so the oscillators are the only thing a skip or reset here has
 * to deal with.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleTremolo.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

const CBaseCoreDSPFilter::CParamInfos& GetTremoloParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(CSimpleTremolo::kParamsCount);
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
    : TLFOEffect(config.channels, 0.0, 1.0)
{
  SetInputParamsInfo(GetTremoloParamInfos());
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimpleTremolo::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Tremolo", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleTremolo::TakeRecord(const Containers::IConstValueVector<double>& values, TremoloValues& record) const
{
  // The depth factor is 0.005 and not 0.01, because ProcessFrame multiplies the depth by a term
  // that spans 2: 100 % becomes 0.5, and the gain bottoms out at 0 instead of -1.
  return TakeLFOValues(values, record, 0.005);
}

void CSimpleTremolo::OnSkipSamples(int samples)
{
  m_lfos.Skip(samples);
}

void CSimpleTremolo::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_lfos.Prepare(PrepareChannels(), m_sampleRate);
  UpdateModulation();
}

void CSimpleTremolo::OnReset()
{
  m_lfos.Reset();
}

void CSimpleTremolo::ProcessFrame(double* frame)
{
  const TremoloValues& current = m_records[0];
  const int channels = m_lfos.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const float value = m_lfos.ReadAndAdvance(channel, current.modulation);
    // An LFO at +1 gives a gain of 1 at any depth. At -1 a depth of 0.25 gives 1 - 2 x 0.25 = 0.5,
    // which the next line squares to 0.25. The subtraction is rounded to float, so doing it in
    // double could change the output slightly.
    const double gain = static_cast<float>(value - 1.0f) * current.depth + 1.0;
    frame[channel] *= gain * gain * current.gain;
  }
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
