#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Filters/Modulation/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/Modulation/TLFOEffect.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// The sweep filter's values: the LFO effect's (Depth' as a fraction), the
// type as given, the centre angle in radians per sample and Resonance' as a
// fraction.
struct SweepFilterValues : LFOEffectValues
{
  double type = 0.0;
  double omega = 0.0;
  double resonance = 0.0;

  void Advance(const SweepFilterValues& increments)
  {
    LFOEffectValues::Advance(increments);
    type += increments.type;
    omega += increments.omega;
    resonance += increments.resonance;
  }
};

// The sweep filter ("Sweep Filter"): per channel one resonant second-order
// low-pass, high-pass, band-pass or notch whose frequency a sine LFO sweeps
// from 0 (LFO at -1, full "Depth") up to twice "Freq" (LFO at +1), never
// above 0.9 pi radians per sample, free running or locked to the host's song
// position; "Spread" offsets the channels' phases and "Gain" follows the
// filter. The coefficients follow the LFO every sample.
class CSimpleAutoFilter : public TLFOEffect<CSimpleAutoFilter, SweepFilterValues>
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum EParam
  {
    kType = 0,
    kFreq,
    kResonance,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kSync,
    kDephase,
    kGain,
    kParamsCount
  };

  // The highest angle the sweep reaches: 0.9 pi, about 19.8 kHz at 44.1 kHz.
  static constexpr double kMaxOmega = 0.9 * 3.141592653589793;

  explicit CSimpleAutoFilter(const Config& config);
  CSimpleAutoFilter(const CSimpleAutoFilter& source) = default;

  IFilter* Clone() const override { return new CSimpleAutoFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

  // The section channel c ran at its last sample.
  const Algorithm::BiquadCoefficients<double>& GetCoefficients(int channel) const
  {
    return m_channels[static_cast<size_t>(channel)].coefficients;
  }

private:
  friend TModulationEffect<CSimpleAutoFilter, SweepFilterValues>;

  struct Channel
  {
    Algorithm::BiquadCoefficients<double> coefficients;
    Algorithm::BiquadSectionState<double> state;
  };

  bool TakeRecord(const Containers::IConstValueVector<double>& values, SweepFilterValues& record) const;
  void UpdateModulation();
  void ProcessFrame(double* frame);

  std::vector<Channel> m_channels;
  int m_mode = 0;
  double m_shape = 1.0;
  double m_outputGain = 1.0;
};

} // namespace Korva::Audio::DSP::Filters
