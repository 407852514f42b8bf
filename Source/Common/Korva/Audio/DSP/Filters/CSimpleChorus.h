#pragma once

#include "Korva/Audio/DSP/Filters/CModulatedDelay.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/TLFOEffect.h"

namespace Korva::Audio::DSP::Filters {

// The chorus's values: delay in samples, Depth' and Dry-Wet' as fractions,
// the shape as given, the linear gain (a per-sample factor in the increment
// records) and the modulation.
struct ChorusValues
{
  double delay = 0.0;
  double depth = 0.0;
  double shape = 0.0;
  double dryWet = 0.0;
  double gain = 1.0;
  CModulationLFOs::Settings modulation;

  void Advance(const ChorusValues& increments)
  {
    delay += increments.delay;
    depth += increments.depth;
    shape += increments.shape;
    dryWet += increments.dryWet;
    gain *= increments.gain;
    CModulationLFOs::AddIncrements(modulation, increments.modulation);
  }
};

// The chorus: per channel a delay line read at a smoothed "Delay" swept by a
// sine or triangle LFO over "Depth" (from 0 to twice the delay), with linear
// interpolation, mixed with the dry signal by "Dry-Wet" and scaled by
// "Gain". The delay is exact: d samples read the sample written d samples
// ago, 0 the current input.
class CSimpleChorus : public TLFOEffect<CSimpleChorus, ChorusValues>
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum Parameter
  {
    kDelay = 0,
    kDepth,
    kRate,
    kSyncRate,
    kShape,
    kSpread,
    kDryWet,
    kSync,
    kDephase,
    kGain,
    kParametersCount
  };

  explicit CSimpleChorus(const Config& config);
  CSimpleChorus(const CSimpleChorus& source) = default;

  IFilter* Clone() const override { return new CSimpleChorus(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return static_cast<int>(2.0 * m_lines.GetDelay() + 0.5); }

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

private:
  friend TModulationEffect<CSimpleChorus, ChorusValues>;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, ChorusValues& record) const;
  void UpdateModulation();
  void BeginSamples();
  void ProcessFrame(double* frame);

  CModulatedDelay m_lines;
  double m_dry = 0.5;
  double m_wet = 0.5;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
