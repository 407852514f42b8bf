// What the decoder accepts, what it refuses, and how damage comes out: as
// silence with a CRC error, never as an error of the unpack call.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

// Interleaved float samples stored as their bit patterns: channel c of frame f sits at f *
// channels + c, and its sine advances 0.01 * (c + 1) radians per frame, so no two channels carry
// the same signal. Nothing is random, so a test can call this again with the same arguments to get
// the expected output.
std::vector<int32_t> Sine(int channels, uint32_t frames, float amplitude = 0.5f)
{
  std::vector<int32_t> out(size_t(frames) * size_t(channels));
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      out[size_t(f) * size_t(channels) + size_t(c)] = FloatBits(amplitude * std::sin(0.01f * float(f) * float(c + 1)));
  return out;
}

// The block length equals the frame count, so the mono and stereo inputs used here come out as a
// single block. Coding is lossless, which lets callers compare the decode with Sine() for exact
// equality.
SEncoded SineFrame(int channels, uint32_t frames)
{
  return Encode(FloatConfig(channels, 48000, int(frames)), Sine(channels, frames));
}

// Value-initialising the header leaves each field zero, the flags and sample count included,
// before the magic is filled in. With no sub-blocks either, the block is recognisable but carries
// no audio.
std::vector<uint8_t> EmptyHeader()
{
  StreamBlockHeader header{};
  std::memcpy(header.magic, "wpsb", 4);
  return JoinBlock(header, {});
}

// 17 and 18 sit on either side of the limit; 0 is the plain case. Getting exactly 512 frames back
// also shows that the empty blocks add nothing to the output.
TEST(StreamCodecDecoder, EmptyHeadersBeforeAudioArePassedOverUpToSeventeen)
{
  const SEncoded audio = SineFrame(1, 512);
  for (int empties : {0, 17, 18})
  {
    SCOPED_TRACE(empties);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < empties; ++i)
    {
      const std::vector<uint8_t> empty = EmptyHeader();
      bytes.insert(bytes.end(), empty.begin(), empty.end());
    }
    bytes.insert(bytes.end(), audio.bytes.begin(), audio.bytes.end());
    const SDecoded decoded = Decode(bytes, 512);
    if (empties <= 17)
    {
      ASSERT_TRUE(decoded.opened) << decoded.error;
      EXPECT_EQ(decoded.frames, 512u);
      EXPECT_EQ(decoded.samples, Sine(1, 512));
    }
    else
    {
      EXPECT_FALSE(decoded.opened);
      EXPECT_EQ(decoded.error, "not compatible with this version of WavPack file!");
    }
  }
}

TEST(StreamCodecDecoder, GarbageBeforeTheFirstHeaderIsSkippedUpToTheLimit)
{
  const SEncoded audio = SineFrame(2, 300);
  for (size_t garbage : {size_t(1), size_t(10240), size_t(10241)})
  {
    SCOPED_TRACE(garbage);
    // 'w' is also the first byte of the "wpsb" magic, so the search must resume after each failed
    // match, and the last filler byte stands right before the real header.
    std::vector<uint8_t> bytes(garbage, 'w');  // every byte a false start
    bytes.insert(bytes.end(), audio.bytes.begin(), audio.bytes.end());
    const SDecoded decoded = Decode(bytes, 300);
    EXPECT_EQ(decoded.opened, garbage <= 10240);
    if (decoded.opened)
    {
      EXPECT_EQ(decoded.samples, Sine(2, 300));
    }
  }
}

