#pragma once

#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDynamicsFilter.h"

namespace Korva::Audio::DSP::Filters {

// The compressor: above the threshold a level e comes out at t * (e / t)^r,
// r the ratio value (1 for 1:1, 0.25 for 4:1, 0 for limiting).
class CSimpleCompressor : public CSimpleDynamicsFilter
{
public:
  explicit CSimpleCompressor(const DynamicsConfig& config);
  CSimpleCompressor(const CSimpleCompressor& source) = default;

  IFilter* Clone() const override { return new CSimpleCompressor(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters
