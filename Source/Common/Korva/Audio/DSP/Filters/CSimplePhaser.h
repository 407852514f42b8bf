#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CParamsValues.h"
#include "Korva/Audio/DSP/CPerSampleIO.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/CModulationLFOs.h"

#include <array>
#include <vector>

namespace Korva::Audio::DSP::Filters {

// The phaser: per channel a chain of up to 32 first-order all-pass sections
// whose common coefficient an LFO sweeps, a fractional last section so that
// "Intensity" moves smoothly between section counts, feedback from the
// chain's output to its input (its loop gain held below 1), a dry/wet mix and
// an output gain.
class CSimplePhaser : public CBaseCoreDSPFilter
{
public:
  struct Config
  {
    int channels = 2;
  };

  enum Parameter
  {
    kIntensity = 0,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kFeedback,
    kDryWet,
    kSync,
    kDephase,
    kGain,
    kParametersCount
  };

  static constexpr int kMaxSections = 32;

  explicit CSimplePhaser(const Config& config);
  CSimplePhaser(const CSimplePhaser& source) = default;

  IFilter* Clone() const override { return new CSimplePhaser(*this); }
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

  double GetModulationRate() const { return m_lfos.GetRate(); }

private:
  // Intensity' = Intensity x 0.32 sections, the fractions of Depth, Feedback
  // and Dry-Wet, the linear gain (a per-sample factor in the increment
  // records) and the modulation.
  struct Record
  {
    double intensity = 0.0;
    double depth = 0.0;
    double feedback = 0.0;
    double dryWet = 0.0;
    double gain = 1.0;
    CModulationLFOs::Settings modulation;
  };
  struct Chain
  {
    int sections = 0;
    double fraction = 0.0;
    double lastOutput = 0.0;
    std::array<double, kMaxSections + 1> inputs{};
    std::array<double, kMaxSections + 1> outputs{};
  };
  static constexpr int kMaxOrders = 2;

  bool TakeRecord(const Containers::IConstValueVector<double>& values, Record& record) const;
  void UpdateModulation();
  void AdvanceRecords();
  void ClearChains();
  void ProcessFrame(double* frame);

  CProcessInfo m_processInfo;
  CPerSampleIO<double> m_io;
  CModulationLFOs m_lfos{-0.25};
  std::vector<Chain> m_chains;
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  CParamsValues m_outputValues{1};
};

} // namespace Korva::Audio::DSP::Filters
