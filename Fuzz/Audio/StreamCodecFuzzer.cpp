// The stream decoder on hostile frames (network input). Properties:
// - any bytes: opening and unpacking never read or write outside the frame
//   and the output, and never hand out more frames than asked;
// - a frame our encoder made from the input's bytes (as float or integer
//   samples, 1 to 8 channels, lossless or at one of the send side's four
//   lossy rates) decodes with no CRC error, bit for bit when lossless, and
//   the encoder's kernels (plain, and AVX2 where the processor has it) make
//   the same bytes of it;
// - the same frame with one byte damaged either fails to open, or decodes
//   with each channel as the clean decode or silent (the damaged block's
//   channels, or all of them when the layout or the length was lost), a CRC
//   error counted whenever a channel changed.
#include "StreamCodecFuzz.h"

#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstring>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Fuzz::StreamCodec;

namespace {

bool AllZero(const std::vector<int32_t>& samples)
{
  for (int32_t v : samples)
    if (v)
      return false;
  return true;
}

// A damaged frame whose shape changed (its channel count, or its length when
// the damage hit a header's sample count) must play as counted silence; the
// channels of one that kept its shape are compared sample by sample.
bool ChannelsAreCleanOrSilent(const SDecoded& broken, const SDecoded& clean)
{
  if (broken.channels != clean.channels || broken.frames != clean.frames ||
      broken.samples.size() != clean.samples.size())
    return broken.crcErrors > 0 && AllZero(broken.samples);
  const size_t channels = size_t(clean.channels);
  bool changed = false;
  for (size_t c = 0; c < channels; ++c)
  {
    bool same = true, silent = true;
    for (size_t i = c; i < clean.samples.size(); i += channels)
    {
      same = same && broken.samples[i] == clean.samples[i];
      silent = silent && broken.samples[i] == 0;
    }
    if (!same && !silent)
      return false;
    changed = changed || !same;
  }
  return !changed || broken.crcErrors > 0;
}

// The send side's lossy rates, in bits per sample.
constexpr float kLossyRates[4] = {24.0f, 16.67f, 9.33f, 2.0f};

bool EncodeFrame(const StreamCodecConfig& config, const std::vector<int32_t>& input, uint32_t frames,
                 EStreamKernel kernel, std::vector<uint8_t>& frame)
{
  StreamCodecContext* encoder = OpenStreamEncoder(Collect, &frame, nullptr);
  encoder->kernel = kernel;
  const bool encoded = SetStreamConfiguration(encoder, &config, -1, nullptr) && InitStreamPacking(encoder) &&
                       PackStreamSamples(encoder, input.data(), frames) && FlushStreamSamples(encoder);
  CloseStreamCodec(encoder);
  return encoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  DecodeAll(data, size, nullptr, 0, kStreamMaxBlockSamples);
  if (size < 8)
    return 0;

  // Encode the input's own bytes as samples. data[0]: bits 0, 3 and 4 the
  // channels less one, bit 1 integers, bit 2 lossy, bits 5-6 the lossy rate.
  const int channels = 1 + ((data[0] & 1) | ((data[0] >> 2) & 6));
  const bool floats = (data[0] & 2) == 0;
  const bool hybrid = (data[0] & 4) != 0;
  const size_t damageAt = size_t(data[1]) | size_t(data[2]) << 8;
  const uint8_t damage = data[3] ? data[3] : 1;
  const size_t sampleBytes = size - 4;
  const uint32_t frames = uint32_t(sampleBytes / 4 / size_t(channels));
  if (frames == 0 || frames > 2000)
    return 0;
  std::vector<int32_t> input(size_t(frames) * size_t(channels));
  std::memcpy(input.data(), data + 4, input.size() * 4);
  if (!floats)
    for (int32_t& v : input)
      v >>= 8;  // 24-bit integers
  StreamCodecConfig config{};
  config.bitsPerSample = floats ? 32 : 24;
  config.bytesPerSample = floats ? 4 : 3;
  config.floatNormExp = floats ? 127 : 0;
  config.configFlags = ConfigExtraMode | ConfigVeryHighFlag | (hybrid ? ConfigHybridFlag : 0);
  config.bitrate = kLossyRates[(data[0] >> 5) & 3];
  config.xmode = 1;
  config.channelCount = channels;
  config.channelMask = channels == 1 ? 4 : (channels == 2 ? 3 : (1 << channels) - 1);
  config.sampleRate = 48000;
  config.customBlockSamples = int(frames < 50 ? 50 : frames);
  // By the processor's fastest kernel, and by the plain one: the two must
  // give the same bytes.
  std::vector<uint8_t> frame, plainFrame;
  const bool encoded = EncodeFrame(config, input, frames, FastestStreamKernel(), frame);
  const bool plainEncoded = EncodeFrame(config, input, frames, EStreamKernel::Plain, plainFrame);
  KORVA_FUZZ_CHECK(encoded == plainEncoded && frame == plainFrame);
  if (!encoded)
    return 0;  // a block over the block limit

  const SDecoded clean = DecodeAll(frame.data(), frame.size(), nullptr, 0, frames);
  KORVA_FUZZ_CHECK(clean.opened && clean.frames == frames && clean.crcErrors == 0);
  if (!hybrid)
    KORVA_FUZZ_CHECK(clean.samples == input);

  std::vector<uint8_t> damaged = frame;
  damaged[damageAt % damaged.size()] ^= damage;
  const SDecoded broken = DecodeAll(damaged.data(), damaged.size(), nullptr, 0, frames);
  if (!broken.opened)
    return 0;
  KORVA_FUZZ_CHECK(ChannelsAreCleanOrSilent(broken, clean));
  return 0;
}
