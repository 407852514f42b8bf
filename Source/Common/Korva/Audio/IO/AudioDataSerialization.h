#pragma once

#include <Korva/Audio/DSP/Buffers/IAudioData.h>
#include <Korva/Serialization/Streams/IReadDataStream.h>
#include <Korva/Serialization/Streams/IWriteDataStream.h>

// The saved form of audio data ("channelsCount", "samplesCount", "sampleRate",
// "interleaved", "silent", the samples and the per-channel keys). Defined with
// the audio data container of the audio file layer.
namespace Korva::Audio {

// True when every write succeeded.
bool SerializeAudioData(Serialization::IWriteDataStream& stream, const IAudioData& data);

// A new audio data object read from the level (the caller owns it), or null
// when the level holds no readable audio data. existing is the previous data
// that an incremental stream applies its changes to, or null.
IAudioData* DeSerializeAudioData(const Serialization::IReadDataStream& stream, IAudioData* existing);

// Offers this saved form to the DSP layer's values that hold audio data (the
// audio data curve). Done at start-up whenever this file is linked; calling it
// again changes nothing.
void InstallAudioDataFormat();

} // namespace Korva::Audio
