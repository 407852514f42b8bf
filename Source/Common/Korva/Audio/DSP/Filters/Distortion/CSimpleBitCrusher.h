#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

#include <array>

namespace Korva::Audio::DSP::Filters {

// Lowers the resolution of every channel: rounds each sample half away from
// zero to a grid of 2^(bits - 1) steps per unit, then halves the sample rate
// S times and brings it back, by repeating samples or through half-band
// anti-alias filters. The decimation delays the signal; the effect reports
// that delay as its latency, so rows and the dry/wet mix align on it.
class CSimpleBitCrusher : public CBaseCoreDSPFilter
{
public:
  static constexpr int kMaxStages = 10;

  explicit CSimpleBitCrusher(int channelsCount);
  CSimpleBitCrusher(const CSimpleBitCrusher& source);
  ~CSimpleBitCrusher() override = default;

  IFilter* Clone() const override { return new CSimpleBitCrusher(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // Steps per unit, 0 while quantisation is off ("Off" = 32 bits).
  double GetSteps() const { return m_steps; }
  int GetStagesCount() const { return m_channels.GetSize() > 0 ? m_channels[0].stages : 0; }
  int GetExtraStages() const { return m_extraStages; }
  // Rounds half away from zero to the grid 1 / steps.
  static double Quantize(double value, double steps);
  // The delay of the decimation at low frequencies, in whole samples.
  static int DecimationLatency(int stages, int antiAliasOrder);

private:
  struct CChannel
  {
    int stages = 0;
    bool antiAlias = false;
    // The coefficient set the filters hold; 0 before the first.
    int filtersOrder = 0;
    // Per stage: interpolator U_k (gain 1) and decimator D_k (gain 0.5).
    std::array<Algorithm::COversamplingStage, kMaxStages> filters;
    std::array<Core::TCircularBuffer<double>, kMaxStages> decimation;
    std::array<Core::TCircularBuffer<double>, kMaxStages> interpolation;
    std::array<int, kMaxStages> pairs{};
    std::array<int, kMaxStages> pending{};

    void Reset();
    double Process(double v);
  };

  static double StepsFor(double bitDepth);
  void Apply(const double* values);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  double m_steps = 1.0;
  Core::Array<CChannel> m_channels;
  int m_extraStages = 0;
  double m_values[3] = {32.0, 0.0, 0.0};
  CParamsRamp m_ramp;
};

} // namespace Korva::Audio::DSP::Filters
