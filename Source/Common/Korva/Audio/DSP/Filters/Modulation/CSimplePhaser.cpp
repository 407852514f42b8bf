/*
 * Sends each channel through a chain of first-order all-pass sections and mixes the result with
 * the input. UpdateModulation splits the intensity into a section count and a fraction stored in
 * each chain, ProcessFrame runs those sections with a coefficient from the channel's LFO, and
 * lastOutput carries the result into the next sample as feedback. The chains have to be sized
 * before UpdateModulation runs, since it writes into them.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CSimplePhaser.h"

#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Delays/DelayParamInfos.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"
#include "Korva/Audio/DSP/Filters/Modulation/LFOParamInfos.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

namespace {

using P = CSimplePhaser;

const CBaseCoreDSPFilter::CParamInfos& GetPhaserParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(P::kParamsCount);
    table.GetItem(P::kIntensity) = MakePercentInfo("Intensity", 50.0);
    table.GetItem(P::kDepth) = MakePercentInfo("Depth", 50.0);
    table.GetItem(P::kRate) = MakeLFORateInfo(20.0, 5.0);
    table.GetItem(P::kSyncRate) = MakeLFOSyncRateInfo();
    table.GetItem(P::kSpread) = MakePercentInfo("Spread", 0.0);
    table.GetItem(P::kFeedback) = MakePercentInfo("Feedback", 0.0);
    table.GetItem(P::kDryWet) = MakePercentInfo("Dry-Wet", 50.0);
    table.GetItem(P::kSync) = MakeLFOSyncInfo();
    table.GetItem(P::kDephase) = MakePercentInfo("Dephase", 0.0);
    table.GetItem(P::kGain) = MakeSignedGainInfo("Gain");
    return table;
  }();
  return infos;
}

} // namespace

CSimplePhaser::CSimplePhaser(const Config& config)
    : TLFOEffect(config.channels, -0.25, -1.0)
{
  SetInputParamsInfo(GetPhaserParamInfos());
  LockParam(m_inputParams.GetItem(kGain));
  AddLFOOutput(m_privateOutputParams);
}

const IConstFilterProductInfo& CSimplePhaser::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Phaser", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimplePhaser::TakeRecord(const Containers::IConstValueVector<double>& values, PhaserValues& record) const
{
  if (!TakeLFOValues(values, record, 0.01))
    return false;
  // Maps 0 to 100 % onto 0 to 32 sections: 50 gives 16 and 51 gives 16.32.
  record.intensity = values.GetValue(kIntensity) * 0.32;
  record.feedback = values.GetValue(kFeedback) * 0.01;
  record.dryWet = values.GetValue(kDryWet) * 0.01;
  return true;
}

void CSimplePhaser::UpdateModulation()
{
  UpdateLFOs();
  // Without the lower bound, an intensity of -0.3 would give 0 sections and a negative fraction.
  const double intensity = std::max(m_records[0].intensity, 0.0);
  const int sections = static_cast<int>(intensity);
  for (Chain& chain : m_chains)
  {
    chain.sections = std::min(sections, kMaxSections);
    // An intensity of 16.32 gives 16 whole sections and a fraction of 0.32. At the maximum the
    // fraction is forced to 0, so ProcessFrame adds no section beyond kMaxSections.
    chain.fraction = sections >= kMaxSections ? 0.0 : intensity - sections;
  }
}

// Empties only the signal memory. The section count and fraction follow from the parameters and
// are kept, so processing can go on without another UpdateModulation.
void CSimplePhaser::ClearChains()
{
  for (Chain& chain : m_chains)
  {
    chain.lastOutput = 0.0;
    chain.inputs.fill(0.0);
    chain.outputs.fill(0.0);
  }
}

void CSimplePhaser::OnSkipSamples(int samples)
{
  ClearChains();
  m_lfos.Skip(samples);
}

void CSimplePhaser::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  const int channels = PrepareChannels();
  // New chains start at zero through their member initialisers; those that exist already keep
  // their histories across the resize.
  m_chains.resize(static_cast<size_t>(channels));
  m_lfos.Prepare(channels, m_sampleRate);
  UpdateModulation();
}

void CSimplePhaser::OnReset()
{
  ClearChains();
  m_lfos.Reset();
}

void CSimplePhaser::ProcessFrame(double* frame)
{
  const PhaserValues& current = m_records[0];
  // The sections pass every frequency at unit gain, so a feedback of 1
  // would integrate; it is held just below.
  const double feedback = std::clamp(current.feedback, 0.0, CDelayLineBank::kMaxLoopGain);
  const int channels = static_cast<int>(m_chains.size());
  for (int channel = 0; channel < channels; ++channel)
  {
    Chain& chain = m_chains[static_cast<size_t>(channel)];
    // Read once per channel and frame, because the read also advances the oscillator; every
    // section of the chain shares the value.
    const double coefficient = current.depth * m_lfos.ReadAndAdvance(channel, current.modulation);
    const double x = frame[channel];
    double u = FlushTiny(x + feedback * chain.lastOutput);
    const int sections = chain.fraction != 0.0 ? chain.sections + 1 : chain.sections;
    for (int section = 0; section < sections; ++section)
    {
      // Both arrays still hold the section's previous sample here, so y has to be computed before
      // the stores below. With a coefficient of 0 the section is a plain one-sample delay.
      const double y = FlushTiny(coefficient * (chain.outputs[static_cast<size_t>(section)] - u) +
                                 chain.inputs[static_cast<size_t>(section)]);
      chain.outputs[static_cast<size_t>(section)] = y;
      chain.inputs[static_cast<size_t>(section)] = u;
      // Whole sections hand on y; the extra one blends its input and output. With u = 0.2, y = 0.6
      // and a fraction of 0.25 it hands on 0.3.
      u = section < chain.sections ? y : u + chain.fraction * (y - u);
    }
    // Taken before the mix and the gain, so neither affects the feedback loop.
    chain.lastOutput = u;
    frame[channel] = (x + current.dryWet * (u - x)) * current.gain;
  }
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
