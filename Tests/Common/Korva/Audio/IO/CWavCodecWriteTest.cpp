// The WAV writer's byte layouts, its metadata chunks, the in-place RF64
// switch and what other tools read from the files it writes.
#include "WavTestSupport.h"

#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Korva::Audio {
namespace {

using namespace Testing;

// Records hold this by pointer, so it sits at namespace scope and outlives each of them.
const uint8_t kZeroUmid[64] = {};

WavMetadata RecorderRecord(uint64_t timeReference)
{
  WavMetadata record{};
  record.type = WAV_METADATA_TYPE_BEXT;
  record.bext.description = "";
  record.bext.originatorName = "";
  record.bext.originatorReference = "";
  record.bext.umid = kZeroUmid;
  record.bext.timeReference = timeReference;
  return record;
}

// Assembles the value byte by byte, low byte first, so the result doesn't depend on the host's
// byte order. There is no bounds check: offset + 3 must lie inside bytes.
uint32_t U32At(const Bytes& bytes, size_t offset)
{
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

uint64_t U64At(const Bytes& bytes, size_t offset)
{
  return uint64_t(U32At(bytes, offset)) | uint64_t(U32At(bytes, offset + 4)) << 32;
}

// Keeps zero bytes in the result, so a fixed-width field can be compared together with its
// padding.
std::string TextAt(const Bytes& bytes, size_t offset, size_t count)
{
  return std::string(bytes.begin() + long(offset), bytes.begin() + long(offset + count));
}

// A writer into memory, set up as the file opener sets it up.
struct CMemoryWriter
{
  // The codec's userData points at this member, so a writer must not be copied or moved: the
  // copy's codec would go on writing into the first object's sink.
  CMemorySink sink;
  CWavCodec codec{};

  CMemoryWriter(const WavDataFormat& format, WavMetadata* metadata = nullptr, uint32_t metadataCount = 0)
  {
    codec.onWrite = CMemorySink::Write;
    codec.onSeek = CMemorySink::Seek;
    codec.userData = &sink;
    codec.fmt.formatTag = uint16_t(format.formatTag);
    codec.fmt.channels = uint16_t(format.channels);
    codec.fmt.sampleRate = format.sampleRate;
    // Bytes in one frame: 2 channels of 32 bits give 2 * 32 / 8 = 8, and at 48000 Hz the next line
    // makes that 384000 bytes per second.
    codec.fmt.blockAlign = uint16_t(format.channels * format.bitsPerSample / 8);
    codec.fmt.avgBytesPerSec = codec.fmt.blockAlign * format.sampleRate;
    codec.fmt.bitsPerSample = uint16_t(format.bitsPerSample);
    codec.pMetadata = metadata;
    codec.metadataCount = metadataCount;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
    // don't compile in a constructor. After a failure here the test body still runs.
    EXPECT_EQ(1, CWavCodec::InitWrite(&codec, &format, 0));
  }
};

TEST(CWavCodecWriteTest, EmptyFileLayout)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("empty.wav");
  CWavCodec codec{};
  const WavDataFormat format{WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32};
  ASSERT_EQ(1, CWavCodec::InitFileWrite(&codec, path.c_str(), &format, nullptr, 0));
  // 12 bytes of RIFF header, 36 of JUNK chunk, 24 of format chunk and 8 of data chunk header make
  // 80.
  EXPECT_EQ(80u, codec.dataChunkDataPos);
  EXPECT_EQ(WAV_SUCCESS, CWavCodec::Close(&codec));

  CByteWriter expected;
  // The RIFF size leaves out its own first 8 bytes: 80 - 8 = 72. The JUNK chunk reserves 28 bytes
  // at the place where an RF64 file has its ds64 chunk, so the file can change form without moving
  // any data.
  expected.Text("RIFF").U32(72).Text("WAVE").Text("JUNK").U32(28).U64(36).U64(0).U64(0).U32(0);
  expected.Text("fmt ").U32(16).U16(3).U16(2).U32(48000).U32(384000).U16(8).U16(32);
  expected.Text("data").U32(0);
  EXPECT_EQ(expected.bytes, ReadFileBytes(path));
}

TEST(CWavCodecWriteTest, OddDataIsPadded)
{
  CMemoryWriter writer({WAV_CONTAINER_RIFF, WAVE_FORMAT_PCM, 1, 8000, 8});
  const uint8_t samples[3] = {1, 2, 3};
  EXPECT_EQ(3u, CWavCodec::WriteRaw(&writer.codec, samples, 3));
  CWavCodec::Close(&writer.codec);
  const Bytes& bytes = writer.sink.bytes;
  // 80 header bytes, 3 samples and 1 pad byte. The RIFF size counts the pad (84 - 8 = 76), while
  // the data chunk's own size stays at 3.
  ASSERT_EQ(84u, bytes.size());
  EXPECT_EQ(76u, U32At(bytes, 4));
  EXPECT_EQ(3u, U32At(bytes, 76));
  EXPECT_EQ(0, bytes[83]);
}

TEST(CWavCodecWriteTest, RefusesFormatsItCannotWrite)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("refused.wav");
  for (uint32_t tag : {uint32_t(WAVE_FORMAT_EXTENSIBLE), uint32_t(WAVE_FORMAT_ADPCM), uint32_t(WAVE_FORMAT_DVI_ADPCM)})
  {
    // A fresh codec for each tag, so nothing left by one refused open can influence the next.
    CWavCodec codec{};
    const WavDataFormat format{WAV_CONTAINER_RIFF, tag, 2, 48000, 16};
    EXPECT_EQ(0, CWavCodec::InitFileWrite(&codec, path.c_str(), &format, nullptr, 0)) << tag;
  }
  CWavCodec codec{};
  const WavDataFormat wave64{WAV_CONTAINER_W64, WAVE_FORMAT_PCM, 2, 48000, 16};
  EXPECT_EQ(0, CWavCodec::InitFileWrite(&codec, path.c_str(), &wave64, nullptr, 0));
  EXPECT_EQ(0, CWavCodec::InitFileWrite(&codec, nullptr, &wave64, nullptr, 0));
  EXPECT_EQ(0, CWavCodec::InitFileWrite(&codec, folder.Join("missing/x.wav").c_str(), &wave64, nullptr, 0));
  EXPECT_EQ(WAV_INVALID_ARGS, CWavCodec::Close(nullptr));
}

