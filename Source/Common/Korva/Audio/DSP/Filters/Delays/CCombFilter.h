/*
 * Declares a comb filter whose state falls into three groups: the targets set from the parameters,
 * the gliding delay with the lines it reads, and a snapshot of what the curves last showed.
 * Parameter changes touch the first, processing moves the second toward it, and UpdateOutputData
 * refreshes the third and marks the curves dirty when it differs.
 */
#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Functions/CCombFilterFrequencyResponse.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

namespace Korva::Audio::DSP::Filters {

// A feed-forward comb: y[n] = x[n] + m x[n - D], D = sample rate / "Freq"
// samples, m = "Mix" / 100. The delay glides to a new frequency (a tenth of
// the distance left every 40 ms) and its fraction is interpolated linearly.
class CCombFilter : public CBaseCoreDSPFilter
{
public:
  struct Config
  {
    int channelsCount = 0;
  };

  explicit CCombFilter(const Config& config);
  CCombFilter(const CCombFilter& source);
  ~CCombFilter() override = default;

  IFilter* Clone() const override { return new CCombFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  // With no feedback, the output ends one delay after the input does. The fraction is cut off:
  // 480.7 samples report 480.
  int GetTailSize() const override { return static_cast<int>(m_delayWhole + m_delayFraction); }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curvesDirty; }
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  // Differs from GetTargetDelay while a glide is under way.
  double GetDelay() const { return m_delay; }
  double GetTargetDelay() const { return m_targetDelay; }

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  void BindOutputCurves();
  void UpdateTargets(double frequency, double mix);

  CProcessInfo m_processInfo;
  double m_dry = 1.0;
  // Runs from -1 to 1; a negative value subtracts the delayed signal.
  double m_wet = 0.0;
  double m_delayFraction = 0.0;
  int m_delayWhole = 0;
  Core::Array<Core::TCircularBuffer<double>> m_lines;
  CPerSampleIO<double> m_io;
  CParamsRamp m_ramp;
  // Share of the remaining distance covered per frame; 0 without a sample rate, which holds the
  // delay still.
  double m_glide = 0.0;
  double m_delay = 0.0;
  double m_targetDelay = 0.0;
  Functions::CCombFilterGain m_response;
  Math::CFunctionsComposition m_responseDB{2, false};
  // Start equal to m_dry, m_wet and m_targetDelay, so an untouched filter reports no change.
  double m_shownDry = 1.0;
  double m_shownWet = 0.0;
  double m_shownDelay = 0.0;
  CDirtyFlags m_curvesDirty;
  Containers::TPointersValueVector<const Math::IFunction> m_curves;
};

} // namespace Korva::Audio::DSP::Filters
