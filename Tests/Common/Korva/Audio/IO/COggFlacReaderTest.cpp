#include "FlacTestSupport.h"
#include "Support/ReferenceAudioDecoders.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Korva::Testing {
namespace {

using Audio::COggFlacReader;

struct SOggFixture
{
  SPcmLayout layout;
  SFixture ogg;
  std::vector<float> expected;

  SOggFixture()
  {
    layout.channels = 2;
    layout.frames = 9000;
    layout.seed = 77;
    CTestFolder folder;
    const std::vector<int32_t> pcm = MakePcm(layout);
    ogg = EncodeWithFlacTool(folder.GetPath(), layout, pcm, "-5 -b 1024 --ogg");
    for (int32_t sample : pcm)
      expected.push_back(ExpectedFloat(sample, 16));
  }
};

const SOggFixture& Fixture()
{
  static const SOggFixture fixture;
  return fixture;
}

// A page of another logical stream, as a multiplexed file carries them.
SOggPage OtherStreamPage(bool first, size_t bodySize)
{
  SOggPage page;
  page.header = {'O', 'g', 'g', 'S', 0, static_cast<uint8_t>(first ? 0x02 : 0x00), 0, 0, 0, 0, 0, 0, 0, 0,
                 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 1, static_cast<uint8_t>(bodySize)};
  page.body.assign(bodySize, 0x5A);
  if (first && bodySize >= 7)
    std::copy_n("\x01vorbis", 7, page.body.begin());
  return page;
}

TEST(COggFlacReader, CrcOfTheCapturePatternIsWherePagesStart)
{
  EXPECT_EQ(COggFlacReader::UpdateCrc32(0, reinterpret_cast<const uint8_t*>("OggS"), 4), Audio::kOggCrcAfterCapture);
}

TEST(COggFlacReader, PagesOfOtherStreamsAndGarbageArePassedOver)
{
  const std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  ASSERT_GT(pages.size(), 3u);
  // A Vorbis stream begins first; its pages stand between the FLAC pages.
  std::vector<SOggPage> multiplexed = {OtherStreamPage(true, 30)};
  for (const SOggPage& page : pages)
  {
    multiplexed.push_back(page);
    if (&page != &pages.front())
      multiplexed.push_back(OtherStreamPage(false, 200));
  }
  std::vector<uint8_t> bytes = JoinOggPages(multiplexed);
  const SDecoded decoded = DecodeFlac(bytes);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.samples, Fixture().expected);

  // Garbage between two pages, with a false start of a capture pattern.
  std::vector<uint8_t> withGarbage = JoinOggPages({pages.begin(), pages.begin() + 3});
  for (uint8_t byte : {'x', 'O', 'g', 'g', '!', 'O'})
    withGarbage.push_back(byte);
  const std::vector<uint8_t> rest = JoinOggPages({pages.begin() + 3, pages.end()});
  withGarbage.insert(withGarbage.end(), rest.begin(), rest.end());
  EXPECT_EQ(DecodeFlac(withGarbage).samples, Fixture().expected);
}

TEST(COggFlacReader, FilesWithoutAFlacStreamOrOfAnotherMappingDoNotOpen)
{
  EXPECT_FALSE(DecodeFlac(JoinOggPages({OtherStreamPage(true, 30), OtherStreamPage(false, 40)})).opened);
  // A 51-byte first packet that is not the FLAC mapping.
  EXPECT_FALSE(DecodeFlac(JoinOggPages({OtherStreamPage(true, 51), OtherStreamPage(false, 40)})).opened);

  std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  ASSERT_EQ(pages[0].body.size(), 51u);
  const struct
  {
    uint8_t major, minor;
    bool opens;
  } versions[] = {{1, 0, true}, {1, 1, true}, {2, 0, false}, {0, 9, false}};
  for (const auto& version : versions)
  {
    std::vector<SOggPage> changed = pages;
    changed[0].body[5] = version.major;
    changed[0].body[6] = version.minor;
    EXPECT_EQ(DecodeFlac(JoinOggPages(changed)).opened, version.opens) << int(version.major) << "." << int(version.minor);
  }
  std::vector<SOggPage> notNative = pages;
  notNative[0].body[9] = 'X';  // "fLaC" after the mapping header
  EXPECT_FALSE(DecodeFlac(JoinOggPages(notNative)).opened);
}

