// The encoder's bytes for fixed material, pinned: speed work on the passes,
// the search and the coder must leave the bit stream exactly as it was (a
// receiver of an older build decodes it, and so do the saved test files).
// The hashes are FNV-1a 64 of the encoded frame, taken before that work,
// with the blocks' CRC-32 sub-blocks (added later, and passed over by older
// receivers) left out: what those receivers decode is what is pinned. Each
// pass kernel the processor runs gives them.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

uint64_t Fnv1a64(const std::vector<uint8_t>& bytes)
{
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const uint8_t byte : bytes)
    hash = (hash ^ byte) * 0x100000001b3ull;
  return hash;
}

// Half a second of music-like float material with a little noise from a
// fixed generator (the same on every platform).
std::vector<int32_t> Material(int channels)
{
  constexpr int kRate = 48000;
  std::vector<int32_t> out(size_t(kRate / 2) * size_t(channels));
  uint32_t state = 12345;
  for (int f = 0; f < kRate / 2; ++f)
  {
    const double t = double(f) / kRate;
    const double common = 0.3 * std::sin(2 * M_PI * 220 * t + 2 * std::sin(t)) +
                          0.15 * std::sin(2 * M_PI * 331 * t) * std::sin(0.7 * t);
    for (int c = 0; c < channels; ++c)
    {
      state = state * 1664525u + 1013904223u;
      const double noise = (double(state >> 8) / double(1u << 24) - 0.5) * 0.004;
      const float v = float(common * (c ? 0.8 : 1.0) + 0.1 * std::sin(2 * M_PI * (440 + 3 * c) * t) + noise);
      std::memcpy(&out[size_t(f) * size_t(channels) + size_t(c)], &v, 4);
    }
  }
  return out;
}

TEST(StreamCodecPinnedOutput, EncodedBytesStayAsTheyWere)
{
  struct SCase
  {
    const char* name;
    StreamCodecConfig config;
    uint64_t hash;
  };
  StreamCodecConfig joint = FloatConfig(2, 48000, 640);
  joint.configFlags |= ConfigJointOverride;
  StreamCodecConfig defaultMode = FloatConfig(2, 48000, 640);
  defaultMode.configFlags = 0;
  defaultMode.xmode = 0;
  StreamCodecConfig extraTwo = FloatConfig(2, 48000, 640);
  extraTwo.xmode = 2;
  const SCase cases[] = {
      {"very high x1 stereo", FloatConfig(2, 48000, 640), 0x7858d7a0d9ce5bc2ull},
      {"very high x1 mono", FloatConfig(1, 48000, 640), 0x555f64ab722ca02eull},
      {"very high x1 stereo, short blocks", FloatConfig(2, 48000, 128), 0x67475ce549826998ull},
      {"very high x1 joint", joint, 0x041b6671513e99adull},
      {"very high x2 stereo", extraTwo, 0x2cc282c934ea5419ull},
      {"default stereo", defaultMode, 0xd48869e418406412ull},
      {"lossy stereo", FloatConfig(2, 48000, 640, true, 3.0f), 0x3a65c935f9ca61e5ull},
  };
  for (const EStreamKernel kernel : AvailableStreamKernels())
    for (const SCase& c : cases)
    {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << StreamKernelName(kernel));
      const SEncoded encoded = Encode(c.config, Material(c.config.channelCount), kernel);
      if (!encoded.ok)
      {
        ADD_FAILURE() << encoded.error;
        continue;
      }
      std::vector<std::vector<uint8_t>> blocks = SplitFrame(encoded);
      for (std::vector<uint8_t>& block : blocks)
      {
        EXPECT_TRUE(ValidateStreamBlock(block.data(), block.size(), false));
        block = WithoutBlockCrc32(block);
      }
      EXPECT_EQ(Fnv1a64(Concatenate(blocks)), c.hash);
    }
}

} // namespace
