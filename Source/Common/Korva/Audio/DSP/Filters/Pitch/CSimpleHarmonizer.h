#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Pitch/CHarmonizerBase.h"

namespace Korva::Audio::DSP::Filters {

// "Harmonizer": one detector listens to the sum of all inputs and both
// voices shift every channel alike, following one melody.
class CSimpleHarmonizer : public CHarmonizerBase
{
public:
  explicit CSimpleHarmonizer(int channelsCount) : CHarmonizerBase(channelsCount, EDetection::Summed) {}
  CSimpleHarmonizer(const CSimpleHarmonizer& source) = default;
  ~CSimpleHarmonizer() override = default;

  IFilter* Clone() const override { return new CSimpleHarmonizer(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

// "Harmonizer MC": every channel is a mono harmonizer of its own, with its
// own detector and voices under the shared parameters, for buses that carry
// a different part on each channel.
class CSimpleHarmonizerMultiMono : public CHarmonizerBase
{
public:
  explicit CSimpleHarmonizerMultiMono(int channelsCount) : CHarmonizerBase(channelsCount, EDetection::PerChannel) {}
  CSimpleHarmonizerMultiMono(const CSimpleHarmonizerMultiMono& source) = default;
  ~CSimpleHarmonizerMultiMono() override = default;

  IFilter* Clone() const override { return new CSimpleHarmonizerMultiMono(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Korva::Audio::DSP::Filters
