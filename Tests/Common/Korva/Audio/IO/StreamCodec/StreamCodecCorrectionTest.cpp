// The correction stream of hybrid mode: a hybrid frame and its correction
// blocks decode to the input bit for bit, the hybrid frame alone decodes as a
// hybrid frame, and a correction stream that is damaged, cut short or of
// another frame is refused or counted, block by block, never trusted.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

enum class EMaterial { Music, Silence, Square, Noise, Denormals, Specials, FalseStereo };

// Samples of `bits` significant bits in as many bytes (0: 32-bit floats).
std::vector<int32_t> MakeSamples(EMaterial material, int bits, int channels, uint32_t frames, uint32_t seed)
{
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 0.01);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<int32_t> out(size_t(frames) * size_t(channels));
  const double scale = bits ? std::ldexp(1.0, bits - 1) : 1.0;
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
    {
      double v = 0;
      switch (material)
      {
      case EMaterial::Music:
      case EMaterial::FalseStereo:
        v = 0.5 * std::sin(0.031 * f * (material == EMaterial::FalseStereo ? 1 : c + 1)) + 0.2 * std::sin(0.0073 * f) +
            (material == EMaterial::FalseStereo ? 0.0 : noise(random));
        break;
      case EMaterial::Silence:
        break;
      case EMaterial::Square:
        v = ((f / 37) & 1) ? 1.0 : -1.0;
        break;
      case EMaterial::Noise:
        v = uniform(random);
        break;
      case EMaterial::Denormals:
        v = std::ldexp(uniform(random), -130);
        break;
      case EMaterial::Specials:
      {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), -0.0f, 1e-40f, 0.25f};
        v = (f % 3 == 0) ? specials[(f / 3 + uint32_t(c)) % 6] : 0.3 * std::sin(0.05 * f);
        break;
      }
      }
      int32_t& sample = out[size_t(f) * size_t(channels) + size_t(c)];
      if (!bits)
        sample = FloatBits(float(v));
      else
        sample = int32_t(std::clamp<int64_t>(std::llround(v * scale), int64_t(-scale), int64_t(scale) - 1));
    }
  return out;
}

enum class EVariant
{
  SendSide,     // very high, extra level 1, as the network's lossy mode
  Default,      // no extra mode: the passes of the first block's search
  HighRate,     // 96 kHz: fixed shaping
  Optimized,    // shaping tuned for the correction stream
  Unshaped,     // shaping overridden off
  LevelFour,    // the deeper search
};

StreamCodecConfig ConfigFor(EVariant variant, int bits, int channels, uint32_t block, float bitrate)
{
  StreamCodecConfig config = bits ? IntegerConfig(channels, 48000, bits, bits / 8, int(block))
                                  : FloatConfig(channels, 48000, int(block), true, bitrate);
  config.configFlags |= ConfigHybridFlag;
  config.bitrate = bitrate;
  switch (variant)
  {
  case EVariant::SendSide:
    break;
  case EVariant::Default:
    config.configFlags &= ~(ConfigExtraMode | ConfigHighFlag | ConfigVeryHighFlag);
    config.xmode = 0;
    break;
  case EVariant::HighRate:
    config.sampleRate = 96000;
    break;
  case EVariant::Optimized:
    config.configFlags |= ConfigOptimizeCorrection;
    break;
  case EVariant::Unshaped:
    config.configFlags |= ConfigShapeOverride;
    break;
  case EVariant::LevelFour:
    config.xmode = 4;
    break;
  }
  return config;
}

struct SCorrectionCase
{
  const char* name;
  EMaterial material;
  int bits;  // 0: floats
  int channels;
  uint32_t frames;
  uint32_t block;
  float bitrate;
  EVariant variant;
};

class StreamCodecCorrectionRoundTrip : public testing::TestWithParam<SCorrectionCase>
{
};

