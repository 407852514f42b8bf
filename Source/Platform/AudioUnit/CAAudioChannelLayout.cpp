/*
 * Picks a layout tag for a channel count, and works out channel counts and record sizes from a
 * layout. A layout made from a count carries only a tag, so its count is read back from the tag.
 */
#include "Platform/AudioUnit/CAAudioChannelLayout.h"

#include <bit>

namespace AU {
namespace {
// The platform's record: tag, bitmap and description count (4 bytes each),
// then the descriptions (label, flags and three coordinates, 4 bytes each).
constexpr uint32_t kLayoutHeaderBytes = 12;
constexpr uint32_t kDescriptionBytes = 20;

AudioChannelLayoutTag StandardTag(uint32_t channels)
{
  switch (channels)
  {
  case 1:
    return kAudioChannelLayoutTag_Mono;
  case 2:
    return kAudioChannelLayoutTag_Stereo;
  case 4:
    return kAudioChannelLayoutTag_Quadraphonic;
  case 5:
    return kAudioChannelLayoutTag_MPEG_5_0_A;
  case 6:
    return kAudioChannelLayoutTag_MPEG_5_1_A;
  case 7:
    return kAudioChannelLayoutTag_MPEG_6_1_A;
  case 8:
    return kAudioChannelLayoutTag_MPEG_7_1_A;
  default:
    // Counts of 0, 3 and 9 or more come here. The mask keeps the count out of the tag's upper
    // half: 3 gives the discrete tag with 3 in its low 16 bits.
    return kAudioChannelLayoutTag_DiscreteInOrder | (channels & 0xFFFFu);
  }
}
} // namespace

CAAudioChannelLayout::CAAudioChannelLayout(uint32_t channels)
{
  m_layout.mChannelLayoutTag = StandardTag(channels);
}

uint32_t CAAudioChannelLayout::GetByteSize() const
{
  // A layout with a tag alone takes 12 bytes, one with two descriptions 12 + 20 * 2 = 52.
  return kLayoutHeaderBytes + kDescriptionBytes * static_cast<uint32_t>(m_layout.mChannelDescriptions.size());
}

uint32_t CAAudioChannelLayout::NumberChannels(const AudioChannelLayout& layout)
{
  if (layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelDescriptions)
    return static_cast<uint32_t>(layout.mChannelDescriptions.size());
  if (layout.mChannelLayoutTag == kAudioChannelLayoutTag_UseChannelBitmap)
    return static_cast<uint32_t>(std::popcount(layout.mChannelBitmap));
  return layout.mChannelLayoutTag & 0xFFFFu;
}
} // namespace AU
