#pragma once

#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDynamicsFilter.h"

namespace Korva::Audio::DSP::Filters {

// The gate, a downward expander: below the threshold a level e comes out at
// t * (e / t)^R for the expansion ratio R (1 to 30).
class CSimpleGate : public CSimpleDynamicsFilter
{
public:
  explicit CSimpleGate(const DynamicsConfig& config);
  CSimpleGate(const CSimpleGate& source) = default;

  IFilter* Clone() const override { return new CSimpleGate(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters
