#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"

namespace Korva::Audio::DSP::Filters {

// A 2 x 2 matrix over a stereo pair: crosstalk (normal, mono at 50 %,
// swapped at 100 %), width (mono at 0 %, side only at 200 %), level
// (squared) and pan, following ramps sample by sample.
class CSimpleStereoStrip : public CBaseCoreDSPFilter
{
public:
  CSimpleStereoStrip();
  CSimpleStereoStrip(const CSimpleStereoStrip& source);
  ~CSimpleStereoStrip() override = default;

  IFilter* Clone() const override { return new CSimpleStereoStrip(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  void SetProperties(const IConstFilterProperties& properties) override;
  const IProcessInfo& GetProcessInfo() const override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void DoProcess(const FilterProcessRecord& record) override;

  double GetLeftGain() const { return m_leftGain; }
  double GetRightGain() const { return m_rightGain; }

private:
  // x, s, l, p from the raw percentages.
  void Store(const double* percentages);
  void UpdateGains();

  CPerSampleIO<double> m_io;
  double m_crosstalk = 0.0;
  double m_width = 0.0;
  double m_level = 1.0;
  double m_pan = 0.0;
  CParamsRamp m_ramp;
  double m_leftGain = 1.0;
  double m_rightGain = 1.0;
};

} // namespace Korva::Audio::DSP::Filters
