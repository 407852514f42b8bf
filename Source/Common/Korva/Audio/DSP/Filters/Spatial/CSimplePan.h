#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"

namespace Korva::Audio::DSP::Filters {

// A balance control for a stereo pair: the side panned towards keeps unity
// gain, the other is attenuated, to nearly silence at the extreme.
class CSimplePan : public CBaseCoreDSPFilter
{
public:
  CSimplePan();
  CSimplePan(const CSimplePan& source);
  ~CSimplePan() override = default;

  IFilter* Clone() const override { return new CSimplePan(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override;
  void OnInputParamsChanged(const Containers::IConstValueVector<double>& values) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void DoProcess(const FilterProcessRecord& record) override;

  float GetLeftGain() const { return m_leftGain; }
  float GetRightGain() const { return m_rightGain; }

private:
  void UpdateGains(double pan);

  CPerSampleIO<float> m_io;
  float m_leftGain = 1.0f;
  float m_rightGain = 1.0f;
  double m_pan = 0.0;
  CParamsRamp m_ramp;
};

} // namespace Korva::Audio::DSP::Filters