// Each case takes one good mono block, keeps its header and alters its list of sub-blocks, so the
// refusal can be traced to that one change. The exact error text is compared because several
// causes would otherwise look alike.
TEST(StreamCodecDecoder, FirstBlockThatCannotBeDecodedFailsTheOpen)
{
  const SEncoded audio = SineFrame(1, 200);
  const StreamBlockHeader header = LoadStreamHeader(audio.bytes.data());
  const std::vector<SSubBlock> subBlocks = SplitBlock(audio.bytes.data(), audio.bytes.size());
  struct SCase
  {
    const char* name;
    std::vector<SSubBlock> subBlocks;
    const char* error;
  };
  // withTermsId and dsd start as full copies and get one extra sub-block after the loop; the other
  // three start empty and are filled inside it.
  std::vector<SSubBlock> withoutBitstream, withTermsId = subBlocks, correctionOnly, dsd = subBlocks, badEntropy;
  for (const SSubBlock& sub : subBlocks)
  {
    // Sub-blocks other than the main bitstream go into both lists. The main bitstream is dropped
    // from withoutBitstream, while correctionOnly keeps its data under the correction id.
    if (sub.id != IdMainBitstream)
      withoutBitstream.push_back(sub), correctionOnly.push_back(sub);
    else
      correctionOnly.push_back({IdCorrectionBitstream, sub.data});
    // The entropy sub-block keeps its place in the order but shrinks to two bytes; the rest is
    // copied unchanged.
    badEntropy.push_back(sub.id == IdEntropy ? SSubBlock{IdEntropy, {1, 2}} : sub);
  }
  withTermsId.push_back({0x02, {1, 2}});
  dsd.push_back({IdDsdBlock, {0, 0}});
  const char* incompatible = "not compatible with this version of WavPack file!";
  const SCase cases[] = {
      {"no main bitstream", withoutBitstream, incompatible},
      {"a WavPack decorrelation-terms sub-block", withTermsId, incompatible},
      {"correction bitstream alone", correctionOnly, "can't unpack correction files alone!"},
      {"DSD block", dsd, "not configured to handle DSD WavPack files!"},
      {"entropy sub-block of the wrong length", badEntropy, incompatible},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const SDecoded decoded = Decode(JoinBlock(header, c.subBlocks), 200);
    EXPECT_FALSE(decoded.opened);
    EXPECT_EQ(decoded.error, c.error);
  }
  // DSD is refused by the header flag too: here the sub-blocks are the untouched ones.
  StreamBlockHeader dsdHeader = header;
  dsdHeader.flags |= DsdFlag;
  EXPECT_EQ(Decode(JoinBlock(dsdHeader, subBlocks), 200).error, "not configured to handle DSD WavPack files!");
  // Two bytes short of the size its header gives, the block is reported as unreadable, not as
  // incompatible.
  EXPECT_EQ(Decode(std::vector<uint8_t>(audio.bytes.begin(), audio.bytes.end() - 2), 200).error,
            "can't read all of WavPack file!");
}

// Two frames in one buffer: the second one damaged in each way comes out as
// silence with a CRC error while the first plays.
TEST(StreamCodecDecoder, LaterDamagedBlocksDecodeAsSilenceWithACrcError)
{
  // 400 stereo frames at 200 per block make two blocks. In samples, 0 to 399 belong to the first
  // block and 400 to 799 to the second, which is where the checks below split.
  const std::vector<int32_t> input = Sine(2, 400);
  SEncoded encoded = Encode(FloatConfig(2, 48000, 200), input);
  ASSERT_TRUE(encoded.ok);
  ASSERT_EQ(encoded.blockSizes.size(), 2u);
  const std::vector<std::vector<uint8_t>> blocks = SplitFrame(encoded);
  const StreamBlockHeader second = LoadStreamHeader(blocks[1].data());
  std::vector<SSubBlock> withTermsId = SplitBlock(blocks[1].data(), blocks[1].size());
  withTermsId.push_back({0x02, {0, 0}});
  std::vector<uint8_t> bitstreamFlipped = blocks[1];
  bitstreamFlipped[bitstreamFlipped.size() / 2] ^= 0x5A;
  std::vector<uint8_t> cut = blocks[1];
  // Bit 2 of the size's low byte moves the size by four, up or down: 0x134 would become 0x130.
  cut[4] ^= 0x04;  // blockSize no longer where the sub-blocks end
  struct SCase
  {
    const char* name;
    std::vector<uint8_t> block;
  };
  const SCase cases[] = {{"refused sub-block id", JoinBlock(second, withTermsId)},
                         {"damaged bitstream", bitstreamFlipped},
                         {"size that splits a sub-block", cut}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The intact first block lets the open succeed, so the damage is met while unpacking.
    const SDecoded decoded = Decode(Concatenate({blocks[0], c.block}), 400);
    ASSERT_TRUE(decoded.opened);
    EXPECT_GE(decoded.crcErrors, 1u);
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 400, decoded.samples.begin())) << "the first frame plays";
    for (size_t i = 400; i < decoded.samples.size(); ++i)
      ASSERT_EQ(decoded.samples[i], 0) << i;
  }
}