// A first page that fails its CRC names no layout: its STREAMINFO is not
// believed (here it would say 8 channels), and a good copy after it opens
// the stream, as libFLAC reads it.
TEST(COggFlacReader, AFirstPageThatFailsItsCrcIsPassedOver)
{
  const std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  ASSERT_EQ(pages[0].body.size(), 51u);
  SOggPage damaged = pages[0];
  damaged.body[13 + 4 + 12] |= 0x0E;  // the channel count's bits of STREAMINFO
  std::vector<SOggPage> repeated = {damaged};
  repeated.insert(repeated.end(), pages.begin(), pages.end());
  const std::vector<uint8_t> bytes = JoinOggPages(repeated, /*fixChecksums=*/false);
  const SDecoded decoded = DecodeFlac(bytes);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.channels, 2u);
  EXPECT_EQ(decoded.samples, Fixture().expected);
  const SReferenceDecode reference = DecodeWithLibFlac(bytes.data(), bytes.size(), /*ogg=*/true);
  EXPECT_EQ(reference.channels, 2u);

  std::vector<SOggPage> alone = pages;
  alone[0] = damaged;
  EXPECT_FALSE(DecodeFlac(JoinOggPages(alone, /*fixChecksums=*/false)).opened);
}

// The first page that begins with a frame's sync code (after the stream's
// header pages).
size_t FirstAudioPage(const std::vector<SOggPage>& pages)
{
  size_t page = 1;
  while (page < pages.size() && !(pages[page].body.size() > 1 && pages[page].body[0] == 0xFF && pages[page].body[1] == 0xF8))
    ++page;
  return page;
}

TEST(COggFlacReader, ADamagedPageIsDroppedAndTheRestDecodes)
{
  const std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  const size_t firstAudioPage = FirstAudioPage(pages);
  ASSERT_LT(firstAudioPage + 2, pages.size());
  for (size_t damagedPage = firstAudioPage; damagedPage < pages.size(); damagedPage += 2)
  {
    std::vector<SOggPage> changed = pages;
    changed[damagedPage].body[changed[damagedPage].body.size() / 2] ^= 0x10;
    std::vector<uint8_t> bytes = JoinOggPages(changed);
    // Keep the page's original CRC so that the change shows.
    const std::vector<uint8_t> original = JoinOggPages(pages);
    size_t at = 0;
    for (size_t p = 0; p < damagedPage; ++p)
      at += pages[p].header.size() + pages[p].body.size();
    std::copy_n(original.begin() + static_cast<std::ptrdiff_t>(at + 22), 4, bytes.begin() + static_cast<std::ptrdiff_t>(at + 22));
    const SDecoded decoded = DecodeFlac(bytes);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.report.droppedPages, 1u);
    uint32_t missing = 0;
    EXPECT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, Fixture().expected, 2, 1024, &missing)) << damagedPage;
    EXPECT_GT(missing, 0u);
    EXPECT_TRUE(decoded.report.endedEarly);
  }
}

// A page cut out of the file fails no CRC: only the gap in the sequence
// numbers shows that audio is missing, and it is reported as a page left out.
TEST(COggFlacReader, APageMissingFromTheFileIsReportedAsLeftOut)
{
  const std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  const size_t firstAudioPage = FirstAudioPage(pages);
  ASSERT_LT(firstAudioPage + 2, pages.size());
  std::vector<SOggPage> changed = pages;
  changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(firstAudioPage + 1));
  const SDecoded decoded = DecodeFlac(JoinOggPages(changed));
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.report.droppedPages, 1u);
  EXPECT_LT(decoded.samples.size(), Fixture().expected.size());

  // Nothing is counted where no page is missing.
  EXPECT_EQ(DecodeFlac(Fixture().ogg.flac).report.droppedPages, 0u);
}

// Where each page starts in the joined file.
std::vector<size_t> PageOffsets(const std::vector<SOggPage>& pages)
{
  std::vector<size_t> offsets;
  size_t at = 0;
  for (const SOggPage& page : pages)
  {
    offsets.push_back(at);
    at += page.header.size() + page.body.size();
  }
  return offsets;
}

// Which blocks of 1024 stereo frames of reference decoded holds, in order,
// with others left out.
std::vector<bool> BlocksDecoded(const std::vector<float>& decoded, const std::vector<float>& reference)
{
  constexpr size_t kBlock = 2 * 1024;
  std::vector<bool> present;
  size_t at = 0;
  for (size_t start = 0; start < reference.size(); start += kBlock)
  {
    const size_t length = std::min(kBlock, reference.size() - start);
    present.push_back(at + length <= decoded.size() &&
                      std::equal(reference.begin() + static_cast<std::ptrdiff_t>(start),
                                 reference.begin() + static_cast<std::ptrdiff_t>(start + length),
                                 decoded.begin() + static_cast<std::ptrdiff_t>(at)));
    if (present.back())
      at += length;
  }
  return present;
}

