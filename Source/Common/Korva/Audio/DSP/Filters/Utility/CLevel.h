#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

namespace Korva::Audio::DSP::Filters {

// Scales every channel by ("Level" / 100)^2, following ramps sample by
// sample. At exactly 100 % without a ramp the block is a plain copy.
class CLevel : public CBaseCoreDSPFilter
{
public:
  explicit CLevel(int channelsCount);
  CLevel(const CLevel& source);
  ~CLevel() override = default;

  IFilter* Clone() const override { return new CLevel(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void SetProperties(const IConstFilterProperties& properties) override;
  void OnInitializeProcessing(const FilterInitRecord& record, bool changed) override;
  void DoProcess(const FilterProcessRecord& record) override;

  double GetLevel() const { return m_level; }
  double GetGain() const { return m_gain; }

private:
  CPerSampleIO<double> m_io;
  CProcessInfo m_processInfo;
  double m_level = 1.0;
  double m_gain = 1.0;
  CParamsRamp m_ramp;
};

} // namespace Korva::Audio::DSP::Filters