TEST(StreamCodecDecoder, FalseStereoBlockGivesTwoEqualChannels)
{
  std::vector<int32_t> input = Sine(2, 640);
  for (size_t f = 0; f < 640; ++f)
    input[2 * f + 1] = input[2 * f];
  const SEncoded encoded = Encode(FloatConfig(2, 48000, 640), input);
  ASSERT_TRUE(encoded.ok);
  // Ordinary stereo coding would return equal channels as well, so the flag has to be checked to
  // know that the single-channel form was used.
  EXPECT_TRUE(LoadStreamHeader(encoded.bytes.data()).flags & FalseStereo);
  const SDecoded decoded = Decode(encoded.bytes, 640);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.samples, input);
  // Digital silence is not false stereo.
  const SEncoded silence = Encode(FloatConfig(2, 48000, 640), std::vector<int32_t>(1280, 0));
  EXPECT_FALSE(LoadStreamHeader(silence.bytes.data()).flags & FalseStereo);
}

TEST(StreamCodecDecoder, BlockSamplesAndShortFrames)
{
  const SEncoded encoded = SineFrame(2, 512);
  char error[80];
  StreamCodecContext* context =
      OpenStreamDecoder(encoded.bytes.data(), encoded.bytes.size(), nullptr, 0, 0, error, 0x800, 0);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(GetStreamBlockSamples(context), 512u);
  // The filler 77 proves that the unpack call itself writes the zeros: of 1400 values, 0 to 1023
  // hold audio and 1024 to 1399 must be cleared.
  std::vector<int32_t> out(2 * 700, 77);
  EXPECT_EQ(UnpackStreamSamples(context, out.data(), 700), 512u);
  for (size_t i = 2 * 512; i < out.size(); ++i)
    ASSERT_EQ(out[i], 0) << "frames beyond the data stay zero";
  CloseStreamCodec(context);
  // A null context is accepted by these getters, which answer with fixed defaults.
  EXPECT_EQ(GetStreamMode(nullptr), 0);
  EXPECT_EQ(GetStreamChannelCount(nullptr), 2);
  EXPECT_EQ(GetStreamSampleRate(nullptr), 44100);
}

} // namespace

