#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CParamsValues.h"
#include "Korva/Audio/DSP/CPerSampleIO.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"
#include "Korva/Core/TCircularBuffer.h"

#include <vector>

namespace Korva::Audio::DSP::Filters {

// The flanger: per channel a feedback comb whose delay, a smoothed "Delay"
// swept by a sine LFO over "Depth", is read with linear interpolation; the
// line takes the input plus "Feedback" times the delayed signal (a loop gain
// held below 1) and the output is half the gain times that sum.
class CSimpleFlanger : public CBaseCoreDSPFilter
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
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override { return static_cast<int>(4.0 * m_currentDelay + 0.5); }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_outputValues;
  }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int samples) override;
  void ComputeOutputParams() override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

private:
  // Delay in samples, Depth' and Feedback' as fractions, the linear gain (a
  // per-sample factor in the increment records) and the modulation.
  struct Record
  {
    double delay = 0.0;
    double depth = 0.0;
    double feedback = 0.0;
    double gain = 1.0;
    CModulationLFOs::Settings modulation;
  };
  static constexpr int kMaxOrders = 2;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const;
  void UpdateModulation() { m_lfos.Update(m_records[0].modulation, m_sampleRate); }
  void AdvanceRecords();
  void ClearLines();
  void ProcessFrame(double* frame);

  CProcessInfo m_processInfo;
  CPerSampleIO<double> m_io;
  CModulationLFOs m_lfos{-0.25};
  std::vector<Core::TCircularBuffer<double>> m_lines;
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  double m_currentDelay = 0.0;
  double m_smoothing = 1.0;
  bool m_started = false;
  CParamsValues m_outputValues{1};
};

} // namespace Korva::Audio::DSP::Filters
