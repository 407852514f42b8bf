#pragma once

#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDynamicsFilter.h"

namespace Korva::Audio::DSP::Filters {

// The ducker: the compressor with a ratio in percent that reaches beyond
// limiting. At 100 % the output is held at the threshold; above it a louder
// detected level makes the output quieter. A side chain is given by more
// inputs than outputs.
class CSimpleDucker : public CSimpleDynamicsFilter
{
public:
  explicit CSimpleDucker(const DynamicsConfig& config);
  CSimpleDucker(const CSimpleDucker& source) = default;

  IFilter* Clone() const override { return new CSimpleDucker(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters
