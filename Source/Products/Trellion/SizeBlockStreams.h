#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"

namespace PluginsFilters {

// Sizes every stream of a working set to the block. A stream that already
// has the block's length is left alone: blocks as long as the last one, the
// usual case, resize nothing (a resize to the same length changes nothing a
// reader sees either).
inline void SizeBlockStreams(Korva::Audio::DSP::CDynamicAudioStreams& streams, int samplesCount)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
  {
    Korva::Audio::DSP::CDynamicAudioStream& stream = streams.GetItem(channel);
    if (stream.GetSize() != samplesCount)
      stream.SetSize(samplesCount);
  }
}

} // namespace PluginsFilters