TEST_P(StreamCodecCorrectionRoundTrip, RestoresTheInputExactlyAndTheHybridFrameStandsAlone)
{
  const SCorrectionCase& test = GetParam();
  const std::vector<int32_t> input = MakeSamples(test.material, test.bits, test.channels, test.frames, test.frames);
  const SEncodedPair encoded =
      EncodeWithCorrection(ConfigFor(test.variant, test.bits, test.channels, test.block, test.bitrate), input);
  ASSERT_TRUE(encoded.ok) << encoded.error;
  ASSERT_FALSE(encoded.correction.bytes.empty());

  const SDecoded exact = Decode(encoded.main.bytes, test.frames, &encoded.correction.bytes);
  ASSERT_TRUE(exact.opened) << exact.error;
  EXPECT_EQ(exact.frames, test.frames);
  EXPECT_EQ(exact.crcErrors, 0u);
  EXPECT_EQ(exact.modeAfterUnpack & (ModeCorrection | ModeLossless | ModeHybrid),
            ModeCorrection | ModeLossless | ModeHybrid);
  size_t mismatches = 0;
  for (size_t i = 0; i < input.size() && i < exact.samples.size(); ++i)
    if (exact.samples[i] != input[i] && mismatches++ < 5)
      ADD_FAILURE() << "sample " << i << ": " << std::hex << exact.samples[i] << " != " << input[i];

  // Alone, the hybrid frame decodes to what its encoder rebuilt (its sample
  // CRCs match), and says it is lossy.
  const SDecoded alone = Decode(encoded.main.bytes, test.frames);
  ASSERT_TRUE(alone.opened) << alone.error;
  EXPECT_EQ(alone.frames, test.frames);
  EXPECT_EQ(alone.crcErrors, 0u);
  EXPECT_TRUE(alone.mode & ModeHybrid);
  EXPECT_FALSE(alone.mode & (ModeLossless | ModeCorrection));
}

