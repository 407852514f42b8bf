#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/Algorithm/CPitchShiftEngine.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

namespace Korva::Audio::DSP::Filters {

// Transposes every channel by up to an octave either way, one pitch-shift
// voice per channel, optionally inside a 2x oversampler ("Antialias").
// "Spread" fans the shift out from "Shift" on the first channel to (1 - 2
// spread) "Shift" on the last; "Compensate" delays the dry signal by the
// lookahead, the delay of the wet path, and reports it as latency.
class CSimplePitchShifter : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kShift,
    kLookahead,
    kSpread,
    kMix,
    kCompensate,
    kAntialias,
    kMode,
    kGain,
    kParamsCount
  };

  explicit CSimplePitchShifter(int channelsCount);
  CSimplePitchShifter(const CSimplePitchShifter& source);
  ~CSimplePitchShifter() override = default;

  IFilter* Clone() const override { return new CSimplePitchShifter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const Algorithm::CPitchShiftVoice& GetVoice(int channel) const { return m_voices[channel]; }
  int GetVoicesCount() const { return m_voices.GetSize(); }
  int GetOversamplingFactor() const { return m_factor; }

private:
  // Latency, window lengths, rates and the dry delay from raw parameter
  // values (also per sample while they ramp).
  void UpdateDerived(const double* values);
  void ClearVoices();
  void ProcessFrame(double* frame, int channels);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Algorithm::COversampler m_oversampler;
  double m_values[kParamsCount] = {0.0, 25.0, 0.0, 100.0, 0.0, 1.0, 0.0, 0.0};
  double m_mix = 1.0;
  double m_gain = 1.0;
  CParamsRamp m_ramp;
  Core::Array<Algorithm::CPitchShiftVoice> m_voices;
  // The dry signal's delay in samples: the lookahead with "Compensate" on.
  int m_dryDelay = 0;
  Core::Array<Core::TCircularBuffer<double>> m_dryLines;
  int m_factor = 1;
};

} // namespace Korva::Audio::DSP::Filters
