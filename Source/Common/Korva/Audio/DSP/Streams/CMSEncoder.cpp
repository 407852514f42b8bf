/*
 * Encodes frames in place, halving the sum and difference so that the decoder's plain sums restore
 * left and right.
 */
#include "Korva/Audio/DSP/Streams/CMSEncoder.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

namespace Korva::Audio::DSP::Filters {

const IConstFilterProductInfo& CMSEncoder::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "M/S Encoder", "1", "(c) Vantrel Audio", "",
                                       CFilterProductInfo::kUnclassified, nullptr);
  return info;
}

void CMSEncoder::TransformBlock(int samplesCount)
{
  m_io.ProcessFixedBlock<kChannels, kChannels>(samplesCount, [](float* frame) {
    // Kept for the side after frame[0] becomes mid: 0.25 and 0.75 give 0.5 and 0.25.
    const float left = frame[0];
    frame[0] = (left + frame[1]) * 0.5f;
    frame[1] = (frame[1] - left) * 0.5f;
  });
}

} // namespace Korva::Audio::DSP::Filters