namespace {

// OpenNormalize moves every exponent by 127 - the stream's normalisation
// exponent (+ the caller's offset), with underflow to zero and overflow to
// infinity; zeros, denormals and exceptions stay.
TEST(StreamCodecDecoder, NormalizeRescalesFloatExponents)
{
  // 2e-38 lies just above the smallest normal float (about 1.18e-38) and 2e38 below the largest
  // (about 3.4e38). Offset -3 takes the first to 2.5e-39, hence zero; offset 2 takes the last to
  // 8e38, hence infinity.
  const std::vector<int32_t> input = {FloatBits(0.5f), FloatBits(-3.0f), FloatBits(2e-38f), FloatBits(0.0f),
                                      FloatBits(1e-40f), FloatBits(2e38f)};
  const SEncoded encoded = Encode(FloatConfig(1, 48000, 50), input);
  ASSERT_TRUE(encoded.ok);
  for (int offset : {0, 2, -3})
  {
    StreamCodecContext* context = OpenStreamDecoder(encoded.bytes.data(), encoded.bytes.size(), nullptr, 0, 0,
                                                    nullptr, OpenNormalize, offset);
    ASSERT_NE(context, nullptr);
    std::vector<int32_t> out(input.size());
    ASSERT_EQ(UnpackStreamSamples(context, out.data(), uint32_t(out.size())), out.size());
    CloseStreamCodec(context);
    // The factor is 1, 4 or 0.125. A power of two changes just the exponent, so exact comparison
    // works: 0.5 becomes 2 with offset 2.
    const float scale = std::ldexp(1.0f, offset);
    EXPECT_EQ(BitsFloat(out[0]), 0.5f * scale);
    EXPECT_EQ(BitsFloat(out[1]), -3.0f * scale);
    EXPECT_EQ(BitsFloat(out[3]), 0.0f);
    EXPECT_EQ(out[4], input[4]) << "denormals stay";
    if (offset < 0)
    {
      EXPECT_EQ(BitsFloat(out[2]), 0.0f) << "underflow";
    }
    if (offset > 0)
    {
      EXPECT_TRUE(std::isinf(BitsFloat(out[5]))) << "overflow";
    }
  }
}

// A hybrid frame decoded without its correction comes out within its
// samples' range, also on material whose samples share their low bits
// (which the decoder shifts back in after the coded values, whose noise may
// lie past the range that was coded): all odd, a narrower sample in a wider
// container, full-scale squares of every width.
TEST(StreamCodecDecoder, HybridDecodeStaysWithinTheSampleRange)
{
  // The level switches every 37 frames, starting low: frames 0 to 36 are low, 37 to 73 high. The
  // channel argument is ignored, so stereo squares have equal channels.
  const auto square = [](int32_t high, int32_t low) {
    return [high, low](uint32_t f, int) { return ((f / 37) & 1) ? high : low; };
  };
  // v stays within -1 to 1, so the result runs from -32765 to 32767: always odd and within 16
  // bits.
  const auto oddMusic = [](uint32_t f, int c) {
    const double v = 0.97 * std::sin(0.031 * f * (c + 1)) + 0.03 * std::sin(0.9 * f);
    return int32_t(2 * std::lround(16383 * v) + 1);
  };
  const struct
  {
    const char* what;
    int bits, bytes, channels;
    float bitrate;
    std::function<int32_t(uint32_t, int)> sample;
  } cases[] = {
      {"24-bit full-scale mono square", 24, 3, 1, 3.0f, square(8388607, -8388608)},
      {"24-bit full-scale stereo square", 24, 3, 2, 2.0f, square(8388607, -8388608)},
      {"16-bit odd stereo music", 16, 2, 2, 3.0f, oddMusic},
      {"16-bit odd mono square", 16, 2, 1, 2.0f, square(32767, -32767)},
      {"16-bit square in 24 bits", 24, 3, 1, 3.0f, square(32767 * 256, -32768 * 256)},
      {"8-bit full-scale square", 8, 1, 1, 2.0f, square(127, -128)},
      {"32-bit full-scale square", 32, 4, 1, 3.0f, square(INT32_MAX, INT32_MIN)},
  };
  const uint32_t frames = 2000;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> input(size_t(frames) * size_t(c.channels));
    for (uint32_t f = 0; f < frames; ++f)
      for (int ch = 0; ch < c.channels; ++ch)
        input[size_t(f) * size_t(c.channels) + size_t(ch)] = c.sample(f, ch);
    StreamCodecConfig config = IntegerConfig(c.channels, 48000, c.bits, c.bytes, 500);
    // The flag is added with |= to keep whatever IntegerConfig has set.
    config.configFlags |= ConfigHybridFlag;
    config.bitrate = c.bitrate;
    const SEncoded encoded = Encode(config, input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded decoded = Decode(encoded.bytes, frames);
    ASSERT_TRUE(decoded.opened) << decoded.error;
    // A block that failed its CRC would play as silence and pass the range check below without
    // testing anything.
    EXPECT_EQ(decoded.crcErrors, 0u);
    // The range follows the container's bytes, not the sample's bits: two bytes give -32768 to
    // 32767. The shift is done in 64 bits because four bytes need 1 << 31, which does not fit in
    // int32_t.
    const int64_t high = (int64_t(1) << (8 * c.bytes - 1)) - 1, low = -high - 1;
    const auto [smallest, largest] = std::minmax_element(decoded.samples.begin(), decoded.samples.end());
    EXPECT_LE(*largest, high);
    EXPECT_GE(*smallest, low);
  }
}

} // namespace
