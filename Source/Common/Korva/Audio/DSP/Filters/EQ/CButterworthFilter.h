#pragma once

#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Functions/CFilterCascadeGainResponse.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

namespace Korva::Audio::DSP::Filters {

// Butterworth filters of selectable order ("Slope", 6 dB per octave per
// order): each pole pair of the analogue prototype is one biquad through the
// bilinear transform with pre-warping, an odd order adds a first-order
// section. While the order ramps inside a block it may be fractional; the
// design then crossfades the last stage in or out. The cutoff is kept below
// Nyquist, so a "Frequency" at or above half the sample rate stays stable.
class CButterworthFilter : public CBaseCoreDSPFilter
{
public:
  struct Create
  {
    int channelsCount = 0;
    int maxOrder = 0;
  };
  enum class EVariant
  {
    kLowPass,
    kHighPass,
    kAllPass
  };
  static constexpr double kMaxOmega = 3.14159265358979323846 * 0.999;

  CButterworthFilter(const Create& create, EVariant variant);
  CButterworthFilter(const CButterworthFilter& source);
  ~CButterworthFilter() override = default;

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnSkipSamples(int count) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // Designs for the normalised angular cutoff (radians per sample) and a
  // real order of 0 or more.
  void Design(double omega, double order);
  const Algorithm::BiquadFiltersCascadeProc<double>& GetCascade() const { return m_cascade; }
  int GetMaxOrder() const { return m_maxOrder; }
  int GetChannelStatesCount() const { return m_states.GetSize(); }
  // The history of one channel, for an owner that runs the cascade itself.
  Algorithm::BiquadFiltersCascadeState<double>& GetChannelState(int channel) { return m_states[channel]; }

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void BindOutputCurves();
  void DesignFromValues(const double* values);
  void AdaptStates(int sections, bool odd);

  EVariant m_variant;
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  Algorithm::BiquadFiltersCascadeProc<double> m_cascade;
  Core::Array<Algorithm::BiquadFiltersCascadeState<double>> m_states;
  // The order each channel's state was last sized for.
  Core::Array<int> m_statesOrders;
  double m_angularFactor = 0.0;
  int m_maxOrder;
  CParamsRamp m_ramp;
  Functions::CFilterCascadeGainResponse m_response;
  Math::CFunctionsComposition m_responseDB{2, false};
  bool m_designChanged = false;
  CDirtyFlags m_curvesDirty;
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
};

class CButterworthLowPassFilter : public CButterworthFilter
{
public:
  explicit CButterworthLowPassFilter(const Create& create);
  IFilter* Clone() const override { return new CButterworthLowPassFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

class CButterworthHighPassFilter : public CButterworthFilter
{
public:
  explicit CButterworthHighPassFilter(const Create& create);
  IFilter* Clone() const override { return new CButterworthHighPassFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

// The all-pass: parameter 1 is the "Amount", the order of the cascade.
class CButterworthAllPassFilter : public CButterworthFilter
{
public:
  explicit CButterworthAllPassFilter(const Create& create);
  IFilter* Clone() const override { return new CButterworthAllPassFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters
