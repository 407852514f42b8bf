/*
 * Decodes frames in place through the base's block loop; product details are built once, on first
 * request.
 */
#include "Korva/Audio/DSP/Streams/CMSDecoder.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

namespace Korva::Audio::DSP::Filters {

const IConstFilterProductInfo& CMSDecoder::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "M/S Decoder", "1", "(c) Vantrel Audio", "",
                                       CFilterProductInfo::kUnclassified, nullptr);
  return info;
}

void CMSDecoder::TransformBlock(int samplesCount)
{
  m_io.ProcessFixedBlock<kChannels, kChannels>(samplesCount, [](float* frame) {
    // Saved because frame[0] is overwritten first: mid 0.5 and side 0.25 give 0.25 and 0.75.
    const float mid = frame[0];
    frame[0] = mid - frame[1];
    frame[1] = mid + frame[1];
  });
}

} // namespace Korva::Audio::DSP::Filters
