#pragma once

#include "Korva/Audio/DSP/Streams/CMSCoderBase.h"

namespace Korva::Audio::DSP::Filters {

// Turns mid and side back into left, mid - side, and right, mid + side.
class CMSDecoder : public CMSCoderBase
{
public:
  CMSDecoder() = default;
  CMSDecoder(const CMSDecoder& source) : IFilter(), CMSCoderBase(source) {}

  IFilter* Clone() const override { return new CMSDecoder(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;

protected:
  void TransformBlock(int samplesCount) override;
};

} // namespace Korva::Audio::DSP::Filters
