#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CParamsValues.h"
#include "Korva/Audio/DSP/CPerSampleIO.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"

namespace Korva::Audio::DSP::Filters {

// The tremolo: every channel is multiplied by g^2, g moved by a sine LFO
// between 1 and 1 - 2 "Depth" (so "Depth" 50 % reaches -12 dB), free
// running or locked to the host's song position. "Spread" offsets the
// channels' phases, "Dephase" moves the locked phase; "LFO" shows the
// modulation.
class CSimpleTremolo : public CBaseCoreDSPFilter
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum Parameter
  {
    kDepth = 0,
    kRate,
    kSyncRate,
    kSpread,
    kSync,
    kDephase,
    kGain,
    kParametersCount
  };

  explicit CSimpleTremolo(const Config& config);
  CSimpleTremolo(const CSimpleTremolo& source) = default;

  IFilter* Clone() const override { return new CSimpleTremolo(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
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

  // Where channel 0's modulation stands in its cycle (0 to 1), the lock's
  // correction included.
  double GetModulationPhase() const { return m_lfos.GetPhase(m_records[0].modulation); }
  double GetModulationRate() const { return m_lfos.GetRate(); }

private:
  // Depth' = Depth / 200 and the gain (linear; a per-sample factor in the
  // increment records) beside the modulation.
  struct Record
  {
    double depth = 0.0;
    double gain = 1.0;
    CModulationLFOs::Settings modulation;
  };
  static constexpr int kMaxOrders = 2;

  void UpdateModulation() { m_lfos.Update(m_records[0].modulation, m_sampleRate); }
  bool TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const;
  void AdvanceRecords();
  void ProcessFrame(double* frame);

  CProcessInfo m_processInfo;
  CPerSampleIO<double> m_io;
  CModulationLFOs m_lfos{0.0};
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  CParamsValues m_outputValues{1};
};

} // namespace Korva::Audio::DSP::Filters
