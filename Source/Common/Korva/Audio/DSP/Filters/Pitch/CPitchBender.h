#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/Algorithm/CPitchShiftEngine.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Filters {

// Bends all channels between two transpositions under one control,
// "Position": linear in semitones from "Lo Shift" at 0 % to "Hi Shift" at
// 100 %. One engine at four times the host rate (two steep 2x stages) shifts
// every channel alike. While the bend is zero the wet signal fades out
// (time constant 21.7 ms), so an unbent signal passes dry.
//
// The dry path is not delayed and no latency is reported: an unbent signal
// comes out as it went in, in time. The wet path lags by half its window (the
// centre of the taps' sweep), which only a bent, so differently pitched,
// signal carries, so the two do not comb at partial mix. The tail is the
// longest tap delay, which the wet taps still sound after the input stops.
class CPitchBender : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kPosition,
    kLoShift,
    kHiShift,
    kMix,
    kLookahead,
    kMode,
    kParamsCount
  };

  explicit CPitchBender(int channelsCount);
  CPitchBender(const CPitchBender& source);
  ~CPitchBender() override = default;

  IFilter* Clone() const override { return new CPitchBender(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const Algorithm::CPitchShiftEngine& GetEngine() const { return m_engine; }
  double GetZeroBendLevel() const { return m_zeroBendLevel; }

private:
  void UpdateWindow(const double* values);
  void ClearChannels();
  void ProcessFrame(double* frame, const double* values, int channels);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Algorithm::COversampler m_oversampler;
  Algorithm::CPitchShiftEngine m_engine;
  Core::Array<Algorithm::CPitchShiftEngine::ChannelState> m_channels;
  double m_values[kParamsCount] = {0.0, 0.0, 0.0, 50.0, 30.0, 1.0};
  CParamsRamp m_ramp;
  double m_smoothing = 0.0;
  // Towards 1 while the bend is zero; the wet share is mix x (1 - level).
  double m_zeroBendLevel = 0.0;
};

} // namespace Korva::Audio::DSP::Filters
