#pragma once

#include "Korva/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/CProcessInfo.h"
#include "Korva/Core/TDynamicVector.h"

namespace Korva::Audio::DSP::Filters {

struct CPeakMeterSettings
{
  int channelsCount = 1;
  // Floor of every output and lower bound of the dB outputs.
  double minimumLevel = -60.0;
  // Upper bound of "Peak" and "Peak Hold".
  double maximumLevel = 0.0;
  // Upper bound of "Peak Max".
  double peakMaxCeiling = 0.0;
  // The outputs are private output parameters instead of output parameters.
  bool privateOutputs = false;
  // Measures only while a GUI is connected (the block's host value is not 0).
  bool displayOnly = true;
};

// The peak level of each input channel with an attack/hold/release envelope,
// a peak hold that falls at a set speed, a running maximum and a clip flag,
// published in dB as four output values per channel: "Peak", "Peak Hold",
// "Peak Max", "Clipped". It produces no audio.
//
// The measurement runs in the processing call and allocates nothing; its
// snapshot is read by UpdateOutputParams on the same thread (the plug-in
// internals publish outputs after the block, under their processing lock).
class CPeakMeter : public CBaseCoreDSPFilter
{
public:
  enum EInput
  {
    kAttack,
    kHold,
    kRelease,
    kMeterHold,
    kHoldResetSpeed,
    kClipReset,
    kMaxPeakReset,
    kInputsCount
  };
  enum EOutput
  {
    kPeak,
    kPeakHold,
    kPeakMax,
    kClipped,
    kOutputsPerChannel
  };

  explicit CPeakMeter(const CPeakMeterSettings& settings);
  CPeakMeter(const CPeakMeter& source);
  CPeakMeter& operator=(const CPeakMeter&) = delete;
  ~CPeakMeter() override = default;

  IFilter* Clone() const override { return new CPeakMeter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool UpdateOutputParams() override;
  const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const CPeakMeterSettings& GetSettings() const { return m_settings; }

private:
  struct SEnvelope
  {
    int holdCounter = 0;
    double value = 0.0;
    bool clipped = false;
    double maximum = 0.0;
  };
  struct SPeakHold
  {
    int holdCounter = 0;
    double value = 0.0;
  };
  struct SSnapshot
  {
    double value = 0.0;
    double maximum = 0.0;
    double hold = 0.0;
    bool clipped = false;
  };
  struct SCoefficients
  {
    int holdSamples = 0;
    int releaseSamples = 0;
    double release = 0.0;
    double attack = 0.0;
    int meterHoldSamples = 0;
    int fallSamplesPerDecade = 0;
    double holdFall = 1.0;
  };
  template <class T>
  using TArray = Core::TDynamicVector<T, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  void InstallInfos();
  void ComputeCoefficients(const Containers::IConstValueVector<double>& values);
  void MeasureChannel(int channel, const IAudioStream& stream, int samplesCount);
  void ClearEnvelopes();
  double ToLevel(double amplitude, double ceiling) const;

  CPeakMeterSettings m_settings;
  CProcessInfo m_processInfo;
  SCoefficients m_coefficients;
  bool m_clipResetState = false;
  bool m_maxResetState = false;
  TArray<SEnvelope> m_envelopes;
  TArray<SPeakHold> m_holds;
  TArray<SSnapshot> m_snapshot;
  CDynamicParamsValues m_values;
};

} // namespace Korva::Audio::DSP::Filters
