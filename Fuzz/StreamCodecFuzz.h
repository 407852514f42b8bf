#pragma once

#include "FuzzCheck.h"

#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstdint>
#include <string>
#include <vector>

// What the stream codec's targets share: a block-out callback that collects
// the blocks, and a decode of a whole frame (with its correction stream,
// when one is given) as the receive side makes it, with the properties of
// every decode checked on the way.
namespace Korva::Fuzz::StreamCodec {

inline int Collect(void* identifier, void* bytes, int32_t count)
{
  auto* out = static_cast<std::vector<uint8_t>*>(identifier);
  out->insert(out->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + count);
  return 1;
}

struct SDecoded
{
  bool opened = false;
  uint32_t frames = 0;
  uint32_t crcErrors = 0;
  int channels = 0;
  int mode = 0;  // after the unpack
  std::string error;
  std::vector<int32_t> samples;
};

// Opens the frame, unpacks up to `limit` frames of its first block length,
// and closes it: never more frames than asked, channels and block length
// within the format's bounds.
inline SDecoded DecodeAll(const uint8_t* data, size_t size, const uint8_t* correction, size_t correctionSize,
                          uint32_t limit)
{
  using namespace Korva::Audio::DSP;
  SDecoded decoded;
  char error[kStreamErrorTextSize] = {};
  StreamCodecContext* context =
      OpenStreamDecoder(data, size, correction, correctionSize, 0, error, OpenNoChecksum, 0);
  decoded.error = error;
  if (!context)
    return decoded;
  decoded.opened = true;
  decoded.channels = GetStreamChannelCount(context);
  KORVA_FUZZ_CHECK(decoded.channels >= 1 && decoded.channels <= 8192);
  if (size_t(decoded.channels) > 2 * (size / kStreamHeaderBytes))
  {
    CloseStreamCodec(context);  // the wrapper refuses such a frame before it allocates
    decoded.opened = false;
    return decoded;
  }
  uint32_t frames = GetStreamBlockSamples(context);
  KORVA_FUZZ_CHECK(frames <= kStreamMaxBlockSamples);
  frames = frames > limit ? limit : frames;
  decoded.samples.assign(size_t(frames) * size_t(decoded.channels), 0);
  decoded.frames = UnpackStreamSamples(context, decoded.samples.data(), frames);
  KORVA_FUZZ_CHECK(decoded.frames <= frames);
  decoded.crcErrors = GetStreamCrcErrors(context);
  decoded.mode = GetStreamMode(context);
  CloseStreamCodec(context);
  return decoded;
}

} // namespace Korva::Fuzz::StreamCodec
