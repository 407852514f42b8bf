/*
 * Decodes one frame of compressed float audio from memory into a new planar CAudioData that the
 * caller owns. Samples pass through the caller's scratch vector as interleaved 32-bit patterns,
 * then are split by channel. A frame that does not open, is not float or has sizes out of range
 * gives null.
 */
#include <Korva/Audio/IO/StreamCodec/WavpackStreamDecode.h>

#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstring>
#include <memory>

namespace Korva::Audio::DSP {

CAudioData* DecodeWavpackStreamFrame(std::vector<int32_t>& scratch, const void* data, size_t size,
                                     uint32_t* crcErrors)
{
  StreamCodecContext* context = OpenStreamDecoder(data, size, nullptr, 0, 0, nullptr, OpenNoChecksum, 0);
  if (!context)
    return nullptr;
  const int channels = GetStreamChannelCount(context);
  const int rate = GetStreamSampleRate(context);
  const uint32_t length = GetStreamBlockSamples(context);
  // A frame holds at most two channels per block it has room for: a small
  // hostile frame must not claim thousands of channels and have us allocate
  // for them.
  const size_t blocksRoom = size / kStreamHeaderBytes;
  if (!(GetStreamMode(context) & ModeFloat) || channels <= 0 || rate <= 0 || length == 0 ||
      length > kStreamMaxBlockSamples || size_t(channels) > 2 * blocksRoom)
  {
    CloseStreamCodec(context);
    return nullptr;
  }
  const size_t used = size_t(channels) * length;
  scratch.resize(used);
  const uint32_t unpacked = UnpackStreamSamples(context, scratch.data(), length);
  // Must be read before the context closes. A frame rejected earlier leaves the caller's counter
  // untouched.
  if (crcErrors)
    *crcErrors = GetStreamCrcErrors(context);
  CloseStreamCodec(context);

  auto audio = std::make_unique<CAudioData>();
  if (!audio->AllocatePlanar(channels, length))
    return nullptr;
  audio->SetSampleRate(double(rate));
  for (int c = 0; c < channels; ++c)
  {
    float* out = audio->GetChannels()[c].GetWriteData();
    // Copies bits without numeric conversion, as the integers already hold float patterns. A short
    // unpack fills just the first `unpacked` samples of each channel.
    for (uint32_t i = 0; i < unpacked; ++i)
      std::memcpy(&out[i], &scratch[size_t(i) * size_t(channels) + size_t(c)], 4);
  }
  // Asks to release memory left from a larger frame: with capacity 96000, 40000 used values
  // trigger it.
  if (used < scratch.capacity() / 2)
    scratch.shrink_to_fit();
  return audio.release();
}

} // namespace Korva::Audio::DSP
