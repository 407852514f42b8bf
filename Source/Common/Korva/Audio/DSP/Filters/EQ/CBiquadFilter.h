#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

namespace Korva::Audio::DSP::Filters {

// The base of the one-section biquad effects: one set of coefficients for
// every channel, a state per channel, the per-sample loop that redesigns the
// section on every sample of a parameter ramp, and the magnitude (linear and
// dB) and phase curves of the section.
//
// A derived effect gives its parameter table, its product information and
// its design: the coefficients from its parameter values in their own units.
// The design is kept below Nyquist (w0 at most kMaxW0), so a frequency at or
// above half the sample rate still gives a stable section.
class CBiquadFilter : public CBaseCoreDSPFilter
{
public:
  struct Create
  {
    int channelsCount = 0;
  };
  using Coefficients = Algorithm::BiquadCoefficients<double>;
  static constexpr int kMaxParams = 3;
  // 0.999 pi: 22 kHz at 44.1 kHz (0.9977 pi) is designed as asked.
  static constexpr double kMaxW0 = 3.14159265358979323846 * 0.999;

  explicit CBiquadFilter(const Create& create);
  CBiquadFilter(const CBiquadFilter& source);
  ~CBiquadFilter() override = default;

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int count) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  const Coefficients& GetCoefficients() const { return m_coefficients; }
  double GetOutputGain() const { return m_outputGain; }
  int GetChannelStatesCount() const { return m_states.GetSize(); }
  // The history of one channel, for an owner that runs the section itself.
  Algorithm::BiquadSectionState<double>& GetChannelState(int channel) { return m_states[channel]; }

  // w0 = 2 pi f T, kept below Nyquist.
  static double AngularFrequency(double frequency, double samplePeriod);

protected:
  // Writes the section designed from the parameter values (in the
  // parameters' own units) and returns the gain applied after the section.
  virtual double Design(const double* values, Coefficients& coefficients) const = 0;
  double GetSamplePeriod() const { return m_samplePeriod; }

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void BindOutputCurves();
  void Redesign(const double* values);
  template <bool Ramping>
  void ProcessSamples(int samplesCount);
  // The block without a ramp, one channel at a time; false (nothing done)
  // when the streams overlap so that only the per-sample loop is exact.
  bool ProcessChannelsInTurn(const FilterProcessRecord& record);

  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Coefficients m_coefficients;
  Core::Array<Algorithm::BiquadSectionState<double>> m_states;
  double m_samplePeriod = 0.0;
  double m_outputGain = 1.0;
  CParamsRamp m_ramp;
  Functions::CBiquadGain m_gainFunction;
  Math::CFunctionsComposition m_gainDBFunction{2, false};
  Functions::CBiquadPhaseShift m_phaseFunction;
  bool m_curvesChanged = false;
  CDirtyFlags m_curvesDirty;
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
};

} // namespace Korva::Audio::DSP::Filters
