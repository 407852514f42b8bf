// Files made by the flac tool, decoded by our reader and compared sample for
// sample with what `flac -d` makes of them.
#include "FlacTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Korva::Testing {
namespace {

// One row of the parameterised test. The name becomes part of the gtest case name, so it must be
// unique and hold only letters, digits and underscores; the options go to the flac tool as they
// stand.
struct SToolCase
{
  const char* name;
  SPcmLayout pcm;
  const char* options;
};

// Scales by the depth alone, so a 16-bit -32768 becomes -1.0 and 16384 becomes 0.5. The
// interleaved order is kept, which lets the result be compared index by index with the reader's
// output.
std::vector<float> ToFloats(const std::vector<int32_t>& samples, uint32_t bitsPerSample)
{
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    floats[i] = ExpectedFloat(samples[i], bitsPerSample);
  return floats;
}

SPcmLayout Pcm(uint32_t channels, uint32_t bits, uint32_t rate = 44100, uint32_t frames = 10000, uint32_t wasted = 0)
{
  SPcmLayout layout;
  layout.channels = channels;
  layout.bitsPerSample = bits;
  layout.sampleRate = rate;
  layout.frames = frames;
  layout.wastedBits = wasted;
  // Only channels and depth enter the seed: Pcm(2, 16) gives 2016 and Pcm(4, 24) gives 4024. The
  // rows level0 to level8 therefore have equal layouts and differ in nothing but the options.
  layout.seed = channels * 1000 + bits;
  return layout;
}

// Frame counts and block sizes are paired to cover short last blocks as well as exact fits: 1000
// frames in blocks of 16 leave 8, 140000 in blocks of 65535 leave 8930, and 10000 in blocks of 200
// leave none. A row needs --lax once its settings go outside FLAC's streamable subset, as
// 32768-frame blocks or predictors of order 32 do.
const SToolCase kToolCases[] = {
  {"level0", Pcm(2, 16), "-0"},
  {"level1", Pcm(2, 16), "-1"},
  {"level2", Pcm(2, 16), "-2"},
  {"level3", Pcm(2, 16), "-3"},
  {"level4", Pcm(2, 16), "-4"},
  {"level5", Pcm(2, 16), "-5"},
  {"level6", Pcm(2, 16), "-6"},
  {"level7", Pcm(2, 16), "-7"},
  {"level8", Pcm(2, 16), "-8"},
  {"exhaustive", Pcm(2, 16, 44100, 6000), "-8 -e -p --lax -l 32"},
  {"block16", Pcm(1, 16, 44100, 1000), "-5 -b 16"},
  {"block192", Pcm(2, 16), "-5 -b 192"},
  {"block200", Pcm(2, 16), "-5 -b 200"},
  {"block1000", Pcm(2, 16), "-5 -b 1000"},
  {"block4608", Pcm(2, 16), "-5 -b 4608"},
  {"block32768", Pcm(2, 16, 44100, 70000), "-5 --lax -b 32768"},
  {"block65535", Pcm(2, 16, 44100, 140000), "-5 --lax -b 65535"},
  {"bits8", Pcm(2, 8), "-8"},
  {"bits24", Pcm(2, 24), "-8"},
  {"bits24level0", Pcm(2, 24), "-0"},
  {"bits32", Pcm(2, 32), "-8"},
  {"bits32level3", Pcm(2, 32), "-3"},
  {"bits32mono", Pcm(1, 32), "-5"},
  {"wastedBits", Pcm(2, 16, 44100, 10000, 3), "-8"},
  {"mono", Pcm(1, 16), "-8"},
  {"channels3", Pcm(3, 16), "-5"},
  {"channels4", Pcm(4, 24), "-5"},
  {"channels5", Pcm(5, 16), "-5"},
  {"channels6", Pcm(6, 16), "-8"},
  {"channels7", Pcm(7, 16), "-5"},
  {"channels8", Pcm(8, 24), "-5"},
  {"channels6Wasted", Pcm(6, 24, 44100, 10001, 2), "-5"},
  {"monoWasted", Pcm(1, 24, 44100, 10003, 4), "-5"},
  {"bits24exhaustive", Pcm(2, 24, 44100, 6000), "-8 -e -p --lax -l 32"},
  {"rate8000", Pcm(1, 16, 8000), "-5"},
  {"rate11025", Pcm(2, 16, 11025), "-5"},
  {"rate96000", Pcm(2, 24, 96000), "-5"},
  {"rate192000", Pcm(2, 24, 192000), "-5"},
  {"rate100000", Pcm(2, 16, 100000), "-5 --lax"},
  {"rate7", Pcm(1, 16, 7, 500), "-5 --lax"},
  {"ogg", Pcm(2, 16), "-5 --ogg"},
  {"ogg24", Pcm(2, 24, 48000, 20000), "-8 --ogg"},
  {"oggMono8", Pcm(1, 8), "-3 --ogg"},
  {"tags", Pcm(2, 16), "-5 -T TITLE=Fixture -T ARTIST=Korva -T COMMENT=abcdefghijklmnopqrstuvwxyz"},
  {"padding", Pcm(2, 16), "-5 -P 20000"},
  {"seekTable", Pcm(2, 16, 44100, 40000), "-5 -S 100x"},
  {"noPadding", Pcm(2, 16), "-5 --no-padding"},
  {"oggTags", Pcm(2, 16), "-5 --ogg -T TITLE=Fixture -P 5000"},
};

class FlacToolFixture : public ::testing::TestWithParam<SToolCase>
{
};

TEST_P(FlacToolFixture, DecodesSampleForSampleAsTheFlacTool)
{
  const SToolCase& test = GetParam();
  CTestFolder folder;
  const std::vector<int32_t> pcm = MakePcm(test.pcm);
  const SFixture fixture = EncodeWithFlacTool(folder.GetPath(), test.pcm, pcm, test.options);
  // A failure of the tool stops the case here, before its empty or partial output could be taken
  // for a fault of the reader.
  ASSERT_TRUE(fixture.error.empty()) << fixture.error;
  ASSERT_EQ(fixture.reference, pcm) << "the tool itself is lossless";

  const SDecoded decoded = DecodeFlac(fixture.flac);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.channels, test.pcm.channels);
  EXPECT_EQ(decoded.sampleRate, test.pcm.sampleRate);
  EXPECT_EQ(decoded.frames, test.pcm.frames);
  EXPECT_EQ(decoded.report.droppedFrames, 0u);
  EXPECT_FALSE(decoded.report.endedEarly);
  // The comparison below is exact, without a tolerance. A float has 24 significant bits, so many
  // 32-bit samples cannot be held exactly and the reader has to round them as ExpectedFloat does.
  const std::vector<float> expected = ToFloats(fixture.reference, test.pcm.bitsPerSample);
  // This has to be an ASSERT: the loop below indexes decoded.samples up to expected.size() and
  // would run past the end of a shorter result.
  ASSERT_EQ(decoded.samples.size(), expected.size());
  // Finds one index to report instead of having gtest print two long vectors. It counts
  // interleaved samples, so in a stereo case 2001 is the second channel of frame 1000.
  size_t firstDifference = 0;
  while (firstDifference < expected.size() && decoded.samples[firstDifference] == expected[firstDifference])
    ++firstDifference;
  EXPECT_EQ(firstDifference, expected.size()) << "first difference at sample " << firstDifference;
}

// Without the name generator gtest would number the cases; with it a failure names its row, such
// as level0, and a filter can pick it.
INSTANTIATE_TEST_SUITE_P(Tool, FlacToolFixture, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<SToolCase>& info) { return std::string(info.param.name); });

// One fixture shared by the tests that damage or wrap it.
struct SSharedFixture
{
  SPcmLayout layout = Pcm(2, 16, 44100, 12000);
  // Must equal the -b value in both option strings below, because the damage tests count gaps in
  // units of it. 12000 frames make 11 blocks of 1024 and a last one of 736.
  uint32_t blockSize = 1024;
  SFixture native;
  SFixture ogg;
  std::vector<float> expected;

  SSharedFixture()
  {
    CTestFolder folder;
    const std::vector<int32_t> pcm = MakePcm(layout);
    // The padding puts the native file's first audio frame beyond byte 300, so the 200 header
    // bytes that FlippedHeaderBytesAreSurvived damages there are all metadata.
    native = EncodeWithFlacTool(folder.GetPath(), layout, pcm, "-5 -b 1024 -P 300");
    ogg = EncodeWithFlacTool(folder.GetPath(), layout, pcm, "-5 -b 1024 --ogg");
    expected = ToFloats(pcm, layout.bitsPerSample);
  }
};

const SSharedFixture& Shared()
{
  // Built on the first call and kept until the process ends, so the tool encodes the two files
  // once for all the tests below. It is const: a test that damages a file works on a copy.
  static const SSharedFixture fixture;
  return fixture;
}

// Two tags stand back to back, so skipping a single one is not enough. An ID3v2 size field leaves
// out the 10-byte header and the 10-byte footer: the second tag has a payload of 17 but takes up
// 37 bytes.
TEST(FlacToolFiles, Id3TagsBeforeTheStreamAreSkipped)
{
  const SSharedFixture& fixture = Shared();
  for (const auto* base : {&fixture.native.flac, &fixture.ogg.flac})
  {
    std::vector<uint8_t> tagged = MakeId3Tag(300, false);
    const std::vector<uint8_t> withFooter = MakeId3Tag(17, true);
    tagged.insert(tagged.end(), withFooter.begin(), withFooter.end());
    tagged.insert(tagged.end(), base->begin(), base->end());
    const SDecoded decoded = DecodeFlac(tagged);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.samples, fixture.expected);
  }
}