INSTANTIATE_TEST_SUITE_P(
    Materials, StreamCodecCorrectionRoundTrip,
    testing::Values(
        SCorrectionCase{"Int16StereoMusic640", EMaterial::Music, 16, 2, 2000, 640, 3.0f, EVariant::SendSide},
        SCorrectionCase{"Int16MonoMusic50", EMaterial::Music, 16, 1, 400, 50, 3.0f, EVariant::SendSide},
        SCorrectionCase{"Int16StereoNoise294", EMaterial::Noise, 16, 2, 900, 294, 2.0f, EVariant::SendSide},
        SCorrectionCase{"Int16StereoSquare8000", EMaterial::Square, 16, 2, 8000, 8000, 2.0f, EVariant::SendSide},
        SCorrectionCase{"Int16StereoSilence8000", EMaterial::Silence, 16, 2, 8000, 8000, 2.0f, EVariant::SendSide},
        SCorrectionCase{"Int16StereoMusicDefault", EMaterial::Music, 16, 2, 2000, 640, 4.0f, EVariant::Default},
        SCorrectionCase{"Int16StereoMusicOptimized", EMaterial::Music, 16, 2, 2000, 588, 3.0f, EVariant::Optimized},
        SCorrectionCase{"Int16StereoMusicUnshaped", EMaterial::Music, 16, 2, 2000, 588, 3.0f, EVariant::Unshaped},
        SCorrectionCase{"Int16StereoMusicLevelFour", EMaterial::Music, 16, 2, 1280, 320, 3.0f, EVariant::LevelFour},
        SCorrectionCase{"Int16StereoFalseStereo640", EMaterial::FalseStereo, 16, 2, 1280, 640, 3.0f, EVariant::SendSide},
        SCorrectionCase{"Int24StereoMusic588", EMaterial::Music, 24, 2, 2000, 588, 6.0f, EVariant::SendSide},
        SCorrectionCase{"Int24SixChannels320", EMaterial::Music, 24, 6, 960, 320, 4.0f, EVariant::SendSide},
        SCorrectionCase{"Int24StereoSquareHighRate", EMaterial::Square, 24, 2, 1280, 1280, 2.0f, EVariant::HighRate},
        SCorrectionCase{"Int32StereoMusic640", EMaterial::Music, 32, 2, 1280, 640, 9.33f, EVariant::SendSide},
        SCorrectionCase{"Int32MonoNoise320", EMaterial::Noise, 32, 1, 640, 320, 2.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoMusic640", EMaterial::Music, 0, 2, 1920, 640, 9.33f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoMusicLossiest", EMaterial::Music, 0, 2, 1280, 640, 2.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoMusicFinest", EMaterial::Music, 0, 2, 1280, 640, 24.0f, EVariant::SendSide},
        SCorrectionCase{"FloatMonoSpecials50", EMaterial::Specials, 0, 1, 300, 50, 3.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoNoise640", EMaterial::Noise, 0, 2, 1280, 640, 3.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoDenormals320", EMaterial::Denormals, 0, 2, 640, 320, 3.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoSquare8000", EMaterial::Square, 0, 2, 8000, 8000, 2.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoSilence640", EMaterial::Silence, 0, 2, 640, 640, 2.0f, EVariant::SendSide},
        SCorrectionCase{"FloatSixChannels1280", EMaterial::Music, 0, 6, 1280, 1280, 4.0f, EVariant::SendSide},
        SCorrectionCase{"FloatStereoMusicHighRate", EMaterial::Music, 0, 2, 1280, 640, 3.0f, EVariant::HighRate}),
    [](const testing::TestParamInfo<SCorrectionCase>& info) { return std::string(info.param.name); });

// The blocks of a frame: the first stream's sample counts, in order, and
// where each block's frames start.
std::vector<std::pair<uint32_t, uint32_t>> BlockFrames(const SEncoded& encoded)
{
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  uint32_t at = 0;
  for (const std::vector<uint8_t>& block : SplitFrame(encoded))
  {
    const StreamBlockHeader header = LoadStreamHeader(block.data());
    if (!(header.flags & InitialBlock))
      continue;
    blocks.emplace_back(at, header.blockSamples);
    at += header.blockSamples;
  }
  return blocks;
}

// Each block of `decoded` is exact or is the hybrid decode of its block,
// and every block that is not exact was counted. Returns the blocks that
// were exact.
size_t CheckBlocksExactOrHybrid(const SDecoded& decoded, const std::vector<int32_t>& input, const SDecoded& hybrid,
                                const std::vector<std::pair<uint32_t, uint32_t>>& blocks, int channels)
{
  size_t exactBlocks = 0, hybridBlocks = 0;
  for (const auto& [start, count] : blocks)
  {
    const auto begin = size_t(start) * size_t(channels), end = size_t(start + count) * size_t(channels);
    const bool exact = std::equal(decoded.samples.begin() + long(begin), decoded.samples.begin() + long(end),
                                  input.begin() + long(begin));
    const bool asHybrid = std::equal(decoded.samples.begin() + long(begin), decoded.samples.begin() + long(end),
                                     hybrid.samples.begin() + long(begin));
    EXPECT_TRUE(exact || asHybrid) << "block at " << start << " is neither exact nor its hybrid decode";
    exactBlocks += exact ? 1 : 0;
    hybridBlocks += exact ? 0 : 1;
  }
  EXPECT_GE(decoded.crcErrors, hybridBlocks);
  EXPECT_EQ((decoded.modeAfterUnpack & ModeLossless) != 0, hybridBlocks == 0);
  return exactBlocks;
}

struct SCorrectionFixture
{
  std::vector<int32_t> input;
  SEncodedPair encoded;
  SDecoded hybrid;
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  uint32_t frames;
  int channels;
};

SCorrectionFixture MakeFixture(EMaterial material, int bits, int channels, uint32_t frames, uint32_t block, uint32_t seed)
{
  SCorrectionFixture fixture;
  fixture.frames = frames;
  fixture.channels = channels;
  fixture.input = MakeSamples(material, bits, channels, frames, seed);
  fixture.encoded = EncodeWithCorrection(ConfigFor(EVariant::SendSide, bits, channels, block, 3.0f), fixture.input);
  fixture.hybrid = Decode(fixture.encoded.main.bytes, frames);
  fixture.blocks = BlockFrames(fixture.encoded.main);
  return fixture;
}

TEST(StreamCodecCorrection, CorrectionOfAnotherFrameIsCountedAndLeavesTheHybridDecode)
{
  const SCorrectionFixture one = MakeFixture(EMaterial::Music, 16, 2, 2000, 500, 1);
  const SCorrectionFixture other = MakeFixture(EMaterial::Music, 16, 2, 2000, 500, 2);
  ASSERT_TRUE(one.encoded.ok && other.encoded.ok);
  ASSERT_EQ(one.blocks.size(), 4u);
  const SDecoded mixed = Decode(one.encoded.main.bytes, one.frames, &other.encoded.correction.bytes);
  ASSERT_TRUE(mixed.opened) << mixed.error;
  EXPECT_EQ(mixed.samples, one.hybrid.samples);
  EXPECT_EQ(mixed.crcErrors, 4u);
  EXPECT_TRUE(mixed.modeAfterUnpack & ModeCorrection);
  EXPECT_FALSE(mixed.modeAfterUnpack & ModeLossless);
}

TEST(StreamCodecCorrection, CorrectionCutShortCorrectsTheBlocksItHolds)
{
  const SCorrectionFixture fixture = MakeFixture(EMaterial::Music, 24, 2, 2000, 500, 3);
  ASSERT_TRUE(fixture.encoded.ok);
  const std::vector<uint8_t>& correction = fixture.encoded.correction.bytes;
  const std::vector<size_t>& sizes = fixture.encoded.correction.blockSizes;
  ASSERT_EQ(sizes.size(), 4u);
  size_t blockEnd = 0;
  for (size_t whole = 0; whole < sizes.size(); ++whole)
  {
    for (const size_t cut : {blockEnd + 5, blockEnd + sizes[whole] / 2, blockEnd + sizes[whole] - 1})
    {
      SCOPED_TRACE(::testing::Message() << "cut at " << cut << " of " << correction.size());
      const std::vector<uint8_t> shortened(correction.begin(), correction.begin() + long(cut));
      const SDecoded decoded = Decode(fixture.encoded.main.bytes, fixture.frames, &shortened);
      if (whole == 0 && cut < 12)
      {
        // Not even the first block's header: nothing is a correction stream.
        EXPECT_FALSE(decoded.opened);
        EXPECT_EQ(decoded.error, "not compatible with this version of correction file!");
        continue;
      }
      ASSERT_TRUE(decoded.opened) << decoded.error;
      EXPECT_EQ(CheckBlocksExactOrHybrid(decoded, fixture.input, fixture.hybrid, fixture.blocks, 2), whole);
    }
    blockEnd += sizes[whole];
  }
}

TEST(StreamCodecCorrection, EveryBitFlipOfTheCorrectionIsRefusedOrCounted)
{
  const SCorrectionFixture fixture = MakeFixture(EMaterial::Music, 16, 2, 1000, 250, 4);
  ASSERT_TRUE(fixture.encoded.ok);
  const std::vector<uint8_t>& correction = fixture.encoded.correction.bytes;
  size_t refused = 0;
  for (size_t at = 0; at < correction.size(); ++at)
    for (int bit = 0; bit < 8; bit += 3)
    {
      std::vector<uint8_t> damaged = correction;
      damaged[at] ^= uint8_t(1 << bit);
      const SDecoded decoded = Decode(fixture.encoded.main.bytes, fixture.frames, &damaged);
      if (!decoded.opened)
      {
        EXPECT_EQ(decoded.error, "not compatible with this version of correction file!");
        ++refused;
        continue;
      }
      SCOPED_TRACE(::testing::Message() << "byte " << at << " bit " << bit);
      const size_t exact = CheckBlocksExactOrHybrid(decoded, fixture.input, fixture.hybrid, fixture.blocks, 2);
      EXPECT_GE(exact, fixture.blocks.size() - 1) << "one damaged block costs one block";
    }
  EXPECT_LT(refused, correction.size());
}

TEST(StreamCodecCorrection, CorrectionStreamAloneOrGarbageIsRefused)
{
  const SCorrectionFixture fixture = MakeFixture(EMaterial::Music, 16, 2, 1000, 500, 5);
  ASSERT_TRUE(fixture.encoded.ok);
  const SDecoded alone = Decode(fixture.encoded.correction.bytes, fixture.frames);
  EXPECT_FALSE(alone.opened);
  EXPECT_EQ(alone.error, "can't unpack correction files alone!");

  const std::vector<uint8_t> garbage(3000, 0x77);
  const SDecoded withGarbage = Decode(fixture.encoded.main.bytes, fixture.frames, &garbage);
  EXPECT_FALSE(withGarbage.opened);
  EXPECT_EQ(withGarbage.error, "not compatible with this version of correction file!");

  // The hybrid frame given as its own correction corrects nothing: its blocks
  // hold what no correction block may.
  const SDecoded itself = Decode(fixture.encoded.main.bytes, fixture.frames, &fixture.encoded.main.bytes);
  ASSERT_TRUE(itself.opened);
  EXPECT_EQ(itself.samples, fixture.hybrid.samples);
  EXPECT_EQ(itself.crcErrors, 2u);
  EXPECT_FALSE(itself.modeAfterUnpack & ModeLossless);

  // An empty correction stream is none at all.
  const std::vector<uint8_t> empty;
  const SDecoded withEmpty = Decode(fixture.encoded.main.bytes, fixture.frames, &empty);
  ASSERT_TRUE(withEmpty.opened);
  EXPECT_EQ(withEmpty.samples, fixture.hybrid.samples);
  EXPECT_EQ(withEmpty.crcErrors, 0u);
  EXPECT_FALSE(withEmpty.mode & ModeCorrection);
}

// The blocks of a frame with only the sub-blocks of the given ids kept.
std::vector<uint8_t> KeepingOnly(const SEncoded& encoded, std::initializer_list<uint8_t> ids)
{
  std::vector<std::vector<uint8_t>> blocks;
  for (const std::vector<uint8_t>& block : SplitFrame(encoded))
  {
    std::vector<SSubBlock> kept;
    for (SSubBlock& sub : SplitBlock(block.data(), block.size()))
      if (std::find(ids.begin(), ids.end(), sub.id) != ids.end())
        kept.push_back(std::move(sub));
    blocks.push_back(JoinBlock(LoadStreamHeader(block.data()), kept));
  }
  return Concatenate(blocks);
}

// Correction blocks of the bare form, the shaping state and the correction
// and extension bitstreams only (no CRC of the output they restore, none of
// their own bytes, none naming their main block), are matched by header
// and restore the input exactly, beside main blocks with their CRCs or
// without them.
TEST(StreamCodecCorrection, BareCorrectionBlocksRestoreTheInput)
{
  const struct
  {
    const char* what;
    EMaterial material;
    int bits, channels;
    EVariant variant;
  } cases[] = {
      {"16-bit stereo, shaped", EMaterial::Music, 16, 2, EVariant::SendSide},
      {"16-bit stereo, unshaped", EMaterial::Music, 16, 2, EVariant::Unshaped},
      {"24-bit, two streams", EMaterial::Music, 24, 3, EVariant::SendSide},
      {"32-bit mono noise", EMaterial::Noise, 32, 1, EVariant::SendSide},
      {"float stereo, with extension", EMaterial::Specials, 0, 2, EVariant::SendSide},
  };
  const uint32_t frames = 1500;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<int32_t> input = MakeSamples(c.material, c.bits, c.channels, frames, 11);
    const SEncodedPair encoded = EncodeWithCorrection(ConfigFor(c.variant, c.bits, c.channels, 500, 3.0f), input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const std::vector<uint8_t> bare =
        KeepingOnly(encoded.correction, {IdShapingWeights, IdCorrectionBitstream, IdExtensionBitstream});
    ASSERT_LT(bare.size(), encoded.correction.bytes.size());
    const std::vector<uint8_t> bareMain =
        KeepingOnly(encoded.main, {IdDecorrelation, IdEntropy, IdFloatInfo, IdInt32Info, IdChannelInfo,
                                   IdConfigBlock, IdTotalSamples, IdMainBitstream, IdExtensionBitstream});
    for (const std::vector<uint8_t>* main : {&encoded.main.bytes, &bareMain})
    {
      const SDecoded decoded = Decode(*main, frames, &bare);
      ASSERT_TRUE(decoded.opened) << decoded.error;
      EXPECT_EQ(decoded.crcErrors, 0u);
      EXPECT_EQ(decoded.samples, input);
      EXPECT_TRUE(decoded.modeAfterUnpack & ModeLossless);
    }
  }
}

// A frame of two streams (channels 1-2 and 3): a correction block that
// belongs to an earlier stream of the frame than the block being read is
// passed over; one of a later stream is left for that stream, and the block
// goes uncorrected.
TEST(StreamCodecCorrection, CorrectionBlocksFindTheirStreamsOfTheFrame)
{
  const SCorrectionFixture fixture = MakeFixture(EMaterial::Music, 16, 3, 500, 500, 6);
  ASSERT_TRUE(fixture.encoded.ok);
  const std::vector<std::vector<uint8_t>> corrections = SplitFrame(fixture.encoded.correction);
  ASSERT_EQ(corrections.size(), 2u);
  const auto channelIs = [&](const SDecoded& decoded, int channel, const std::vector<int32_t>& expected) {
    for (uint32_t f = 0; f < fixture.frames; ++f)
      if (decoded.samples[f * 3 + uint32_t(channel)] != expected[f * 3 + uint32_t(channel)])
        return false;
    return true;
  };
  // The first stream's correction block twice: the second stream passes over
  // the copy.
  const std::vector<uint8_t> repeated = Concatenate({corrections[0], corrections[0], corrections[1]});
  const SDecoded both = Decode(fixture.encoded.main.bytes, fixture.frames, &repeated);
  ASSERT_TRUE(both.opened) << both.error;
  EXPECT_EQ(both.crcErrors, 0u);
  EXPECT_EQ(both.samples, fixture.input);
  EXPECT_TRUE(both.modeAfterUnpack & ModeLossless);
  // The first stream's correction block lost: the first stream plays its
  // hybrid decode, counted, and the second is still exact.
  const SDecoded second = Decode(fixture.encoded.main.bytes, fixture.frames, &corrections[1]);
  ASSERT_TRUE(second.opened) << second.error;
  EXPECT_EQ(second.crcErrors, 1u);
  EXPECT_FALSE(second.modeAfterUnpack & ModeLossless);
  EXPECT_TRUE(channelIs(second, 0, fixture.hybrid.samples) && channelIs(second, 1, fixture.hybrid.samples));
  EXPECT_TRUE(channelIs(second, 2, fixture.input));
}

// Dynamic noise shaping with a correction stream goes as a line per block;
// where the shaping the signal asks for does not follow a line, the block is
// cut short (with automatic block lengths), and the whole still decodes
// exactly. Without a correction stream the blocks keep their length.
TEST(StreamCodecCorrection, DynamicShapingShortensBlocksWhoseShapingNoLineFits)
{
  // A rate with no small divisor gives long blocks, so the line's allowed
  // deviation is small; smooth tones and noise alternate within a block.
  const int rate = 44111;
  const uint32_t frames = 30000;
  std::vector<int32_t> input(2 * size_t(frames));
  std::mt19937 random(8);
  std::uniform_int_distribution<int32_t> noise(-12000, 12000);
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < 2; ++c)
      input[2 * f + uint32_t(c)] = ((f / 1500) & 1) ? noise(random)
                                                    : int32_t(std::lround(20000 * std::sin(0.01 * f * (c + 1))));
  StreamCodecConfig config = IntegerConfig(2, rate, 16, 2, 0);
  config.configFlags = ConfigHybridFlag;  // no extra mode, no block bytes: room watching stays off
  config.xmode = 0;
  config.bitrate = 3.0f;
  const SEncodedPair encoded = EncodeWithCorrection(config, input);
  ASSERT_TRUE(encoded.ok) << encoded.error;
  uint32_t longest = 0, shortest = ~0u, total = 0;
  bool lineWithDelta = false;
  for (const std::vector<uint8_t>& block : SplitFrame(encoded.main))
  {
    const uint32_t samples = LoadStreamHeader(block.data()).blockSamples;
    longest = std::max(longest, samples);
    shortest = std::min(shortest, samples);
    total += samples;
  }
  for (const std::vector<uint8_t>& block : SplitFrame(encoded.correction))
    for (const SSubBlock& sub : SplitBlock(block.data(), block.size()))
      lineWithDelta = lineWithDelta || (sub.id == IdShapingWeights && sub.data.size() == 12);
  EXPECT_EQ(total, frames);
  EXPECT_LT(shortest * 2, longest) << "some block was cut short";
  EXPECT_TRUE(lineWithDelta) << "the correction blocks carry the line's deltas";
  const SDecoded decoded = Decode(encoded.main.bytes, frames, &encoded.correction.bytes);
  EXPECT_EQ(decoded.crcErrors, 0u);
  EXPECT_EQ(decoded.samples, input);
  EXPECT_EQ(Decode(encoded.main.bytes, frames).crcErrors, 0u);

  const SEncoded hybridOnly = Encode(config, input);
  ASSERT_TRUE(hybridOnly.ok);
  std::vector<uint32_t> lengths;
  for (const std::vector<uint8_t>& block : SplitFrame(hybridOnly))
    lengths.push_back(LoadStreamHeader(block.data()).blockSamples);
  lengths.pop_back();  // the flush's last block holds what is left
  EXPECT_EQ(std::count(lengths.begin(), lengths.end(), lengths.front()), long(lengths.size()));
}

} // namespace
