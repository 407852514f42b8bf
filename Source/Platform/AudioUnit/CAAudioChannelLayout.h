#pragma once

// The platform SDK's public helper for channel layouts, as far as our AU
// wrapper uses it: a layout owned by value, made for a channel count with a
// standard surround layout, or copied from a host's.

#include "Platform/AudioUnit/AudioUnitTypes.h"

namespace AU {
class CAAudioChannelLayout
{
public:
  // Mono, stereo, quadraphonic, 5.0, 5.1, 6.1 or 7.1 for 1, 2, 4 to 8
  // channels; the channels in order for any other count.
  explicit CAAudioChannelLayout(uint32_t channels);
  explicit CAAudioChannelLayout(const AudioChannelLayout& layout) : m_layout(layout) {}

  const AudioChannelLayout& GetLayout() const { return m_layout; }
  uint32_t NumberChannels() const { return NumberChannels(m_layout); }
  // The size of the platform's variable-length record for this layout.
  uint32_t GetByteSize() const;

  // The channels a layout names: its descriptions for a layout that uses
  // them, the bits of its bitmap for one that uses a bitmap, else what its
  // tag carries (the tag's low 16 bits).
  static uint32_t NumberChannels(const AudioChannelLayout& layout);

private:
  AudioChannelLayout m_layout;
};
} // namespace AU
