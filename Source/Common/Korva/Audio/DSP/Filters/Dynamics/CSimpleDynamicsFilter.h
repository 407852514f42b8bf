#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Audio::DSP::Filters {

// What the dynamics processors are built with.
struct DynamicsConfig
{
  int channelsCount = 2;
};

// The shared design of the compressor, the gate and the ducker: one peak
// envelope follower per channel with its own attack and release, linked
// through the loudest envelope, a power-law gain computer without knee and
// one gain for every channel. Extra inputs only drive the detection (a side
// chain); extra outputs carry zeros. The gain reduction is the private output
// "GR".
//
// Parameters: 0 threshold (dB), 1 ratio, 2 attack (ms), 3 release (ms). The
// ratio reaches the track as offset + scale * value, and the gain exponent is
// that ratio slot minus 1.
class CSimpleDynamicsFilter : public CBaseCoreDSPFilter
{
public:
  enum class EActingSide
  {
    kAboveThreshold, // compressor, ducker
    kBelowThreshold, // gate (downward expander)
  };

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override { return 4 * m_tailLength; }
  const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
  {
    return m_outputValues;
  }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void ComputeOutputParams() override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // The gain of the last processed sample.
  double GetCurrentGain() const { return m_gain; }

protected:
  CSimpleDynamicsFilter(const DynamicsConfig& config, EActingSide side, double ratioOffset, double ratioScale);
  CSimpleDynamicsFilter(const CSimpleDynamicsFilter& source);

  // The "GR" description every dynamics processor publishes.
  static const CParamInfos& GetGainReductionInfos();

private:
  // Threshold as a linear level (a per-sample factor in the difference
  // sets), ratio slot, attack and release in samples.
  struct Track
  {
    double threshold = 1.0;
    double ratio = 1.0;
    double attack = 0.0;
    double release = 0.0;
  };
  static constexpr int kMaxOrders = 2;

  void RefreshCoefficients();
  void LoadVariations(const IConstFilterPropertiesVariations& variations);
  void AdvanceTrack();
  template <EActingSide Side>
  void ProcessFrame(double* frame);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  EActingSide m_side;
  double m_ratioOffset;
  double m_ratioScale;
  Track m_track[kMaxOrders + 1];
  int m_trackOrders = 0;
  double m_releaseCoefficient = 0.0;
  double m_attackCoefficient = 0.0;
  int m_tailLength = 0;
  Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> m_envelopes;
  double m_exponent = 1.0;
  double m_threshold = 1.0;
  double m_gain = 1.0;
  CParamsValues m_outputValues{1};
};

} // namespace Korva::Audio::DSP::Filters