TEST(CWavCodecWriteTest, BroadcastWaveChunk)
{
  // 25 hours at 48 kHz is 4320000000 samples, just over 32 bits, so both halves of the field are
  // non-zero: high 1, low 25032704. The cast comes first because the product would overflow an
  // int.
  WavMetadata record = RecorderRecord(uint64_t(48000) * 3600 * 25);
  // With a null codec the call only counts: an 8-byte chunk header plus the 602 fixed bytes of a
  // bext chunk. Null metadata or a count of zero gives 0.
  EXPECT_EQ(610u, CWavCodec::WriteOrCountMetadata(nullptr, &record, 1));
  EXPECT_EQ(0u, CWavCodec::WriteOrCountMetadata(nullptr, nullptr, 1));
  EXPECT_EQ(0u, CWavCodec::WriteOrCountMetadata(nullptr, &record, 0));

  CMemoryWriter writer({WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32}, &record, 1);
  CWavCodec::Close(&writer.codec);
  const Bytes& bytes = writer.sink.bytes;
  // The 80 bytes of an empty file plus the 610 of the bext chunk, which sits between the format
  // chunk and the data chunk.
  ASSERT_EQ(690u, bytes.size());
  EXPECT_EQ(682u, U32At(bytes, 4));
  EXPECT_EQ("bext", TextAt(bytes, 72, 4));
  EXPECT_EQ(602u, U32At(bytes, 76));
  // The chunk starts at 72. Its time reference follows the 8-byte header, the texts of 256, 32 and
  // 32 bytes, and the date and time of 10 and 8: 346 in all. The low half comes first.
  EXPECT_EQ(record.bext.timeReference & 0xFFFFFFFFu, U32At(bytes, 72 + 346));
  EXPECT_EQ(record.bext.timeReference >> 32, U32At(bytes, 72 + 350));
  EXPECT_EQ("data", TextAt(bytes, 682, 4));
  EXPECT_EQ(690u, writer.codec.dataChunkDataPos);
}

