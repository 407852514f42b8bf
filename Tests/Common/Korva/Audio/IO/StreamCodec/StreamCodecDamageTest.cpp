// Damage anywhere in a frame made as the send side makes it, in every mode and
// channel layout: the frame decodes exactly as before, fails to open (the
// receiver ignores it), or plays as silence with a CRC error counted. Never
// louder, never with channels missing or moved.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

std::vector<int32_t> Music(int channels, uint32_t frames)
{
  std::vector<int32_t> out(size_t(frames) * size_t(channels));
  uint32_t state = 99;
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
    {
      state = state * 1664525u + 1013904223u;
      const float noise = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.01f;
      out[size_t(f) * size_t(channels) + size_t(c)] =
          FloatBits(0.6f * std::sin(0.05f * float(f) * float(c + 1)) + noise);
    }
  return out;
}

bool AllZero(const std::vector<int32_t>& samples)
{
  for (int32_t v : samples)
    if (v)
      return false;
  return true;
}

struct SMode
{
  const char* name;
  int channels;
  bool hybrid;
  float bitrate;  // bits per sample of the lossy modes
};

// The send side's modes: lossless and the four lossy ones; mono, stereo and
// a 6-channel layout of two stereo and two mono streams.
const SMode kModes[] = {
    {"lossless mono", 1, false, 0},    {"lossless stereo", 2, false, 0}, {"lossless 6 channels", 6, false, 0},
    {"lossy UHD stereo", 2, true, 24}, {"lossy HD stereo", 2, true, 16.67f}, {"lossy stereo", 2, true, 9.33f},
    {"lossiest stereo", 2, true, 2},   {"lossiest mono", 1, true, 2},    {"lossy 6 channels", 6, true, 9.33f},
};

// Each channel of the damaged decode is the clean one or silent (the damaged
// block's channels); any silent one counts a CRC error. A frame of another
// channel count is silent as a whole.
bool ChannelsAreCleanOrSilent(const SDecoded& broken, const SDecoded& clean)
{
  if (broken.channels != clean.channels)
    return broken.crcErrors > 0 && AllZero(broken.samples);
  const size_t channels = size_t(clean.channels), frames = clean.samples.size() / channels;
  bool changed = false;
  for (size_t c = 0; c < channels; ++c)
  {
    bool same = true, silent = true;
    for (size_t f = 0; f < frames; ++f)
    {
      same = same && broken.samples[f * channels + c] == clean.samples[f * channels + c];
      silent = silent && broken.samples[f * channels + c] == 0;
    }
    if (!same && !silent)
      return false;
    changed = changed || !same;
  }
  return !changed || broken.crcErrors > 0;
}

// What one damaged copy of a frame decodes to, checked against the clean
// decode. Returns false (with the failure added) when it breaks the rule.
bool DamageIsHarmless(const std::vector<uint8_t>& damaged, const SDecoded& clean, uint32_t frames, size_t at, int change)
{
  const SDecoded broken = Decode(damaged, frames);
  if (!broken.opened || ChannelsAreCleanOrSilent(broken, clean))
    return true;
  ADD_FAILURE() << "byte " << at << " changed by " << change << ": " << broken.channels << " channels (clean "
                << clean.channels << "), " << broken.crcErrors << " CRC errors, not silent";
  return false;
}

TEST(StreamCodecDamage, EverySingleBitFlipDecodesExactlyOrPlaysAsSilence)
{
  constexpr uint32_t kFrames = 96;
  for (const SMode& mode : kModes)
  {
    SCOPED_TRACE(mode.name);
    const SEncoded encoded =
        Encode(FloatConfig(mode.channels, 48000, int(kFrames), mode.hybrid, mode.bitrate), Music(mode.channels, kFrames));
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded clean = Decode(encoded.bytes, kFrames);
    ASSERT_TRUE(clean.opened);
    ASSERT_EQ(clean.channels, mode.channels);
    ASSERT_EQ(clean.crcErrors, 0u);
    if (!mode.hybrid)
    {
      ASSERT_EQ(clean.samples, Music(mode.channels, kFrames));
    }
    int failures = 0;
    for (size_t at = 0; at < encoded.bytes.size() && failures < 5; ++at)
      for (int bit = 0; bit < 8; ++bit)
      {
        std::vector<uint8_t> damaged = encoded.bytes;
        damaged[at] ^= uint8_t(1 << bit);
        failures += DamageIsHarmless(damaged, clean, kFrames, at, 1 << bit) ? 0 : 1;
      }
  }
}

