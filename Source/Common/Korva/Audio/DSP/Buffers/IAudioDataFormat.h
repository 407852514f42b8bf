#pragma once

#include "Korva/Audio/DSP/Buffers/IAudioData.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio {

// The saved form of audio data, for code of this layer that saves audio data
// inside its own values. The audio file layer above implements it over its
// serializer and installs it (CAudioDataCurve::SetAudioDataFormat).
class IAudioDataFormat
{
public:
  // True when every write succeeded.
  virtual bool Write(Serialization::IWriteDataStream& stream, const IAudioData& data) const = 0;
  // New audio data owned by the caller, or null; existing is the base of an
  // incremental read.
  virtual IAudioData* Read(const Serialization::IReadDataStream& stream, IAudioData* existing) const = 0;
  virtual ~IAudioDataFormat() = default;
};

} // namespace Korva::Audio
