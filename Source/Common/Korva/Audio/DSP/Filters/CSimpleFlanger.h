#pragma once

#include "Korva/Audio/DSP/Filters/CModulatedDelay.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"
#include "Korva/Audio/DSP/Filters/TModulationEffect.h"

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
class CSimpleFlanger : public TModulationEffect<CSimpleFlanger, FlangerValues>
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
  void ComputeOutputParams() override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;

private:
  friend TModulationEffect;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, FlangerValues& record) const;
  void UpdateModulation() { m_lfos.Update(m_records[0].modulation, m_sampleRate); }
  bool FollowTransport(const FilterProcessRecord& record)
  {
    return m_lfos.FollowTransport(record.transport, m_records[0].modulation, m_sampleRate);
  }
  void BeginSamples();
  void ProcessFrame(double* frame);
  void EndSamples() { m_lfos.WrapPhases(); }

  CModulationLFOs m_lfos{-0.25};
  CModulatedDelay m_lines;
  bool m_started = false;
};

} // namespace Korva::Audio::DSP::Filters
