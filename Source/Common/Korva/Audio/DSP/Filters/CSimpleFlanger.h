#pragma once

#include "Korva/Audio/DSP/Filters/CModulatedDelay.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/TLFOEffect.h"

namespace Korva::Audio::DSP::Filters {

// The flanger's values: delay in samples, Depth' and Feedback' as fractions,
// the linear gain (a per-sample factor in the increment records) and the
// modulation.
struct FlangerValues
{
  double delay = 0.0;
  double depth = 0.0;
  double feedback = 0.0;
  double gain = 1.0;
  CModulationLFOs::Settings modulation;

  void Advance(const FlangerValues& increments)
  {
    delay += increments.delay;
    depth += increments.depth;
    feedback += increments.feedback;
    gain *= increments.gain;
    CModulationLFOs::AddIncrements(modulation, increments.modulation);
  }
};

// The flanger: per channel a feedback comb whose delay, a smoothed "Delay"
// swept by a sine LFO over "Depth", is read with linear interpolation; the
// line takes the input plus "Feedback" times the delayed signal (a loop gain
// held below 1) and the output is half the gain times that sum.
class CSimpleFlanger : public TLFOEffect<CSimpleFlanger, FlangerValues>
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
    kSpread,
    kFeedback,
    kSync,
    kDephase,
    kGain,
    kParametersCount
  };

  explicit CSimpleFlanger(const Config& config);
  CSimpleFlanger(const CSimpleFlanger& source) = default;

  IFilter* Clone() const override { return new CSimpleFlanger(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  int GetTailSize() const override { return static_cast<int>(4.0 * m_lines.GetDelay() + 0.5); }

  void OnSkipSamples(int samples) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

private:
  friend TModulationEffect<CSimpleFlanger, FlangerValues>;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, FlangerValues& record) const;
  void UpdateModulation() { UpdateLFOs(); }
  void BeginSamples();
  void ProcessFrame(double* frame);

  CModulatedDelay m_lines;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