TEST(CWavCodecWriteTest, BroadcastWaveTextsAndCodingHistory)
{
  // Longer than the 256-byte description field, so the writer has to cut it.
  const std::string longText(300, 'x');
  const uint8_t history[5] = {'A', '=', 'P', 'C', 'M'};
  WavMetadata record = RecorderRecord(0);
  record.bext.description = longText.c_str();
  record.bext.originatorName = "abc";
  record.bext.codingHistory = history;
  // The history has no terminating zero, so its length has to be passed separately.
  record.bext.codingHistorySize = 5;
  // 8 + 602 + 5 is 615, and a pad byte makes the total even. The size stored in the chunk, 607,
  // leaves out both the header and the pad.
  EXPECT_EQ(616u, CWavCodec::WriteOrCountMetadata(nullptr, &record, 1));
  CMemorySink sink;
  CWavCodec codec{};
  codec.onWrite = CMemorySink::Write;
  codec.userData = &sink;
  // Writing must return the same number as counting did. No seek callback is set, as the chunk is
  // written front to back.
  EXPECT_EQ(616u, CWavCodec::WriteOrCountMetadata(&codec, &record, 1));
  const Bytes& bytes = sink.bytes;
  ASSERT_EQ(616u, bytes.size());
  EXPECT_EQ(607u, U32At(bytes, 4));
  EXPECT_EQ(std::string(256, 'x'), TextAt(bytes, 8, 256));
  EXPECT_EQ(std::string("abc") + std::string(29, '\0'), TextAt(bytes, 264, 32));
  EXPECT_EQ("A=PCM", TextAt(bytes, 610, 5));
  EXPECT_EQ(0, bytes[615]);
}

