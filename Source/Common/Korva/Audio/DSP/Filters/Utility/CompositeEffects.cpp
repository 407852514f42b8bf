/*
 * Builds effects as chains of ready-made filters, wired entirely in their constructors. Each chain
 * sets its product and channel information, then adds its stages one by one. The calls that name
 * the last filter act on the stage added just before them, so a stage's wiring has to be finished
 * before the next AddFilter.
 */
#include "Korva/Audio/DSP/Filters/Utility/CompositeEffects.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleCompressor.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

#include <algorithm>
#include <memory>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

namespace {

// The peak filter's parameters and the gain stage's.
constexpr int kPeakFrequency = 0;
constexpr int kPeakBandwidth = 1;
constexpr int kPeakGain = 2;
constexpr int kGainStageGain = 0;
// The low-pass's.
constexpr int kLowPassFrequency = 0;
constexpr int kLowPassSlope = 1;
// 0.15 dB per percent: +-100 % is +-15 dB.
constexpr double kMicroEQdBPerPercent = 0.15;

CParamInfo PercentParam(const char* name)
{
  // The default of 0 % maps to 0 dB, so an untouched control neither boosts nor cuts.
  return CParamInfo(kReal, name, "%", "", NewDisplay("%+.0f"), -100.0, 100.0, 0.0);
}

const CFilterProductInfo& MicroEQInfo()
{
  static const CFilterProductInfo info(kMaker, "Micro EQ", "1.0", kCopyright, nullptr, 13);
  return info;
}

const CFilterProductInfo& CompressorInfo()
{
  static const CFilterProductInfo info(kMaker, "Compressor", "1.0", kCopyright, nullptr, 13);
  return info;
}

const CFilterProductInfo& WaveShaperInfo()
{
  static const CFilterProductInfo info(kMaker, "Wave Shaper", "1.0", kCopyright, nullptr, 13);
  return info;
}

// The low-pass runs while its slope is not 0.
bool SlopeEnablesLowPass(double slope)
{
  return slope != 0.0;
}

} // namespace

CMicroEQ::CMicroEQ(int channelsCount) : CFilterChain(3)
{
  // A zero or negative count still builds a one-channel chain.
  const int channels = std::max(channelsCount, 1);
  SetProductInfo(MicroEQInfo());
  SetProcessInfo(CProcessInfo(channels));
  ReserveInputParams(3);
  // The returned indices are the chain's own parameter numbers; the mapping calls below use them
  // to tie each control to its stage.
  const int bass = AddInputParam(PercentParam("Bass"));
  const int gain = AddInputParam(PercentParam("Gain"));
  const int treble = AddInputParam(PercentParam("Treble"));

  AddFilter(new CPeakFilter(CBiquadFilter::Create{channels}), true);
  FixLastFilterParam(kPeakFrequency, 34.0);
  FixLastFilterParam(kPeakBandwidth, 5.34);
  // The stage gain is the percentage times the factor plus the offset: Bass at -40 gives -40 *
  // 0.15 + 0 = -6 dB. Frequency and bandwidth are fixed, which leaves gain as this band's one
  // control.
  SetLastFilterParamMapping(kPeakGain, bass, kMicroEQdBPerPercent, 0.0);

  AddFilter(new CGain(CGain::Create{channels, -13.0, 13.0, "%+.2f"}), true);
  SetLastFilterParamMapping(kGainStageGain, gain, kMicroEQdBPerPercent, 0.0);

  AddFilter(new CPeakFilter(CBiquadFilter::Create{channels}), true);
  FixLastFilterParam(kPeakFrequency, 9500.0);
  FixLastFilterParam(kPeakBandwidth, 10.0);
  SetLastFilterParamMapping(kPeakGain, treble, kMicroEQdBPerPercent, 0.0);
}

// The copy goes through the constructor and takes only the channel count from this chain, so it
// starts from the default parameters.
IFilter* CMicroEQ::Clone() const
{
  // The main configuration of the process record is N x N.
  return new CMicroEQ(GetProcessInfo().GetInputsInfo().GetCount());
}

CCompressorWithMakeUp::CCompressorWithMakeUp(int channelsCount) : CFilterChain(2)
{
  const int channels = std::max(channelsCount, 1);
  SetProductInfo(CompressorInfo());
  SetProcessInfo(CProcessInfo(channels));
  AddFilter(new CSimpleCompressor(DynamicsConfig{channels}), true);
  ExposeLastFilter(nullptr, nullptr);
  // The range starts at 0 dB, so this stage is meant to raise the compressed signal, not to lower
  // it.
  AddFilter(new CGain(CGain::Create{channels, 0.0, 40.0, "%+.1f"}), true);
  ExposeLastFilter("Makeup ", nullptr);
}

CWaveShaperWithFilter::CWaveShaperWithFilter(int channelsCount) : CFilterChain(3)
{
  const int channels = std::max(channelsCount, 1);
  SetProductInfo(WaveShaperInfo());
  SetProcessInfo(CProcessInfo(channels));
  ReserveInputParams(3);
  // The chain is no filter base of its own, so the factory cannot ask it to
  // recover from NaN input: the shaper, whose oversampling filters would
  // keep such a value, does.
  auto shaper = std::make_unique<CSimpleWaveShaper>(channels);
  shaper->SetRecoversFromNonFiniteOutput(true);
  // release() hands the shaper to the chain and empties the pointer, so the setting above has to
  // come first.
  AddFilter(shaper.release(), true);
  ExposeLastFilter(nullptr, nullptr);

  auto lowPass = std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::Create{channels, 4});
  // Copied while lowPass still holds the filter: the pointer is null after release(), and the
  // renamed copy is needed later for the mapping.
  CParamInfo cutoff(*lowPass->GetInputParamsInfo().GetAt(kLowPassFrequency));
  cutoff.SetName("Filter Cutoff");
  AddFilter(lowPass.release(), true);
  const int slope = ExposeLastFilterParam(kLowPassSlope, "Filter ", nullptr, nullptr);
  // Takes the chain's index for the slope, as returned above, not kLowPassSlope, which counts
  // within the filter.
  SetLastFilterBypassParam(slope, &SlopeEnablesLowPass);
  MapLastFilterParam(kLowPassFrequency, &cutoff);

  // Added after the low-pass, so the level calls below no longer reach that filter. Its default of
  // 100 % is a gain of 1.
  AddFilter(new CLevel(channels), true);
  ExposeLastFilter("Out ", nullptr);
}

const IConstFilterProductInfo& CPhaseShifter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Phase Shifter", "1.0", kCopyright, nullptr, 13);
  return info;
}

} // namespace Korva::Audio::DSP::Filters
