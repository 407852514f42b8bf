// The stream decoder on a hostile frame and a hostile correction stream
// together, and the encoder's hybrid mode with its correction stream and its
// deeper extra-mode levels. Properties:
// - any bytes, split into a frame and a correction stream: opening and
//   unpacking never read or write outside either or the output, and never
//   hand out more frames than asked;
// - a hybrid frame with its correction stream, made by our encoder from the
//   input's bytes (floats or 24-bit integers, 1 to 4 channels, one of the
//   send side's four lossy rates, extra levels 1 to 7 of the very high mode;
//   level 8 is refused), decodes to the input bit for bit, and so it does
//   with the correction blocks in their bare form (the shaping state and the
//   correction and extension bitstreams only); the frame alone decodes with
//   no CRC error, integers within their 24 bits;
// - the correction stream cut short or with one byte damaged either fails to
//   open with the correction stream's text or decodes with each channel
//   exact or as the frame alone decodes it, a CRC error counted whenever a
//   channel is not exact.
#include "StreamCodecFuzz.h"

#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>
#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstring>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Fuzz::StreamCodec;

namespace {

// Each channel exact or as the frame alone decodes it; any that is not
// exact is counted.
bool ChannelsAreExactOrHybrid(const SDecoded& decoded, const std::vector<int32_t>& input, const SDecoded& alone)
{
  if (decoded.samples.size() != input.size() || alone.samples.size() != input.size())
    return false;
  const size_t channels = size_t(decoded.channels);
  bool inexact = false;
  for (size_t c = 0; c < channels; ++c)
  {
    bool exact = true, hybrid = true;
    for (size_t i = c; i < input.size(); i += channels)
    {
      exact = exact && decoded.samples[i] == input[i];
      hybrid = hybrid && decoded.samples[i] == alone.samples[i];
    }
    if (!exact && !hybrid)
      return false;
    inexact = inexact || !exact;
  }
  return !inexact || (decoded.crcErrors > 0 && !(decoded.mode & ModeLossless));
}

// The correction stream with each block in its bare form: only its shaping
// state and its correction and extension bitstreams.
std::vector<uint8_t> BareCorrection(const std::vector<uint8_t>& correction)
{
  std::vector<uint8_t> bare, block(kStreamBlockBufferLimit);
  for (size_t at = 0; correction.size() - at >= kStreamHeaderBytes;)
  {
    StreamBlockHeader header = LoadStreamHeader(correction.data() + at);
    const size_t length = size_t(header.blockSize) + 6;
    StreamSubBlockWalker walker{correction.data() + at, length, kStreamHeaderBytes};
    StreamSubBlock sub;
    size_t position = kStreamHeaderBytes;
    while (walker.Next(sub) == StreamSubBlockWalker::EStep::Found)
      if (sub.id == IdShapingWeights || sub.id == IdCorrectionBitstream || sub.id == IdExtensionBitstream)
        AppendStreamSubBlock(block.data(), block.size(), &position, sub.id, sub.data, sub.length);
    header.blockSize = uint16_t(position - 6);
    StoreStreamHeader(header, block.data());
    bare.insert(bare.end(), block.begin(), block.begin() + long(position));
    at += length;
  }
  return bare;
}

constexpr float kLossyRates[4] = {2.0f, 3.0f, 9.33f, 24.0f};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size >= 2)
  {
    const size_t split = (size_t(data[0]) | size_t(data[1]) << 8) % (size - 1);
    DecodeAll(data + 2, split, data + 2 + split, size - 2 - split, kStreamMaxBlockSamples);
  }
  if (size < 8)
    return 0;

  // data[0]: bits 0-1 the channels less one, bit 2 integers, bits 3-4 the
  // lossy rate, bits 5-7 the extra level less one.
  const int channels = 1 + (data[0] & 3);
  const bool floats = (data[0] & 4) == 0;
  const int level = 1 + (data[0] >> 5);
  const size_t damageAt = size_t(data[1]) | size_t(data[2]) << 8;
  const uint8_t damage = data[3] ? data[3] : 1;
  const uint32_t frames = uint32_t((size - 4) / 4 / size_t(channels));
  if (frames == 0 || frames > 1000)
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
  config.configFlags = ConfigExtraMode | ConfigVeryHighFlag | ConfigHybridFlag | ConfigCreateCorrection;
  config.bitrate = kLossyRates[(data[0] >> 3) & 3];
  config.xmode = level;
  config.channelCount = channels;
  config.channelMask = channels == 1 ? 4 : (channels == 2 ? 3 : (1 << channels) - 1);
  config.sampleRate = 48000;
  config.customBlockSamples = int(frames < 50 ? 50 : frames);

  std::vector<uint8_t> frame, correction;
  StreamCodecContext* encoder = OpenStreamEncoder(Collect, &frame, &correction);
  const bool configured = SetStreamConfiguration(encoder, &config, -1, nullptr);
  KORVA_FUZZ_CHECK(configured == (level <= 7));
  if (!configured)
    KORVA_FUZZ_CHECK(std::strcmp(encoder->errorText, "invalid extra mode level!") == 0);
  const bool encoded = configured && InitStreamPacking(encoder) && PackStreamSamples(encoder, input.data(), frames) &&
                       FlushStreamSamples(encoder);
  CloseStreamCodec(encoder);
  if (!encoded)
    return 0;  // refused, or a block over the block limit

  const SDecoded exact = DecodeAll(frame.data(), frame.size(), correction.data(), correction.size(), frames);
  KORVA_FUZZ_CHECK(exact.opened && exact.frames == frames && exact.crcErrors == 0);
  KORVA_FUZZ_CHECK(exact.samples == input);
  KORVA_FUZZ_CHECK(exact.mode & ModeLossless);
  const std::vector<uint8_t> bare = BareCorrection(correction);
  const SDecoded fromBare = DecodeAll(frame.data(), frame.size(), bare.data(), bare.size(), frames);
  KORVA_FUZZ_CHECK(fromBare.opened && fromBare.crcErrors == 0 && fromBare.samples == input);
  const SDecoded alone = DecodeAll(frame.data(), frame.size(), nullptr, 0, frames);
  KORVA_FUZZ_CHECK(alone.opened && alone.frames == frames && alone.crcErrors == 0);
  KORVA_FUZZ_CHECK(!(alone.mode & ModeLossless));
  if (!floats)
    for (const int32_t v : alone.samples)
      KORVA_FUZZ_CHECK(v >= -(1 << 23) && v < (1 << 23));

  const auto check = [&](const std::vector<uint8_t>& broken) {
    const SDecoded decoded = DecodeAll(frame.data(), frame.size(), broken.data(), broken.size(), frames);
    if (!decoded.opened)
    {
      KORVA_FUZZ_CHECK(decoded.error == "not compatible with this version of correction file!");
      return;
    }
    KORVA_FUZZ_CHECK(decoded.frames == frames);
    KORVA_FUZZ_CHECK(ChannelsAreExactOrHybrid(decoded, input, alone));
  };
  std::vector<uint8_t> damaged = correction;
  damaged[damageAt % damaged.size()] ^= damage;
  check(damaged);
  // Cut anywhere but at its start (an empty correction stream is none).
  check(std::vector<uint8_t>(correction.begin(), correction.begin() + long(1 + damageAt % correction.size())));
  return 0;
}
