#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/IO/Devices/AudioIOTimeInfo.h"

namespace Korva::Audio::IO {
// The client of an audio session. Process runs on the session's audio
// thread: it allocates nothing, takes no blocking lock and does no I/O.
class IAudioIOCallback
{
public:
  // One stream per channel, each of frames samples; false stops the stream.
  virtual bool Process(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int frames,
                       const AudioIOTimeInfo* timeInfo) = 0;
  // The client's processing latency in samples.
  virtual int GetLatency() = 0;
  virtual ~IAudioIOCallback() = default;
};
} // namespace Korva::Audio::IO