// The same for libFLAC, which delivers silence in place of lost frames: by
// the sample number of each frame.
std::vector<bool> BlocksDecoded(const SReferenceDecode& decoded, const std::vector<float>& reference)
{
  std::vector<bool> present(reference.size() / (2 * 1024), false);
  size_t at = 0;
  for (const SReferenceFrame& frame : decoded.frames)
  {
    const size_t start = 2 * frame.firstSample, length = 2 * size_t{frame.blockSize};
    if (frame.firstSample % 1024 == 0 && frame.firstSample / 1024 < present.size() &&
        start + length <= reference.size() &&
        std::equal(reference.begin() + static_cast<std::ptrdiff_t>(start),
                   reference.begin() + static_cast<std::ptrdiff_t>(start + length),
                   decoded.samples.begin() + static_cast<std::ptrdiff_t>(at)))
      present[frame.firstSample / 1024] = true;
    at += length;
  }
  return present;
}

// A page whose header lengths are damaged takes in bytes of the pages after
// it; the search goes on after its capture pattern, so only that page is
// lost, as with libFLAC (over libogg) on the same file: 300 frames of 1024,
// two or three to a page.
TEST(COggFlacReader, ADamagedPageHeaderLosesOnlyThatPage)
{
  SPcmLayout layout;
  layout.frames = 300 * 1024;
  layout.seed = 5;
  CTestFolder folder;
  const std::vector<int32_t> pcm = MakePcm(layout);
  const SFixture ogg = EncodeWithFlacTool(folder.GetPath(), layout, pcm, "-5 -b 1024 --ogg");
  std::vector<float> expected;
  for (int32_t sample : pcm)
    expected.push_back(ExpectedFloat(sample, 16));
  const std::vector<SOggPage> pages = SplitOggPages(ogg.flac);
  const std::vector<uint8_t> good = JoinOggPages(pages);
  const std::vector<size_t> offsets = PageOffsets(pages);
  ASSERT_GT(pages.size(), 50u);
  ASSERT_EQ(pages[1].body[0] & 0x7F, 4) << "the second page holds the Vorbis comment";
  struct SCase
  {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t mostFramesLost;
  };
  std::vector<SCase> cases;
  auto removed = [&](const char* name, size_t at) {
    std::vector<uint8_t> bytes = good;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
    cases.push_back({name, bytes, 0});
  };
  removed("metadataPageHeaderByteRemoved", offsets[1] + 8);  // the serial number shifts
  removed("metadataPageBodyByteRemoved", offsets[1] + pages[1].header.size() + 10);
  auto segmentCount255 = [&](const char* name, size_t page) {
    std::vector<uint8_t> bytes = good;
    bytes[offsets[page] + 26] = 255;
    cases.push_back({name, bytes, 4});
  };
  segmentCount255("audioPageSegmentCount255", pages.size() / 2);
  for (const SCase& c : cases)
  {
    const SDecoded decoded = DecodeFlac(c.bytes);
    const SReferenceDecode reference = DecodeWithLibFlac(c.bytes.data(), c.bytes.size(), /*ogg=*/true);
    ASSERT_TRUE(decoded.opened) << c.name;
    ASSERT_TRUE(reference.opened) << c.name;
    // libFLAC puts silence where frames were lost: each frame it decoded
    // right we decode too.
    const std::vector<bool> ours = BlocksDecoded(decoded.samples, expected);
    const std::vector<bool> theirs = BlocksDecoded(reference, expected);
    size_t onlyTheirs = 0;
    for (size_t block = 0; block < theirs.size(); ++block)
      onlyTheirs += theirs[block] && !ours[block] ? 1 : 0;
    EXPECT_EQ(onlyTheirs, 0u) << c.name << ": frames libFLAC decodes that we lose";
    EXPECT_EQ(decoded.report.droppedPages, 1u) << c.name;
    uint32_t missing = 0;
    EXPECT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, expected, 2, 1024, &missing)) << c.name;
    EXPECT_LE(missing, c.mostFramesLost) << c.name;
  }

  // Where the damaged lengths run past the end of the file libogg waits for
  // the rest of the page and loses the last page with it; we search the
  // bytes taken again and keep it.
  std::vector<uint8_t> nextToLast = good;
  nextToLast[offsets[pages.size() - 2] + 26] = 255;
  const SDecoded decoded = DecodeFlac(nextToLast);
  uint32_t missing = 0;
  EXPECT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, expected, 2, 1024, &missing));
  EXPECT_LE(missing, 4u);
  EXPECT_EQ(std::vector<float>(decoded.samples.end() - 2 * 1024, decoded.samples.end()),
            std::vector<float>(expected.end() - 2 * 1024, expected.end()));
}

