// Files written by sox and sndfile-convert, read by our codec and compared
// sample for sample with the tools' own decode of the same file to raw 32-bit
// integers (or doubles for float files).
#include "WavTestSupport.h"

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio {
namespace {

using namespace Testing;

// How the fixture's samples are expected to map to floats.
enum class EExpect
{
  Unsigned8, // WAV 8-bit, and AIFF signed 8-bit in its WAV form
  Int16,     // 16-bit PCM, G.711 and ADPCM (decoded to 16 bits)
  Int24,
  Int32,
  Float,
};

struct CToolCase
{
  const char* name;
  const char* tool; // "sox" or "sndfile-convert"
  const char* options;
  const char* extension;
  int channels;
  EExpect expect;
};

const CToolCase kCases[] = {
    {"u8", "sox", "-e unsigned -b 8", "wav", 2, EExpect::Unsigned8},
    {"s16", "sox", "-e signed -b 16", "wav", 2, EExpect::Int16},
    {"s16mono", "sox", "-e signed -b 16 -c 1", "wav", 1, EExpect::Int16},
    {"s24", "sox", "-e signed -b 24", "wav", 2, EExpect::Int24},
    {"s32", "sox", "-e signed -b 32", "wav", 2, EExpect::Int32},
    {"s16x6", "sox", "-e signed -b 16 -c 6", "wav", 6, EExpect::Int16},
    {"f32", "sox", "-e floating-point -b 32", "wav", 2, EExpect::Float},
    {"f64", "sox", "-e floating-point -b 64", "wav", 2, EExpect::Float},
    {"alaw", "sox", "-e a-law", "wav", 2, EExpect::Int16},
    {"ulaw", "sox", "-e u-law", "wav", 2, EExpect::Int16},
    {"ima", "sox", "-e ima-adpcm", "wav", 2, EExpect::Int16},
    {"imamono", "sox", "-e ima-adpcm -c 1", "wav", 1, EExpect::Int16},
    {"msadpcm", "sox", "-e ms-adpcm", "wav", 2, EExpect::Int16},
    {"msadpcmmono", "sox", "-e ms-adpcm -c 1", "wav", 1, EExpect::Int16},
    {"rifx16", "sox", "-B -e signed -b 16", "wav", 2, EExpect::Int16},
    {"rifx24", "sox", "-B -e signed -b 24", "wav", 2, EExpect::Int24},
    {"rifx32", "sox", "-B -e signed -b 32", "wav", 2, EExpect::Int32},
    {"rifxf32", "sox", "-B -e floating-point -b 32", "wav", 2, EExpect::Float},
    {"w64s16", "sox", "-t w64 -e signed -b 16", "w64", 2, EExpect::Int16},
    {"w64s24", "sox", "-t w64 -e signed -b 24", "w64", 2, EExpect::Int24},
    {"w64f32", "sox", "-t w64 -e floating-point -b 32", "w64", 2, EExpect::Float},
    {"aiff8", "sox", "-t aiff -e signed -b 8", "aiff", 2, EExpect::Unsigned8},
    {"aiff16", "sox", "-t aiff -e signed -b 16", "aiff", 2, EExpect::Int16},
    {"aiff24", "sox", "-t aiff -e signed -b 24", "aiff", 2, EExpect::Int24},
    {"aiff32", "sox", "-t aiff -e signed -b 32", "aiff", 2, EExpect::Int32},
    {"aifc16", "sox", "-t aifc -e signed -b 16", "aifc", 2, EExpect::Int16},
    {"aifcf32", "sox", "-t aifc -e floating-point -b 32", "aifc", 2, EExpect::Float},
    {"aifcf64", "sox", "-t aifc -e floating-point -b 64", "aifc", 2, EExpect::Float},
    {"aifcsowt", "sndfile-convert", "-pcm16 -endian=little", "aifc", 2, EExpect::Int16},
    {"aifcalaw", "sndfile-convert", "-alaw", "aifc", 2, EExpect::Int16},
    {"aifculaw", "sndfile-convert", "-ulaw", "aifc", 2, EExpect::Int16},
    {"rf64s16", "sndfile-convert", "-pcm16", "rf64", 2, EExpect::Int16},
    {"rf64f32", "sndfile-convert", "-float32", "rf64", 2, EExpect::Float},
};

float Expected(EExpect expect, int32_t top)
{
  switch (expect)
  {
  case EExpect::Unsigned8: return float((top >> 24) + 128) * (1.0f / 127.5f) - 1.0f;
  case EExpect::Int16: return float(top >> 16) * (1.0f / 32768.0f);
  case EExpect::Int24: return float(double(top >> 8) * (1.0 / 8388608.0));
  case EExpect::Int32: return float(double(top) * (1.0 / 2147483648.0));
  case EExpect::Float: break;
  }
  return 0;
}

class CWavCodecToolTest : public testing::TestWithParam<CToolCase>
{
protected:
  static void SetUpTestSuite()
  {
    if (!HaveTool("sox") || !HaveTool("sndfile-convert"))
      return;
    s_folder = std::make_unique<Korva::Testing::CTestFolder>();
    // Noise and a tone: every bit of the samples varies, and the level stays
    // clear of clipping.
    const std::string source = s_folder->Join("source.wav");
    ASSERT_TRUE(RunTool("sox -R -n -r 44100 -c 2 -b 32 -e signed " + Quote(source) +
                        " synth 0.1 whitenoise synth 0.1 sine mix 440 gain -2"));
  }
  static void TearDownTestSuite() { s_folder.reset(); }

  static std::unique_ptr<Korva::Testing::CTestFolder> s_folder;
};

std::unique_ptr<Korva::Testing::CTestFolder> CWavCodecToolTest::s_folder;

TEST_P(CWavCodecToolTest, ReadsLikeTheToolsOwnDecode)
{
  if (s_folder == nullptr)
    GTEST_SKIP() << "sox or sndfile-convert is not installed";
  const CToolCase& c = GetParam();
  const std::string source = s_folder->Join("source.wav");
  const std::string file = s_folder->Join(std::string(c.name) + "." + c.extension);
  if (std::string(c.tool) == "sox")
    ASSERT_TRUE(RunTool("sox -R -D " + Quote(source) + " " + c.options + " " + Quote(file)));
  else
    ASSERT_TRUE(RunTool(std::string("sndfile-convert ") + c.options + " " + Quote(source) + " " + Quote(file)));

  // The reference decode: sox's for the integer forms sox writes; for float
  // files and for the forms sox cannot read back, libsndfile's (sox passes
  // float samples through its 32-bit integer form, and its Wave64 float
  // reader is off by up to a percent).
  const bool isFloat = c.expect == EExpect::Float;
  const std::string raw = file + ".raw";
  if (std::string(c.tool) == "sox" && !isFloat)
    ASSERT_TRUE(RunTool("sox -D " + Quote(file) + " -t raw -e signed -b 32 " + Quote(raw)));
  else
    ASSERT_TRUE(RunTool(std::string("sndfile-convert ") + (isFloat ? "-float64 " : "-pcm32 ") + Quote(file) + " " +
                        Quote(raw)));
  const Bytes reference = ReadFileBytes(raw);

  const CDecoded decoded = DecodeFile(file);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(uint32_t(c.channels), decoded.channels);
  EXPECT_EQ(44100u, decoded.sampleRate);
  const size_t referenceSamples = reference.size() / (isFloat ? 8 : 4);
  const uint64_t referenceFrames = referenceSamples / uint64_t(c.channels);
  // ADPCM without a frame count of its own reads the whole last block; sox
  // stops at the count in its "fact" chunk.
  EXPECT_GE(decoded.frames, referenceFrames);
  EXPECT_LT(decoded.frames, referenceFrames + 2048);
  ASSERT_GT(referenceFrames, 4000u);

  size_t mismatches = 0;
  for (size_t i = 0; i < referenceSamples; ++i)
  {
    const float actual = decoded.samples[i];
    if (isFloat)
    {
      double expected;
      std::memcpy(&expected, reference.data() + 8 * i, 8);
      mismatches += actual != float(expected);
    }
    else
    {
      int32_t top;
      std::memcpy(&top, reference.data() + 4 * i, 4);
      mismatches += actual != Expected(c.expect, top);
    }
  }
  EXPECT_EQ(0u, mismatches) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CWavCodecToolTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CToolCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Korva::Audio
