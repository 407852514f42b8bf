#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Filters {

// Moves every frequency by "Shift" hertz (single sideband, Weaver method) or,
// in "Ring" mode, ring-modulates by a sine at that frequency. The shift can
// spread from +Shift on the first channel towards -Shift on the last, blends
// with the dry signal and is followed by a gain. 12th-order Butterworth
// high-passes that follow the shift keep the low fold-over out; the core
// runs at twice the sample rate below 88 kHz.
class CSimpleFrequencyShifter : public CBaseCoreDSPFilter
{
public:
  // The state of one channel.
  struct CShifterChannel
  {
    CShifterChannel();

    Algorithm::BiquadFiltersCascadeProc<double> preFilter{12};
    Algorithm::BiquadFiltersCascadeProc<double> postFilter{12};
    double carrierStep = 0.0;
    double shiftStep = 0.0;
    double mode = 0.0;
    double preTarget = 0.0;
    double postTarget = 0.0;
    Algorithm::CHalfBandFilter::ChannelState sinLowPass;
    Algorithm::CHalfBandFilter::ChannelState cosLowPass;
    Algorithm::BiquadFiltersCascadeState<double> preState{12};
    Algorithm::BiquadFiltersCascadeState<double> postState{12};
    double carrierPhase = 0.0;
    double shiftPhase = 0.0;
    double preWeight = 0.0;
    double postWeight = 0.0;
  };

  explicit CSimpleFrequencyShifter(int channelsCount);
  CSimpleFrequencyShifter(const CSimpleFrequencyShifter& source);
  ~CSimpleFrequencyShifter() override = default;

  IFilter* Clone() const override { return new CSimpleFrequencyShifter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // The 12th-order high-pass at the normalised cutoff (cycles per sample),
  // kept below Nyquist.
  static void DesignHighPass(double cutoff, Algorithm::BiquadFiltersCascadeProc<double>& filter);
  const CShifterChannel& GetChannel(int index) const { return m_channels[index]; }
  int GetOversamplingStages() const { return m_activeStages; }

private:
  void UpdateChannels(const double* values);
  double Core(CShifterChannel& channel, int index, double v, int level);
  double Weaver(CShifterChannel& channel, double v);
  void ShiftFrame(double* frame, int channels);

  CPerSampleIO<double> m_io;
  Algorithm::COversampler m_oversampler;
  CProcessInfo m_processInfo;
  // Mode, Shift (Hz), Spread (%), Mix (%), Gain (dB).
  double m_values[5] = {0.0, 0.0, 0.0, 100.0, 0.0};
  double m_mix = 1.0;
  double m_gain = 1.0;
  double m_spread = 0.0;
  CParamsRamp m_ramp;
  Core::Array<CShifterChannel> m_channels;
  Algorithm::CHalfBandFilter m_weaverLowPass;
  double m_smoothing = 0.0;
  double m_lockTarget = 0.0;
  double m_lockValue = 0.0;
  double m_phaseStepFactor = 1.0;
  int m_activeStages = 0;
};

} // namespace Korva::Audio::DSP::Filters