TEST(COggFlacReader, SeeksForwardOnlyAndTellsNoPosition)
{
  const std::vector<uint8_t>& bytes = Fixture().ogg.flac;
  SMemorySource source{bytes.data(), bytes.size(), 0};
  Audio::CFlacDecoder* decoder = Audio::CFlacDecoder::Open(&SMemorySource::Read, &SMemorySource::Seek, &source);
  ASSERT_NE(decoder, nullptr);
  ASSERT_NE(decoder->ogg, nullptr);
  int64_t position = 0;
  EXPECT_FALSE(COggFlacReader::Tell(decoder->ogg, &position));
  EXPECT_FALSE(COggFlacReader::Seek(decoder->ogg, 0, 2));
  EXPECT_FALSE(COggFlacReader::Seek(decoder->ogg, -1, 1));
  // Back to the start: position 0 is the mapping header packet.
  ASSERT_TRUE(COggFlacReader::Seek(decoder->ogg, 0, 0));
  uint8_t head[5];
  ASSERT_EQ(COggFlacReader::Read(decoder->ogg, head, 5), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 5), "\x7F" "FLAC");
  ASSERT_TRUE(COggFlacReader::Seek(decoder->ogg, 8, 1));
  uint8_t blockHeader[4];
  ASSERT_EQ(COggFlacReader::Read(decoder->ogg, blockHeader, 4), 4u);
  EXPECT_EQ(blockHeader[3], 34);
  Audio::CFlacDecoder::Close(decoder);
}

} // namespace
} // namespace Korva::Testing

namespace Korva::Testing {
namespace {

// Damaged and hostile Ogg files (run under the sanitizers in the ASan build):
// each either does not open or yields whole blocks of the stream in order.
TEST(COggFlacReader, HostileFilesAreRefusedSafely)
{
  const std::vector<SOggPage> pages = SplitOggPages(Fixture().ogg.flac);
  const std::vector<uint8_t> good = JoinOggPages(pages);
  struct SCase
  {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
  };
  std::vector<SCase> cases;
  auto edited = [&](const char* name, bool opens, auto edit) {
    std::vector<SOggPage> copy = pages;
    edit(copy);
    cases.push_back({name, JoinOggPages(copy), opens});
  };
  cases.push_back({"captureOnly", {'O', 'g', 'g', 'S'}, false});
  cases.push_back({"headerCut", std::vector<uint8_t>(good.begin(), good.begin() + 20), false});
  cases.push_back({"mappingCut", std::vector<uint8_t>(good.begin(), good.begin() + 60), false});
  cases.push_back({"streamInfoCut", std::vector<uint8_t>(good.begin(), good.begin() + 90), false});
  cases.push_back({"metadataCut", std::vector<uint8_t>(good.begin(), good.begin() + 140), false});
  edited("notBeginningOfStream", false, [](std::vector<SOggPage>& p) { p[0].header[5] = 0; });
  edited("streamInfoOfAnotherLength", false, [](std::vector<SOggPage>& p) { p[0].body[16] = 33; });
  edited("firstBlockNotStreamInfo", false, [](std::vector<SOggPage>& p) { p[0].body[13] = 0x04; });
  edited("audioPagesOfAnotherStream", true, [](std::vector<SOggPage>& p) {
    for (SOggPage& page : p)
      if (page.body.size() > 1 && page.body[0] == 0xFF && page.body[1] == 0xF8)
        page.SetSerial(page.Serial() + 1);
  });
  edited("emptyPagesBetween", true, [](std::vector<SOggPage>& p) {
    SOggPage empty = p[2];
    empty.header.resize(27);
    empty.header[26] = 0;
    empty.body.clear();
    p.insert(p.begin() + 3, empty);
    p.insert(p.begin() + 3, empty);
  });
  edited("segmentTableLongerThanTheFile", true, [](std::vector<SOggPage>& p) {
    p.back().header[26] = 255;
    p.back().header.resize(27 + 255, 255);
  });
  edited("pagesInReverse", true, [](std::vector<SOggPage>& p) { std::reverse(p.begin() + 3, p.end()); });
  for (const SCase& c : cases)
  {
    const SDecoded decoded = DecodeFlac(c.bytes);
    EXPECT_EQ(decoded.opened, c.opens) << c.name;
    if (decoded.opened)
    {
      EXPECT_EQ(decoded.samples.size(), decoded.frames * 2) << c.name;
      if (std::string(c.name) != "pagesInReverse")
      {
        EXPECT_TRUE(IsReferenceWithBlocksMissing(decoded.samples, Fixture().expected, 2, 1024)) << c.name;
      }
    }
  }
}

} // namespace
} // namespace Korva::Testing
