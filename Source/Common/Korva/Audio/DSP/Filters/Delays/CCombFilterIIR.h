#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/CEffectCurves.h"
#include "Korva/Audio/DSP/Functions/CCombFilterFrequencyResponse.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"

namespace Korva::Audio::DSP::Filters {

// A feedback comb: every channel adds to its input its own output one period
// of "Freq" (plus one sample) earlier, y[n] = x[n] + g y[n - (d + 1)] for
// d = sample rate / Freq, so positive feedback rings at the multiples of the
// frequency and negative feedback at the odd multiples of half of it. The
// delay glides to a new frequency (90 % in 50 ms). The curves show the
// magnitude of that recursion, linear and in dB.
class CCombFilterIIR : public CBaseCoreDSPFilter
{
public:
  struct Config
  {
    int channels = 2;
  };

  explicit CCombFilterIIR(const Config& config);
  CCombFilterIIR(const CCombFilterIIR& source);

  IFilter* Clone() const override { return new CCombFilterIIR(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailSize() const override { return static_cast<int>(m_bank.GetDelay()); }
  bool UpdateOutputData() override;
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override;
  const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurves() const override { return m_curves; }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_curves.GetDirtyFlags(); }

  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;

  double GetTargetDelay() const { return m_targetDelay; }
  double GetFeedback() const { return m_bank.GetFeedback(); }

private:
  // Normalised frequency (Freq / sample rate) and feedback (fraction).
  struct Record
  {
    double frequency = 0.0;
    double feedback = 0.0;
  };
  static constexpr int kMaxOrders = 2;

  void BindCurves();
  void ApplyRecord();
  void ProcessFrame(double* frame);

  CProcessInfo m_processInfo;
  CDelayLineBank m_bank;
  CPerSampleIO<double> m_io;
  Record m_records[kMaxOrders + 1];
  int m_orders = 0;
  double m_glide = 0.0;
  double m_currentDelay = 0.0;
  double m_targetDelay = 0.0;
  Functions::CCombFilterIIRGain m_response;
  Math::CFunctionsComposition m_responsedB{2, false};
  TEffectCurves<2> m_curves;
  // What the response function was last set up with.
  double m_shownDelay = -1.0;
  double m_shownFeedback = 0.0;
};

} // namespace Korva::Audio::DSP::Filters
