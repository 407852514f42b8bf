#pragma once

#include <Korva/Audio/DSP/Buffers/IAudioData.h>
#include <Korva/Core/Text/CCharString.h>

namespace Korva::Audio {

class CAudioData;

// Reads a whole audio file into new planar audio data that the caller owns,
// choosing the reader by the lower-cased extension (extension, or the path's
// when null): ".wav" goes to the WAV-family reader, ".flac", ".oga" and
// ".ogg" to the FLAC reader (native and Ogg), any other extension to the
// platform decoder. A file that the reader its name chose does not take
// (Ogg Vorbis, or a file renamed) goes on to the platform decoder, which
// reads what the file holds. A targetRate above 0 converts the result to that rate
// with the given quality (0 fastest, 1 medium, 2 best).
//
// Null when nothing could be read. problem (may be null) receives a text
// saying why, and also when a damaged file was read only in part (frames
// that failed their checks, a stream that stopped before its end): the data
// read is then returned.
CAudioData* LoadAudioFile(const char* path, const char* extension, int quality, double targetRate,
                          Core::CCharString* problem = nullptr);

// The platform decoder (libsndfile): any file it reads (AIFF and AIFF-C,
// Wave64, RF64, CAF, MP3, Ogg Vorbis and Opus among them) decoded whole to
// planar 32-bit floats at targetRate when it is above 0, else at the file's
// own rate. Null (problem, when not null, saying why) when the file cannot be
// read, announces no frames or no rate, or decodes to nothing. The data holds
// the frames decoded, at most as many as the file announces.
CAudioData* LoadAudioFileWithPlatformDecoder(const char* path, double targetRate,
                                             Core::CCharString* problem = nullptr, int quality = 1);

// A copy of source at targetRate (planar, or interleaved when the source is
// one interleaved block), or null: no rate, no channels, a ratio that the
// converter refuses. Its samples are finite, those of a source near the
// float limit held at it.
CAudioData* ResampleAudioData(const IAudioData& source, int quality, double targetRate);

// Writes data as a WAV file of 32-bit float samples (RF64 from 2 GiB of
// samples). True when every frame was written. Data without a sample rate or
// without channels is refused before the file is touched, since no reader
// could read such a file back. The file is written beside path and replaces
// what stood there (the file a link names) only once it is whole on disk:
// a save the disk refuses midway, full say, returns false and leaves the
// earlier file as it was.
bool SaveAudioFile(const char* path, const IAudioData& data);

} // namespace Korva::Audio
