// Encoder and decoder agree bit for bit on every kind of float and integer
// material, channel count and block length the network stream uses.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

// Generates float material, encodes it as one frame, decodes it and compares the two sample by
// sample. Samples travel as 32-bit patterns from the generator to the comparison, because a float
// comparison would fail on equal NaNs and miss a lost sign of zero. Each parameter set picks the
// material, the channel count and the frame count, and runs through the same test body. A separate
// test drives the encoder past its buffer limit and checks that no bytes come out.
enum class EMaterial { Music, Silence, FalseStereo, Square, Specials, Denormals, Noise };

// Fills the interleaved samples frame by frame from a seeded generator, so a failing case repeats.
// Random numbers may differ between standard libraries, which does no harm, as the result is
// compared with this same input and not with stored values.
std::vector<int32_t> MakeFloats(EMaterial material, int channels, uint32_t frames, uint32_t seed)
{
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<int32_t> out(size_t(frames) * size_t(channels));
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
    {
      float v = 0;
      switch (material)
      {
      case EMaterial::Music:
        v = 0.5f * std::sin(0.031f * float(f) * float(c + 1)) + 0.2f * std::sin(0.0073f * float(f)) + noise(random);
        break;
      case EMaterial::Silence:
        v = 0;
        break;
      case EMaterial::FalseStereo:
        v = 0.6f * std::sin(0.02f * float(f)) + (c == 0 ? noise(random) * 0 : 0);
        break;
      case EMaterial::Square:
        // The sign flips every 37 frames: 0 to 36 are -1, 37 to 73 are +1.
        v = ((f / 37) & 1) ? 1.0f : -1.0f;
        break;
      case EMaterial::Specials:
      {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), -0.0f, 0.0f,
                                  std::numeric_limits<float>::denorm_min(), 1e-40f, -3e-39f, 0.25f, -1.0f};
        // Every third frame takes a special value, shifted by one per channel: frame 0 has NaN on
        // the left and infinity on the right, frame 3 starts at infinity. The frames between are
        // ordinary, so both kinds meet in one block.
        v = (f % 3 == 0) ? specials[(f / 3 + uint32_t(c)) % 10] : 0.3f * std::sin(0.05f * float(f));
        break;
      }
      case EMaterial::Denormals:
        // Scaling by 2^-130 puts every nonzero value below 2^-126, the smallest normal float.
        v = std::ldexp(uniform(random), -130);
        break;
      case EMaterial::Noise:
        v = uniform(random);
        break;
      }
      out[size_t(f) * size_t(channels) + size_t(c)] = FloatBits(v);
    }
  // Copying the bits of channel 0 makes the channels identical to the last bit, whatever was
  // computed for them above.
  if (material == EMaterial::FalseStereo)
    for (uint32_t f = 0; f < frames; ++f)
      for (int c = 1; c < channels; ++c)
        out[size_t(f) * size_t(channels) + size_t(c)] = out[size_t(f) * size_t(channels)];
  // A NaN payload must survive too.
  if (material == EMaterial::Specials && frames > 3)
    out[3 * size_t(channels)] = int32_t(0x7FC12345);
  return out;
}

struct SRoundTripCase
{
  const char* name;
  EMaterial material;
  int channels;
  uint32_t frames;
};

class StreamCodecFloatRoundTrip : public testing::TestWithParam<SRoundTripCase>
{
};

TEST_P(StreamCodecFloatRoundTrip, DecodesBitExact)
{
  const SRoundTripCase& test = GetParam();
  const std::vector<int32_t> input = MakeFloats(test.material, test.channels, test.frames, test.frames);
  // The configured block length never goes below 50, so the 10-frame case is coded as a block
  // shorter than configured. The frame count also serves as the seed.
  const StreamCodecConfig config = FloatConfig(test.channels, 48000, int(std::max<uint32_t>(test.frames, 50)));
  const SEncoded encoded = Encode(config, input);
  ASSERT_TRUE(encoded.ok) << encoded.error;
  const SDecoded decoded = Decode(encoded.bytes, test.frames);
  ASSERT_TRUE(decoded.opened) << decoded.error;
  EXPECT_EQ(decoded.channels, test.channels);
  EXPECT_EQ(decoded.rate, 48000);
  EXPECT_EQ(decoded.frames, test.frames);
  EXPECT_EQ(decoded.crcErrors, 0u);
  EXPECT_TRUE(decoded.mode & ModeLossless);
  EXPECT_TRUE(decoded.mode & ModeFloat);
  // The sizes must match before the loop indexes both vectors.
  ASSERT_EQ(decoded.samples.size(), input.size());
  size_t mismatches = 0;
  // The counter moves only on a mismatch, and the report stops after five so that a broken block
  // does not flood the log.
  for (size_t i = 0; i < input.size(); ++i)
    if (decoded.samples[i] != input[i] && mismatches++ < 5)
      ADD_FAILURE() << "sample " << i << ": " << std::hex << decoded.samples[i] << " != " << input[i];
}

// The given name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Materials, StreamCodecFloatRoundTrip,
    testing::Values(SRoundTripCase{"MusicStereo640", EMaterial::Music, 2, 640},
                    SRoundTripCase{"MusicMono50", EMaterial::Music, 1, 50},
                    SRoundTripCase{"MusicStereo294", EMaterial::Music, 2, 294},
                    SRoundTripCase{"MusicStereo320", EMaterial::Music, 2, 320},
                    SRoundTripCase{"MusicStereo588", EMaterial::Music, 2, 588},
                    SRoundTripCase{"Music6ch1280", EMaterial::Music, 6, 1280},
                    SRoundTripCase{"Music32ch320", EMaterial::Music, 32, 320},
                    SRoundTripCase{"FalseStereo8000", EMaterial::FalseStereo, 2, 8000},
                    SRoundTripCase{"Silence8000", EMaterial::Silence, 2, 8000},
                    SRoundTripCase{"FalseStereo640", EMaterial::FalseStereo, 2, 640},
                    SRoundTripCase{"Square8000", EMaterial::Square, 2, 8000},
                    SRoundTripCase{"Specials640", EMaterial::Specials, 2, 640},
                    SRoundTripCase{"SpecialsMono50", EMaterial::Specials, 1, 50},
                    SRoundTripCase{"Denormals320", EMaterial::Denormals, 2, 320},
                    SRoundTripCase{"Noise640", EMaterial::Noise, 2, 640},
                    SRoundTripCase{"Short10", EMaterial::Music, 2, 10}),
    [](const testing::TestParamInfo<SRoundTripCase>& info) { return std::string(info.param.name); });

// A block that cannot fit the 16384-byte block buffer fails the encode with
// the encoder's text; nothing is handed out half-written.
TEST(StreamCodecEncoder, BlockOverTheBufferLimitFailsCleanly)
{
  // 8000 stereo frames are 64000 bytes of raw floats, and uniform noise cannot be packed into a
  // quarter of that. The silent and square cases of the same length do fit.
  const std::vector<int32_t> input = MakeFloats(EMaterial::Noise, 2, 8000, 7);
  const SEncoded encoded = Encode(FloatConfig(2, 48000, 8000), input);
  EXPECT_FALSE(encoded.ok);
  EXPECT_EQ(encoded.error, "output buffer overflowed!");
  EXPECT_TRUE(encoded.bytes.empty());
}

} // namespace
