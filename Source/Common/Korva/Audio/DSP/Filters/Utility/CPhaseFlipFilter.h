#pragma once

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"

namespace Korva::Audio::DSP::Filters {

// Inverts the polarity of every channel. Outputs beyond the inputs take the
// inverted last input; silent channels stay silent. No parameters, no
// outputs, no latency.
class CPhaseFlipFilter : public CBaseCoreDSPFilter
{
public:
  explicit CPhaseFlipFilter(int channelsCount);
  CPhaseFlipFilter(const CPhaseFlipFilter& source);
  CPhaseFlipFilter& operator=(const CPhaseFlipFilter&) = delete;
  ~CPhaseFlipFilter() override = default;

  IFilter* Clone() const override { return new CPhaseFlipFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void DoProcess(const FilterProcessRecord& record) override;

private:
  CProcessInfo m_processInfo;
};

} // namespace Korva::Audio::DSP::Filters
