// The extra-mode levels above the trials of the preset tables: each level's
// deeper search, and the levels that do not exist refused.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

TEST(StreamCodecExtraLevels, LevelsTakeTheirTablesFlagsAndTheLevelsPastItAreRefused)
{
  struct SCase
  {
    int xmode;
    int modeFlags;
    int expected;  // -1: refused
  };
  const int high = ConfigHighFlag, veryHigh = ConfigVeryHighFlag;
  const SCase cases[] = {
      {1, 0, 0},           {2, 0, 0},           {3, 0, 0x5B},        {4, 0, 0x7B},     {5, 0, 0xBB},
      {6, 0, 0xFB},        {7, 0, -1},          {-1, 0, -1},         {3, high, 0},     {4, high, 0x5B},
      {5, high, 0x7B},     {6, high, 0xBB},     {7, high, 0xFB},     {8, high, -1},    {7, veryHigh, 0xFB},
      {8, veryHigh, -1},   {4, ConfigFastFlag, 0x7B}, {INT32_MAX, 0, -1}, {INT32_MAX, high, -1},
      {INT32_MIN, 0, -1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "level " << c.xmode << ", flags " << std::hex << c.modeFlags);
    StreamCodecConfig config = IntegerConfig(2, 48000, 16, 2);
    config.configFlags = ConfigExtraMode | c.modeFlags;
    config.xmode = c.xmode;
    StreamCodecContext* context = OpenStreamEncoder(CollectBlock, nullptr, nullptr);
    const int configured = SetStreamConfiguration(context, &config, -1, nullptr);
    if (c.expected < 0)
    {
      EXPECT_EQ(configured, 0);
      EXPECT_STREQ(context->errorText, "invalid extra mode level!");
    }
    else
    {
      EXPECT_EQ(configured, 1);
      EXPECT_EQ(context->extraFlags, uint32_t(c.expected));
    }
    CloseStreamCodec(context);
  }
  // Without extra mode the level is not looked at.
  StreamCodecConfig plain = IntegerConfig(2, 48000, 16, 2);
  plain.configFlags = 0;
  plain.xmode = 99;
  StreamCodecContext* context = OpenStreamEncoder(CollectBlock, nullptr, nullptr);
  EXPECT_EQ(SetStreamConfiguration(context, &plain, -1, nullptr), 1);
  EXPECT_EQ(context->extraFlags, 0u);
  CloseStreamCodec(context);
}

// Music-like material: a few partials with slow vibrato and a little noise.
std::vector<int32_t> Music(int channels, uint32_t frames, bool floats)
{
  std::vector<int32_t> out(size_t(frames) * size_t(channels));
  std::mt19937 random(21);
  std::normal_distribution<double> noise(0.0, 0.002);
  for (uint32_t f = 0; f < frames; ++f)
  {
    const double t = double(f) / 48000.0;
    const double common = 0.3 * std::sin(2 * M_PI * 220 * t + 2 * std::sin(t)) +
                          0.15 * std::sin(2 * M_PI * 331 * t) * std::sin(0.7 * t);
    for (int c = 0; c < channels; ++c)
    {
      const double v = common * (c ? 0.8 : 1.0) + 0.1 * std::sin(2 * M_PI * (440 + 3 * c) * t) + noise(random);
      out[size_t(f) * size_t(channels) + size_t(c)] =
          floats ? FloatBits(float(v)) : int32_t(std::lround(v * 32767.0));
    }
  }
  return out;
}

bool HasExplicitTerms(const SEncoded& encoded)
{
  for (const std::vector<uint8_t>& block : SplitFrame(encoded))
    for (const SSubBlock& sub : SplitBlock(block.data(), block.size()))
      if (sub.id == IdDecorrelation && !sub.data.empty() && (sub.data[0] & 0x80))
        return true;
  return false;
}

// Each deeper level codes the music no larger than the last level without
// the deeper search (the deepest level smaller), decodes bit for bit, and
// lists terms it found where no preset entry has them.
TEST(StreamCodecExtraLevels, DeeperLevelsCodeMusicNoLargerAndDecodeExactly)
{
  struct SCase
  {
    const char* name;
    int channels;
    bool floats;
    int modeFlag;
    int firstLevel, lastLevel;  // the level without deeper search, the deepest
    bool sizes;  // the fast mode's two passes leave the deeper search little to find: its sizes are not held
  };
  const SCase cases[] = {
      {"high stereo floats", 2, true, ConfigHighFlag, 3, 7, true},
      {"high mono integers", 1, false, ConfigHighFlag, 3, 7, true},
      {"default stereo integers", 2, false, 0, 2, 6, true},
      {"fast stereo floats", 2, true, ConfigFastFlag, 2, 6, false},
  };
  const uint32_t frames = 6 * 640;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> input = Music(c.channels, frames, c.floats);
    StreamCodecConfig config = c.floats ? FloatConfig(c.channels, 48000, 640) : IntegerConfig(c.channels, 48000, 16, 2, 640);
    config.configFlags = ConfigExtraMode | c.modeFlag;
    size_t baseline = 0;
    for (int level = c.firstLevel; level <= c.lastLevel; ++level)
    {
      SCOPED_TRACE(::testing::Message() << "level " << level);
      config.xmode = level;
      const SEncoded encoded = Encode(config, input);
      ASSERT_TRUE(encoded.ok) << encoded.error;
      const SDecoded decoded = Decode(encoded.bytes, frames);
      EXPECT_EQ(decoded.crcErrors, 0u);
      EXPECT_EQ(decoded.samples, input);
      EXPECT_EQ((decoded.mode >> 12) & 7, level);
      if (level == c.firstLevel)
      {
        baseline = encoded.bytes.size();
        EXPECT_FALSE(HasExplicitTerms(encoded));
        continue;
      }
      if (c.sizes)
        EXPECT_LE(encoded.bytes.size(), baseline);
      if (level == c.lastLevel)
      {
        if (c.sizes)
          EXPECT_LT(encoded.bytes.size(), baseline);
        EXPECT_TRUE(HasExplicitTerms(encoded));
      }
    }
  }
}

// Hybrid blocks take the deeper search's passes too, and decode to what
// their encoder rebuilt.
TEST(StreamCodecExtraLevels, HybridBlocksDecodeAtEveryDeeperLevel)
{
  const uint32_t frames = 4 * 640;
  const std::vector<int32_t> input = Music(2, frames, true);
  for (int level = 4; level <= 7; ++level)
  {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    StreamCodecConfig config = FloatConfig(2, 48000, 640, true, 4.0f);
    config.xmode = level;
    const SEncoded encoded = Encode(config, input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded decoded = Decode(encoded.bytes, frames);
    EXPECT_EQ(decoded.crcErrors, 0u);
    EXPECT_EQ(decoded.frames, frames);
  }
}

} // namespace