// One damaged byte can make two changes that cancel in an arithmetic sum
// (one sample's sign and the next one's mantissa): every value of every byte
// of a small block.
TEST(StreamCodecDamage, EveryByteValueDecodesExactlyOrPlaysAsSilence)
{
  constexpr uint32_t kFrames = 50;
  for (bool hybrid : {false, true})
  {
    SCOPED_TRACE(hybrid ? "lossy" : "lossless");
    const SEncoded encoded = Encode(FloatConfig(1, 48000, int(kFrames), hybrid, 9.33f), Music(1, kFrames));
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded clean = Decode(encoded.bytes, kFrames);
    ASSERT_EQ(clean.crcErrors, 0u);
    int failures = 0;
    for (size_t at = 0; at < encoded.bytes.size() && failures < 5; ++at)
      for (int change = 1; change < 256; ++change)
      {
        std::vector<uint8_t> damaged = encoded.bytes;
        damaged[at] = uint8_t(damaged[at] ^ change);
        failures += DamageIsHarmless(damaged, clean, kFrames, at, change) ? 0 : 1;
      }
  }
}

// A 6-channel frame whose first block is gone: its layout went with it, so the
// rest must not play as fewer channels.
TEST(StreamCodecDamage, FrameWithoutItsInitialBlockPlaysAsSilence)
{
  constexpr uint32_t kFrames = 200;
  const SEncoded encoded = Encode(FloatConfig(6, 48000, int(kFrames)), Music(6, kFrames));
  ASSERT_TRUE(encoded.ok);
  const std::vector<std::vector<uint8_t>> blocks = SplitFrame(encoded);
  ASSERT_EQ(blocks.size(), 4u);
  const SDecoded decoded = Decode(Concatenate({blocks[1], blocks[2], blocks[3]}), kFrames);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.crcErrors, 1u);
  EXPECT_TRUE(AllZero(decoded.samples));
  // And a later block missing leaves channels unfilled: silence too.
  const SDecoded gap = Decode(Concatenate({blocks[0], blocks[1], blocks[3]}), kFrames);
  ASSERT_TRUE(gap.opened);
  EXPECT_EQ(gap.channels, 6);
  EXPECT_GE(gap.crcErrors, 1u);
  EXPECT_TRUE(AllZero(gap.samples));
}

// Readers that know nothing of the CRC-32 pass over it: without it a block
// decodes to the same samples.
TEST(StreamCodecDamage, BlocksDecodeTheSameWithoutTheirCrc32)
{
  for (const SMode& mode : kModes)
  {
    SCOPED_TRACE(mode.name);
    const SEncoded encoded =
        Encode(FloatConfig(mode.channels, 48000, 300, mode.hybrid, mode.bitrate), Music(mode.channels, 300));
    ASSERT_TRUE(encoded.ok);
    std::vector<std::vector<uint8_t>> blocks = SplitFrame(encoded);
    for (std::vector<uint8_t>& block : blocks)
    {
      const size_t before = block.size();
      block = WithoutBlockCrc32(block);
      EXPECT_EQ(block.size(), before - 6);
    }
    const SDecoded plain = Decode(Concatenate(blocks), 300);
    const SDecoded sealed = Decode(encoded.bytes, 300);
    EXPECT_EQ(plain.crcErrors, 0u);
    EXPECT_EQ(plain.samples, sealed.samples);
  }
}

} // namespace