// The "fLaC" marker is present at offset 4, but only ID3 tags may come before it; the reader must
// not search ahead through unknown bytes.
TEST(FlacToolFiles, AStreamFoundOnlyAfterOtherBytesIsRefused)
{
  std::vector<uint8_t> prefixed = {'R', 'I', 'F', 'F'};
  prefixed.insert(prefixed.end(), Shared().native.flac.begin(), Shared().native.flac.end());
  EXPECT_FALSE(DecodeFlac(prefixed).opened);
}

// Every flipped byte of the audio either leaves its frame intact or drops it
// (or ends the read), and the reader says so; the frames around it arrive
// unchanged and in order.
TEST(FlacToolFiles, FlippedBytesDropFramesAndAreReported)
{
  const SSharedFixture& fixture = Shared();
  for (const auto* file : {&fixture.native.flac, &fixture.ogg.flac})
  {
    // The audio begins after the metadata: 42 bytes of STREAMINFO, the
    // comment block and padding for the native file; the header pages for Ogg.
    size_t firstFrame = 0;
    // The "fLaC" marker (4), a block header (4) and the STREAMINFO body (34) make up the 42 bytes
    // skipped. 0xFF 0xF8 is the frame sync code with fixed blocking. As the search starts at 42, a
    // firstFrame of 0 can only mean that nothing was found.
    for (size_t i = 42; i + 1 < file->size(); ++i)
      if ((*file)[i] == 0xFF && (*file)[i + 1] == 0xF8)
      {
        firstFrame = i;
        break;
      }
    ASSERT_NE(firstFrame, 0u);
    for (size_t at = firstFrame; at < file->size(); at += 23)
    {
      std::vector<uint8_t> damaged = *file;
      // Flips two bits of the byte, 0xFF becoming 0xDB. They lie three places apart, and a CRC-16
      // detects every error burst that short, so a damaged frame cannot pass for a good one.
      damaged[at] ^= 0x24;
      const SDecoded decoded = DecodeFlac(damaged);
      ASSERT_TRUE(decoded.opened) << at;
      uint32_t missing = 0;
      ASSERT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, fixture.expected, 2, fixture.blockSize, &missing))
        << "flip at " << at;
      // A flip may also cost no audio at all; the report is then left unchecked. It has to admit
      // damage only when blocks are gone.
      if (missing != 0)
      {
        EXPECT_TRUE(decoded.report.endedEarly || decoded.report.droppedFrames != 0 || decoded.report.droppedPages != 0)
          << "flip at " << at;
      }
    }
  }
}

// Damage in the metadata may refuse the file or change what it means, but it
// never crashes the reader nor makes it read past the data.
TEST(FlacToolFiles, FlippedHeaderBytesAreSurvived)
{
  const SSharedFixture& fixture = Shared();
  for (const auto* file : {&fixture.native.flac, &fixture.ogg.flac})
    for (size_t at = 0; at < 200 && at < file->size(); ++at)
      for (uint8_t mask : {0x01, 0x80, 0xFF})
      {
        std::vector<uint8_t> damaged = *file;
        damaged[at] ^= mask;
        const SDecoded decoded = DecodeFlac(damaged);
        if (decoded.opened)
        {
          // The samples are not compared with the reference, since a changed STREAMINFO may
          // rightly alter depth, rate or length. What must hold for any file that opens is that
          // the buffer matches the frame and channel counts given with it.
          EXPECT_EQ(decoded.samples.size(), decoded.frames * decoded.channels);
        }
      }
}

TEST(FlacToolFiles, TruncatedFilesEndEarlyAndSaySo)
{
  const SSharedFixture& fixture = Shared();
  // A native file ends with the last frame's CRC-16, so dropping one byte cuts that checksum in
  // half and dropping two removes it. Either way the last block of 736 frames cannot be verified,
  // leaving 11264 of 12000.
  for (const auto* file : {&fixture.native.flac, &fixture.ogg.flac})
    for (size_t keep : {file->size() - 1, file->size() - 2, file->size() / 2, file->size() / 3})
    {
      const std::vector<uint8_t> cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(keep));
      const SDecoded decoded = DecodeFlac(cut);
      ASSERT_TRUE(decoded.opened);
      EXPECT_LT(decoded.frames, fixture.layout.frames);
      EXPECT_TRUE(decoded.report.endedEarly);
      EXPECT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, fixture.expected, 2, fixture.blockSize));
    }
}

} // namespace
} // namespace Korva::Testing
