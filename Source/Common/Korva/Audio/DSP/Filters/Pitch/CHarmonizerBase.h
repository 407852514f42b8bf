#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/Algorithm/CPitchAnalysis.h"
#include "Korva/Audio/DSP/Algorithm/CPitchDecimator.h"
#include "Korva/Audio/DSP/Algorithm/CPitchShiftEngine.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Filters {

// What the two harmonizers share: up to two pitch-shifted voices added to
// the input and kept in the major scale of "Key". A pitch detector (decimate,
// autocorrelate, first strong peak) finds the note played; each voice then
// shifts by the interval that its "Shift" in scale steps gives from that
// note, so it lands on a note of the scale. Dry signal and voices have their
// own level and balance pan; the voices run at twice the rate while
// "Antialias" is on. The dry path is not delayed: latency 0, the voices'
// window is the tail.
//
// Channel state exists for min(inputs, outputs) channels; outputs past them
// are silent. The detection is either one detector on the sum of the inputs
// retuning every channel alike, or one detector per channel retuning only
// its own voices.
class CHarmonizerBase : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kKey,
    kDryLevel,
    kDryPan,
    kVoice1,
    kV1Shift,
    kV1Level,
    kV1Pan,
    kVoice2,
    kV2Shift,
    kV2Level,
    kV2Pan,
    kLookahead,
    kAntialias,
    kMode,
    kRange,
    kParamsCount
  };
  static constexpr int kVoices = 2;

  struct ChannelGains
  {
    double dry = 0.0;
    double voices[kVoices] = {0.0, 0.0};
  };

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // The transposition in semitones of a voice "Shift" of steps (-7 to 7)
  // for a note degree semitones above the key's tonic.
  static int ScaleShift(int steps, int degree);

  const Algorithm::CPitchShiftVoice& GetVoice(int voice, int channel) const { return m_voices[voice][channel]; }
  const ChannelGains& GetGains(int channel) const { return m_gains[channel]; }
  int GetChannelsCount() const { return m_gains.GetSize(); }
  int GetDecimationStages() const { return m_decimators.GetSize() > 0 ? m_decimators[0].GetStagesCount() : 0; }
  const Algorithm::CPitchAnalysis& GetAnalysis() const { return m_analysis; }
  const Algorithm::CPitchAnalysis::ChannelState& GetDetector(int index) const { return m_detectors[index]; }
  double GetAnalysisRate() const { return m_analysisRate; }
  int GetOversamplingFactor() const { return m_factor; }

protected:
  enum class EDetection
  {
    // One detector on the sum of the inputs; a mode change that alters the
    // taps clears the voices.
    Summed,
    // One detector per channel; the voices carry on through mode changes.
    PerChannel
  };

  CHarmonizerBase(int channelsCount, EDetection detection);
  CHarmonizerBase(const CHarmonizerBase& source);

private:
  // Decimation, lags and smoothing for "Range" at the current rate.
  void ApplyRange();
  // Modes of every voice; true when a voice's tap count changed.
  bool ApplyMode(int voice);
  void ClearVoice(int voice);
  // Window lengths, gains and the shifts the detector maps, from raw values
  // (also per sample while they ramp).
  void UpdateGainsAndWindows(const double* values);
  void Detect(int detector, double x, int firstChannel, int endChannel);
  void ProcessFrame(double* frame);
  void WrapPhases();

  EDetection m_detection;
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Core::Array<Algorithm::CPitchDecimator> m_decimators;
  Algorithm::CPitchAnalysis m_analysis;
  Core::Array<Algorithm::CPitchAnalysis::ChannelState> m_detectors;
  double m_analysisRate = 0.0;
  int m_key = 0;
  double m_values[kParamsCount] = {0.0, 50.0, 0.0, 1.0, 0.0, 50.0, 0.0, 0.0, 0.0, 50.0, 0.0, 25.0, 1.0, 2.0, 1.0};
  // The voices' "Shift" as the detector maps it (ramped with the rest).
  double m_shifts[kVoices] = {0.0, 0.0};
  CParamsRamp m_ramp;
  Algorithm::COversampler m_oversampler;
  Core::Array<Algorithm::CPitchShiftVoice> m_voices[kVoices];
  bool m_voiceOn[kVoices] = {true, false};
  int m_factor = 1;
  Core::Array<ChannelGains> m_gains;
};

} // namespace Korva::Audio::DSP::Filters
