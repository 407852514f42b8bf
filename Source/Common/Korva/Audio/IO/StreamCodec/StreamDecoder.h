#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamCodecContext.h>

#include <cstddef>

namespace Korva::Audio::DSP {

// Open flags.
enum EStreamOpenFlags : int
{
  OpenTwoChannelMax = 0x8,
  OpenNormalize = 0x10,
  OpenNoChecksum = 0x800,
};

// Mode bits of GetStreamMode.
enum EStreamModeBits : int
{
  ModeCorrection = 0x1,
  ModeLossless = 0x2,
  ModeHybrid = 0x4,
  ModeFloat = 0x8,
  ModeHigh = 0x20,
  ModeFast = 0x40,
  ModeExtra = 0x80,
  ModeVeryHigh = 0x400,
};

// The decoder over one received frame (the blocks of all streams). The
// buffer is the caller's and must outlive the context; it is read forward
// once. Damaged blocks never fail an unpack: their frames come out as
// silence and the CRC error count rises.
StreamCodecContext* OpenStreamDecoder(const void* data, size_t size, const void* correction, size_t correctionSize,
                                      int version, char* errorText, int openFlags, int normalizeOffset);
int GetStreamMode(const StreamCodecContext* context);
int GetStreamChannelCount(const StreamCodecContext* context);
int GetStreamSampleRate(const StreamCodecContext* context);
uint32_t GetStreamBlockSamples(const StreamCodecContext* context);
uint32_t GetStreamCrcErrors(const StreamCodecContext* context);
// Up to frameCount frames into `buffer` (frameCount x channels int32,
// interleaved; float samples as their bit patterns); the frames written.
uint32_t UnpackStreamSamples(StreamCodecContext* context, int32_t* buffer, uint32_t frameCount);

} // namespace Korva::Audio::DSP