// Writes frames of a ramp as 32-bit floats and returns them.
std::vector<float> WriteRamp(CWavCodec& codec, int frames, int channels)
{
  std::vector<float> samples(size_t(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(i % 1000) / 1000.0f - 0.5f;
  // WriteRaw takes and returns bytes, not frames or samples, hence the factor of 4.
  EXPECT_EQ(samples.size() * 4, CWavCodec::WriteRaw(&codec, samples.data(), samples.size() * 4));
  return samples;
}

TEST(CWavCodecWriteTest, SwitchToRf64BeforeClose)
{
  CMemoryWriter writer({WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32});
  const std::vector<float> samples = WriteRamp(writer.codec, 500, 2);
  // Close goes by the container set at that moment, so changing this field before the call is
  // enough to turn the finished file into RF64.
  writer.codec.container = WAV_CONTAINER_RF64;
  CWavCodec::Close(&writer.codec);
  const Bytes& bytes = writer.sink.bytes;
  EXPECT_EQ("RF64", TextAt(bytes, 0, 4));
  EXPECT_EQ(0xFFFFFFFFu, U32At(bytes, 4));
  EXPECT_EQ("ds64", TextAt(bytes, 12, 4));
  // 500 frames of 8 bytes are 4000 data bytes. The ds64 chunk holds the real 64-bit sizes, the
  // RIFF size at 20 and the data size at 28, while the 32-bit fields at 4 and 76 hold only the
  // 0xFFFFFFFF marker.
  EXPECT_EQ(72u + 4000u, U64At(bytes, 20));
  EXPECT_EQ(4000u, U64At(bytes, 28));
  EXPECT_EQ(0xFFFFFFFFu, U32At(bytes, 76));
  const CDecoded decoded = DecodeMemory(bytes);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(500u, decoded.frames);
  EXPECT_EQ(samples, decoded.samples);
}

TEST(CWavCodecWriteTest, OpenedAsRf64)
{
  CMemoryWriter writer({WAV_CONTAINER_RF64, WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32});
  // Checked before Close: a file opened as RF64 carries its id and size marker from the start, and
  // the data size at 28 is checked once Close has run.
  EXPECT_EQ("RF64", TextAt(writer.sink.bytes, 0, 4));
  EXPECT_EQ(0xFFFFFFFFu, U32At(writer.sink.bytes, 76));
  const std::vector<float> samples = WriteRamp(writer.codec, 10, 1);
  CWavCodec::Close(&writer.codec);
  EXPECT_EQ(40u, U64At(writer.sink.bytes, 28));
  EXPECT_EQ(samples, DecodeMemory(writer.sink.bytes).samples);
}

TEST(CWavCodecWriteTest, FailedSeeksKeepTheProvisionalSizes)
{
  CMemoryWriter writer({WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32});
  WriteRamp(writer.codec, 10, 1);
  writer.sink.failSeeks = true;
  // Close can't go back to patch the header, yet still reports success. The sizes stay as
  // InitWrite left them, 36 and 0, though 40 data bytes follow.
  EXPECT_EQ(WAV_SUCCESS, CWavCodec::Close(&writer.codec));
  EXPECT_EQ(36u, U32At(writer.sink.bytes, 4));
  EXPECT_EQ(0u, U32At(writer.sink.bytes, 76));
}

void WriteBytes(CWavCodec& codec, uint64_t bytes)
{
  // One zeroed 1 MiB block is reused for every write, so gigabytes pass through without being held
  // here. 4 GiB + 8000 bytes takes 4096 full blocks and one of 8000.
  static const std::vector<uint8_t> block(1 << 20, 0);
  while (bytes > 0)
  {
    const size_t n = size_t(std::min<uint64_t>(bytes, block.size()));
    // A fatal assertion leaves only this function; the calling test carries on with less data
    // written.
    ASSERT_EQ(n, CWavCodec::WriteRaw(&codec, block.data(), n));
    bytes -= n;
  }
}

CWavCodec HugeWriter(CHugeSink& sink)
{
  CWavCodec codec{};
  codec.onWrite = CHugeSink::Write;
  codec.onSeek = CHugeSink::Seek;
  codec.userData = &sink;
  // InitWrite is called directly, so the format chunk is filled in by hand and has to agree with
  // the WavDataFormat below: 8 bytes per frame, 384000 per second.
  codec.fmt = WavFormat{WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 384000, 8, 32, 0, 0, 0, {}};
  const WavDataFormat format{WAV_CONTAINER_RIFF, WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32};
  EXPECT_EQ(1, CWavCodec::InitWrite(&codec, &format, 0));
  return codec;
}

CWavCodec HugeReader(CHugeSink& sink)
{
  // Writing left the position elsewhere, and the reader has to start at the header. The caller
  // still has to run InitRead on the returned codec.
  sink.position = 0;
  CWavCodec codec{};
  codec.onRead = CHugeSink::Read;
  codec.onSeek = CHugeSink::Seek;
  codec.onTell = CHugeSink::Tell;
  codec.userData = &sink;
  return codec;
}

TEST(CWavCodecWriteTest, Rf64SizesAboveFourGigabytes)
{
  CHugeSink sink;
  CWavCodec codec = HugeWriter(sink);
  // Whole 8-byte frames, 1000 of them past 4 GiB. A size cut to 32 bits would read 8000, so
  // truncation can't go unnoticed.
  const uint64_t dataBytes = (uint64_t(1) << 32) + 8 * 1000;
  WriteBytes(codec, dataBytes);
  codec.container = WAV_CONTAINER_RF64;
  CWavCodec::Close(&codec);
  EXPECT_EQ(80 + dataBytes, sink.length);
  EXPECT_EQ(72 + dataBytes, U64At(sink.head, 20));
  EXPECT_EQ(dataBytes, U64At(sink.head, 28));
  EXPECT_EQ(0xFFFFFFFFu, U32At(sink.head, 76));

  CWavCodec reader = HugeReader(sink);
  ASSERT_TRUE(CWavCodec::InitRead(&reader));
  EXPECT_EQ(dataBytes / 8, reader.totalPCMFrameCount);
}

TEST(CWavCodecWriteTest, RiffAboveFourGigabytesSaturatesAndStillReadsEveryFrame)
{
  CHugeSink sink;
  CWavCodec codec = HugeWriter(sink);
  const uint64_t dataBytes = (uint64_t(1) << 32) + 8 * 1000;
  WriteBytes(codec, dataBytes);
  CWavCodec::Close(&codec);
  // The sizes stick at the largest 32-bit value instead of wrapping, which would have left 8000 in
  // the data size.
  EXPECT_EQ(0xFFFFFFFFu, U32At(sink.head, 4));
  EXPECT_EQ(0xFFFFFFFFu, U32At(sink.head, 76));

  // The reader counts the data up to the end of the stream.
  CWavCodec reader = HugeReader(sink);
  ASSERT_TRUE(CWavCodec::InitRead(&reader));
  EXPECT_EQ(dataBytes / 8, reader.totalPCMFrameCount);
}

TEST(CWavCodecWriteTest, ToolsReadWhatWeWrite)
{
  if (!HaveTool("soxi") || !HaveTool("sndfile-info") || !HaveTool("sndfile-metadata-get"))
    GTEST_SKIP() << "sox or sndfile-programs are not installed";
  Korva::Testing::CTestFolder folder;
  struct CCase
  {
    const char* name;
    uint32_t container;
    bool bext;
  };
  for (const CCase& c : {CCase{"riff.wav", WAV_CONTAINER_RIFF, false}, CCase{"bext.wav", WAV_CONTAINER_RIFF, true},
                         CCase{"rf64.wav", WAV_CONTAINER_RF64, false}})
  {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Join(c.name);
    // Declared before the codec, which is handed its address, so the record outlives it.
    WavMetadata record = RecorderRecord(123456789012ull);
    record.bext.description = "Take 1";
    record.bext.originatorName = "Trellion";
    CWavCodec codec{};
    const WavDataFormat format{c.container, WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32};
    ASSERT_EQ(1, CWavCodec::InitFileWrite(&codec, path.c_str(), &format, c.bext ? &record : nullptr, c.bext ? 1 : 0));
    WriteRamp(codec, 4410, 2);
    CWavCodec::Close(&codec);

    // soxi warns (on stderr) that the float format chunk has no extension
    // size; the layout is ours and kept.
    EXPECT_EQ("2\n", ToolOutput("soxi -c " + Quote(path) + " 2>/dev/null"));
    EXPECT_EQ("44100\n", ToolOutput("soxi -r " + Quote(path) + " 2>/dev/null"));
    EXPECT_EQ("4410\n", ToolOutput("soxi -s " + Quote(path) + " 2>/dev/null"));
    const std::string info = ToolOutput("sndfile-info " + Quote(path));
    EXPECT_NE(std::string::npos, info.find("Frames      : 4410")) << info;
    // Matches both "Error" and "error".
    EXPECT_EQ(std::string::npos, info.find("rror")) << info;
    if (c.bext)
    {
      // 602 is the fixed part alone, as this record has no coding history.
      EXPECT_NE(std::string::npos, info.find("bext : 602")) << info;
      const std::string description = ToolOutput("sndfile-metadata-get --bext-description " + Quote(path));
      // The newline straight after the text shows that the field's zero padding isn't taken as
      // part of it.
      EXPECT_NE(std::string::npos, description.find(": Take 1\n")) << description;
      const std::string originator = ToolOutput("sndfile-metadata-get --bext-originator " + Quote(path));
      EXPECT_NE(std::string::npos, originator.find(": Trellion\n")) << originator;
    }
  }
}

} // namespace
} // namespace Korva::Audio
