#pragma once

#include "Korva/Audio/DSP/Streams/CMSCoderBase.h"

namespace Korva::Audio::DSP::Filters {

// Turns a stereo pair into mid, (left + right) / 2, and side, (right - left) / 2.
class CMSEncoder : public CMSCoderBase
{
public:
  CMSEncoder() = default;
  CMSEncoder(const CMSEncoder& source) : IFilter(), CMSCoderBase(source) {}

  IFilter* Clone() const override { return new CMSEncoder(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  void TransformBlock(int samplesCount) override;
};

} // namespace Korva::Audio::DSP::Filters
