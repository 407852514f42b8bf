#pragma once

#include "Korva/Audio/DSP/Filters/Modulation/TSweptDelayEffect.h"

namespace Korva::Audio::DSP::Filters {

// The flanger's values: the sweep's, then Feedback' as a fraction.
struct FlangerValues : SweptDelayValues
{
  double feedback = 0.0;

  void Advance(const FlangerValues& increments)
  {
    SweptDelayValues::Advance(increments);
    feedback += increments.feedback;
  }
};

// The flanger: per channel a feedback comb whose delay, a smoothed "Delay"
// swept by a sine LFO over "Depth", is read with linear interpolation; the
// line takes the input plus "Feedback" times the delayed signal (a loop gain
// held below 1) and the output is half the gain times that sum.
class CSimpleFlanger : public TSweptDelayEffect<CSimpleFlanger, FlangerValues>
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
    kSpread,
    kFeedback,
    kSync,
    kDephase,
    kGain,
    kParamsCount
  };

  explicit CSimpleFlanger(const Config& config);
  CSimpleFlanger(const CSimpleFlanger& source) = default;

  IFilter* Clone() const override { return new CSimpleFlanger(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return static_cast<int>(4.0 * m_lines.GetDelay() + 0.5); }

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;

private:
  friend TModulationEffect<CSimpleFlanger, FlangerValues>;
  friend TSweptDelayEffect<CSimpleFlanger, FlangerValues>;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, FlangerValues& record) const;
  void UpdateModulation() { UpdateLFOs(); }
  void ProcessFrame(double* frame);
};

} // namespace Korva::Audio::DSP::Filters
