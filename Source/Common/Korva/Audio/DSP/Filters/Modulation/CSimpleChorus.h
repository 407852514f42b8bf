#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/TSweptDelayEffect.h"

namespace Korva::Audio::DSP::Filters {

// The chorus's values: the sweep's, then the shape as given and Dry-Wet'
// as a fraction.
struct ChorusValues : SweptDelayValues
{
  double shape = 0.0;
  double dryWet = 0.0;

  void Advance(const ChorusValues& increments)
  {
    SweptDelayValues::Advance(increments);
    shape += increments.shape;
    dryWet += increments.dryWet;
  }
};

// The chorus: per channel a delay line read at a smoothed "Delay" swept by a
// sine or triangle LFO over "Depth" (from 0 to twice the delay), with linear
// interpolation, mixed with the dry signal by "Dry-Wet" and scaled by
// "Gain". The delay is exact: d samples read the sample written d samples
// ago, 0 the current input.
class CSimpleChorus : public TSweptDelayEffect<CSimpleChorus, ChorusValues>
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum EParam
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
    kParamsCount
  };

  explicit CSimpleChorus(const Config& config);
  CSimpleChorus(const CSimpleChorus& source) = default;

  IFilter* Clone() const override { return new CSimpleChorus(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return static_cast<int>(2.0 * m_lines.GetDelay() + 0.5); }

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;

private:
  friend TModulationEffect<CSimpleChorus, ChorusValues>;
  friend TSweptDelayEffect<CSimpleChorus, ChorusValues>;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, ChorusValues& record) const;
  void UpdateModulation();
  void ProcessFrame(double* frame);

  double m_dry = 0.5;
  double m_wet = 0.5;
};

} // namespace Korva::Audio::DSP::Filters
