// The WAV reader on hand-made files: the container and format rules, the
// scale factors, and hostile files that must fail cleanly.
#include "WavTestSupport.h"

#include <Support/ReferenceAudioDecoders.h>
#include <Support/TestFolder.h>

#include <gtest/gtest.h>


namespace Korva::Audio {
namespace {

using namespace Testing;

// Builds interleaved little-endian samples that rise by 37 and wrap in 16 bits. Ten frames give
// the 20 values 0, 37 up to 703 in 40 bytes, all different, so a read that slips by a sample or
// swaps channels changes the result.
Bytes Pcm16Stereo(int frames)
{
  CByteWriter data;
  for (int i = 0; i < frames * 2; ++i)
    data.U16(uint16_t(i * 37));
  return data.bytes;
}

// Lays out a Wave64 file: each chunk has a 16-byte id, then a 64-bit size. A factCount of 0 leaves
// the fact chunk out. A nonzero junkSize writes the header of a junk chunk that claims that many
// bytes but has no body, to test how the reader skips it.
Bytes Wave64File(const Bytes& format, const Bytes& data, uint64_t factCount = 0, uint64_t junkSize = 0)
{
  // The outer id ends in other bytes than the chunk ids do, so guid() below can't build it.
  const uint8_t riff[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                            0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
  auto guid = [](const char* fourcc) {
    Bytes id(fourcc, fourcc + 4);
    const uint8_t tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    id.insert(id.end(), tail, tail + 12);
    return id;
  };
  auto chunk = [&](CByteWriter& w, const char* id, const Bytes& body) {
    // A Wave64 size counts the chunk's own 24 header bytes but not the padding: 40 bytes of data
    // are stated as 64. The padding can be measured from the start of the body because the 24
    // bytes later put before it are themselves a multiple of 8.
    w.Raw(guid(id)).U64(body.size() + 24).Raw(body);
    while (w.bytes.size() % 8 != 0)
      w.bytes.push_back(0);
  };
  CByteWriter body;
  body.Raw(guid("wave"));
  if (junkSize != 0)
    body.Raw(guid("junk")).U64(junkSize);
  chunk(body, "fmt ", format);
  if (factCount != 0)
    chunk(body, "fact", CByteWriter().U64(factCount).bytes);
  chunk(body, "data", data);
  CByteWriter file;
  file.Raw(Bytes(riff, riff + 16)).U64(body.bytes.size() + 24).Raw(body.bytes);
  return file.bytes;
}

// The 32-bit size of the data chunk is all ones, which in RF64 sends the reader to the 64-bit size
// in ds64. A sampleCount of 0 states no count; a nonzero one limits the frames, or makes the file
// unreadable when the data can't hold that many.
Bytes Rf64File(const Bytes& format, const Bytes& data, uint64_t sampleCount = 0, uint32_t riffSize = 0xFFFFFFFF)
{
  CByteWriter ds64;
  // Riff size, data size, sample count, then an empty table of further chunk sizes: 28 bytes in
  // all. The data size therefore stands at offset 28 of the file, where a later test overwrites
  // it.
  ds64.U64(0).U64(data.size()).U64(sampleCount).U32(0);
  CByteWriter file;
  file.Text("RF64").U32(riffSize).Text("WAVE").Chunk("ds64", ds64.bytes).Chunk("fmt ", format);
  file.Text("data").U32(0xFFFFFFFF).Raw(data);
  return file.bytes;
}

// AIFF or AIFF-C with one common and one sound data chunk. Rate 44100 as an
// 80-bit extended value.
Bytes AiffFile(uint16_t channels, uint16_t bits, uint32_t frames, const Bytes& samples, const char* compression = nullptr)
{
  CByteWriter common;
  common.bigEndian = true;
  common.U16(channels).U32(frames).U16(bits);
  // The exponent 0x400E less the bias 0x3FFF is 15, and the leading 16 bits of the mantissa are
  // 0xAC44, so the value is 0xAC44 times 2^0 = 44100.
  common.Raw({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
  // Only AIFF-C has a compression type. The two zero bytes after it are an empty compression name,
  // a length byte of 0 and its pad.
  if (compression != nullptr)
    common.Text(compression).U16(0);
  CByteWriter sound;
  sound.bigEndian = true;
  // Offset and block size are 0, so the samples follow at once. They go in as given, without a
  // byte swap: the caller must pass them in the order the compression type calls for.
  sound.U32(0).U32(0).Raw(samples);
  CByteWriter body;
  body.bigEndian = true;
  body.Text(compression != nullptr ? "AIFC" : "AIFF").Chunk("COMM", common.bytes).Chunk("SSND", sound.bytes);
  CByteWriter file;
  file.bigEndian = true;
  file.Text("FORM").U32(body.bytes.size()).Raw(body.bytes);
  return file.bytes;
}

// The extension after its size field is 2 + 4 + 2 + 14 = 22 bytes. Another extensionSize changes
// only the stated number, not the bytes written. The 14 bytes after the tag are filler, yet the
// PCM and float cases must open, so the tag alone has to select the encoding.
Bytes Extensible(uint16_t subTag, uint16_t bits, uint16_t extensionSize = 22)
{
  CByteWriter format;
  format.Raw(FormatBody(WAVE_FORMAT_EXTENSIBLE, 1, 48000, bits)).U16(extensionSize);
  format.U16(bits).U32(4).U16(subTag).Raw(Bytes(14, 0x11));
  return format.bytes;
}

TEST(CWavCodecReadTest, ContainersAndChunkRules)
{
  const Bytes format = FormatBody(WAVE_FORMAT_PCM, 2, 44100, 16);
  const Bytes data = Pcm16Stereo(10);
  Bytes riffSizeZero = RiffFile(format, data);
  riffSizeZero[4] = riffSizeZero[5] = riffSizeZero[6] = riffSizeZero[7] = 0;
  CByteWriter oddChunks;
  // RIFF pads a chunk of odd length with a byte that its size doesn't count. With bodies of 3, 5
  // and 1 bytes, a reader that skips only the stated size loses its place before it reaches the
  // data chunk.
  oddChunks.Chunk("JUNK", Bytes(3, 7)).Chunk("LIST", Bytes(5, 1)).Chunk("bext", Bytes(1, 0));
  CByteWriter late;
  // The reader is expected to refuse data that comes before its format rather than go back for it.
  late.Text("WAVE").Chunk("data", data).Chunk("fmt ", format);
  Bytes fmtAfterData = CByteWriter().Text("RIFF").U32(late.bytes.size()).Raw(late.bytes).bytes;
  CByteWriter junkFirst;
  junkFirst.Text("RF64").U32(0xFFFFFFFF).Text("WAVE").Chunk("JUNK", Bytes(28, 0)).Chunk("fmt ", format);

  struct CCase
  {
    const char* name;
    Bytes file;
    bool readable;
    // Frames the decode must report: 6 or 4 where a stated count is below the 10 frames in the
    // data, and 0 for a file that is refused.
    uint64_t frames;
  } cases[] = {
      {"riff", RiffFile(format, data), true, 10},
      {"riff size 0", riffSizeZero, true, 10},
      {"odd chunks before data", RiffFile(format, data, oddChunks.bytes), true, 10},
      {"fmt after data", fmtAfterData, false, 0},
      {"rf64", Rf64File(format, data), true, 10},
      {"rf64 sample count", Rf64File(format, data, 6), true, 6},
      {"rf64 riff size not all ones", Rf64File(format, data, 0, 100), false, 0},
      {"rf64 without ds64", junkFirst.bytes, false, 0},
      {"wave64", Wave64File(format, data), true, 10},
      {"wave64 fact", Wave64File(format, data, 4), true, 4},
      {"aiff", AiffFile(2, 16, 10, Pcm16Stereo(10)), true, 10},
      {"rifx", RiffFile(FormatBody(WAVE_FORMAT_PCM, 2, 44100, 16, 0, true), data, {}, true), true, 10},
  };
  // Only success and frame count are compared here, so the big-endian rows can reuse the
  // little-endian sample bytes.
  for (const CCase& c : cases)
  {
    const CDecoded decoded = DecodeMemory(c.file);
    EXPECT_EQ(c.readable, decoded.ok) << c.name;
    EXPECT_EQ(c.frames, decoded.frames) << c.name;
  }
  // The same samples whatever the container.
  EXPECT_EQ(DecodeMemory(RiffFile(format, data)).samples, DecodeMemory(Wave64File(format, data)).samples);
  EXPECT_EQ(DecodeMemory(RiffFile(format, data)).samples, DecodeMemory(Rf64File(format, data)).samples);
}

TEST(CWavCodecReadTest, DataSizesAreClampedToTheFile)
{
  // With a 16-byte format body the data size is at offset 40: 12 bytes of RIFF header, 24 of
  // format chunk and 4 of chunk id.
  const Bytes format = FormatBody(WAVE_FORMAT_PCM, 2, 44100, 16);
  Bytes longer = RiffFile(format, Pcm16Stereo(10));
  longer[40] = 0xFF; // data size 255 + ..., more than the file holds
  EXPECT_EQ(10u, DecodeMemory(longer).frames);
  Bytes allOnes = RiffFile(format, Pcm16Stereo(10));
  // Plain RIFF has no ds64 chunk to look in for the real size, so the end of the file sets it.
  allOnes[40] = allOnes[41] = allOnes[42] = allOnes[43] = 0xFF;
  EXPECT_EQ(10u, DecodeMemory(allOnes).frames);
  // 4001 bytes of 16-bit stereo: 1000 whole frames.
  Bytes odd(4001, 0);
  EXPECT_EQ(1000u, DecodeMemory(RiffFile(format, odd)).frames);
}

TEST(CWavCodecReadTest, FormatLimits)
{
  struct CCase
  {
    const char* name;
    Bytes format;
    bool readable;
  } cases[] = {
      {"rate 384000", FormatBody(WAVE_FORMAT_PCM, 1, 384000, 16), true},
      {"rate 384001", FormatBody(WAVE_FORMAT_PCM, 1, 384001, 16), false},
      {"rate 0", FormatBody(WAVE_FORMAT_PCM, 1, 0, 16), false},
      {"0 channels", FormatBody(WAVE_FORMAT_PCM, 0, 48000, 16, 2), false},
      {"256 channels", FormatBody(WAVE_FORMAT_PCM, 256, 48000, 16), true},
      {"257 channels", FormatBody(WAVE_FORMAT_PCM, 257, 48000, 16), false},
      {"65535 channels", FormatBody(WAVE_FORMAT_PCM, 65535, 48000, 8, 65535), false},
      {"64 bits", FormatBody(WAVE_FORMAT_PCM, 1, 48000, 64), true},
      {"65 bits", FormatBody(WAVE_FORMAT_PCM, 1, 48000, 65, 9), false},
      {"block align 0", FormatBody(WAVE_FORMAT_PCM, 1, 48000, 16, 0xFFFF) /* patched below */, false},
      // Whole-byte samples take the frame size from the bits, not the block
      // align; packed ones from the block align, which must split evenly.
      {"16-bit stereo block align 3", FormatBody(WAVE_FORMAT_PCM, 2, 48000, 16, 3), true},
      {"12-bit stereo block align 3", FormatBody(WAVE_FORMAT_PCM, 2, 48000, 12, 3), false},
      {"12-bit stereo block align 4", FormatBody(WAVE_FORMAT_PCM, 2, 48000, 12, 4), true},
      {"a-law 16 bits", FormatBody(WAVE_FORMAT_ALAW, 1, 48000, 16), false},
      {"extensible pcm", Extensible(WAVE_FORMAT_PCM, 16), true},
      {"extensible float", Extensible(WAVE_FORMAT_IEEE_FLOAT, 32), true},
      {"extensible extension 20", Extensible(WAVE_FORMAT_PCM, 16, 20), false},
      {"ms adpcm 3 channels", FormatBody(WAVE_FORMAT_ADPCM, 3, 48000, 4, 512), false},
      // A block smaller than its own header has no room for samples.
      {"ms adpcm block align 6", FormatBody(WAVE_FORMAT_ADPCM, 1, 48000, 4, 6), false},
      {"ms adpcm stereo block align 13", FormatBody(WAVE_FORMAT_ADPCM, 2, 48000, 4, 13), false},
      {"ima block align 3", FormatBody(WAVE_FORMAT_DVI_ADPCM, 1, 48000, 4, 3), false},
      {"ima stereo block align 7", FormatBody(WAVE_FORMAT_DVI_ADPCM, 2, 48000, 4, 7), false},
  };
  // Index 9 is the "block align 0" row, and bytes 12 and 13 of a format body are the block align.
  // A row added above that one must move this index too.
  cases[9].format[12] = cases[9].format[13] = 0;
  // The 1024 data bytes hold at least one whole frame of every format that should open: 256
  // channels of 16 bits take 512 bytes, which makes two frames.
  for (const CCase& c : cases)
    EXPECT_EQ(c.readable, DecodeMemory(RiffFile(c.format, Bytes(1024, 0x40))).ok) << c.name;
}

// Signed samples are divided by 2 to the power of their width less one, so -1 is reached and +1 is
// not: 0x7FFF gives 32767 / 32768. Unsigned 8-bit samples use 127.5 instead, which reaches both
// ends but puts 128 slightly above zero. The 12-bit sample sits in the high bits of its two bytes:
// 0x4000 / 32768 = 0.5.
TEST(CWavCodecReadTest, ScaleFactors)
{
  struct CCase
  {
    const char* name;
    Bytes format;
    Bytes data;
    std::vector<float> expected;
  } cases[] = {
      {"8-bit", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 8), {0, 128, 255}, {-1.0f, 128 * (1.0f / 127.5f) - 1, 1.0f}},
      {"16-bit", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 16), {0x00, 0x80, 0xFF, 0x7F}, {-1.0f, 32767.0f / 32768}},
      {"24-bit", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 24), {0xFF, 0xFF, 0x7F}, {float(1 - 1.0 / 8388608)}},
      {"32-bit", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 32), {0, 0, 0, 0x80}, {-1.0f}},
      {"64-bit", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 64), {0, 0, 0, 0, 0, 0, 0, 0xC0}, {-0.5f}},
      {"a-law", FormatBody(WAVE_FORMAT_ALAW, 1, 8000, 8), {0xD5, 0x55, 0x00}, {8 / 32768.0f, -8 / 32768.0f,
                                                                               -5504 / 32768.0f}},
      {"mu-law", FormatBody(WAVE_FORMAT_MULAW, 1, 8000, 8), {0xFF, 0x7F, 0x00}, {0.0f, 0.0f, -32124 / 32768.0f}},
      {"12-bit in 2 bytes", FormatBody(WAVE_FORMAT_PCM, 1, 8000, 12, 2), {0x00, 0x40}, {0.5f}},
  };
  for (const CCase& c : cases)
  {
    const CDecoded decoded = DecodeMemory(RiffFile(c.format, c.data));
    ASSERT_TRUE(decoded.ok) << c.name;
    // The comparison is exact and covers the sample count as well. Negative zero equals zero here,
    // so the sign of a mu-law zero is not tested.
    EXPECT_EQ(c.expected, decoded.samples) << c.name;
  }
}

// AIFF stores 8-bit samples signed and "raw " stores them unsigned, so the middle is byte 0 in one
// and 128 in the other. Both must give the float of WAV byte 128, 128 / 127.5 - 1, or about
// 0.0039, and not 0.
TEST(CWavCodecReadTest, AiffEightBitSamplesTakeTheWavForm)
{
  const float wave128 = DecodeMemory(RiffFile(FormatBody(WAVE_FORMAT_PCM, 1, 8000, 8), {128})).samples.at(0);
  EXPECT_EQ(wave128, DecodeMemory(AiffFile(1, 8, 1, {0})).samples.at(0));
  EXPECT_EQ(wave128, DecodeMemory(AiffFile(1, 8, 1, {128}, "raw ")).samples.at(0));
  EXPECT_FALSE(DecodeMemory(AiffFile(1, 16, 1, {0, 0}, "ima4")).ok);
  // "sowt": little-endian 16-bit.
  EXPECT_EQ(std::vector<float>{0.5f}, DecodeMemory(AiffFile(1, 16, 1, {0x00, 0x40}, "sowt")).samples);
}

// A mono Microsoft ADPCM file of blocks of 7 header bytes and 4 data bytes.
Bytes MsAdpcmFile(const std::vector<uint8_t>& predictors)
{
  CByteWriter data;
  // The header holds the predictor index, the step 16, then the two starting samples 0x10 and
  // 0x20, each as a little-endian 16-bit number.
  for (uint8_t predictor : predictors)
    data.Raw({predictor, 16, 0, 0x10, 0, 0x20, 0}).Raw({0x12, 0x34, 0x56, 0x78});
  // The block align is 7 + 4 = 11. No coefficient pairs are written, so the reader has to supply
  // the standard ones.
  Bytes format = FormatBody(WAVE_FORMAT_ADPCM, 1, 8000, 4, 11);
  return RiffFile(format, data.bytes);
}

TEST(CWavCodecReadTest, InvalidAdpcmPredictorEndsTheRead)
{
  const CDecoded good = DecodeMemory(MsAdpcmFile({0, 1}));
  ASSERT_TRUE(good.ok);
  EXPECT_EQ(20u, good.frames); // 2 header frames and 8 nibbles per block
  EXPECT_EQ(0x20 / 32768.0f, good.samples[0]); // sample 2 first
  EXPECT_EQ(0x10 / 32768.0f, good.samples[1]);
  // The seven standard pairs have indexes 0 to 6, so 7 selects none. The first block is valid, yet
  // the whole decode must fail.
  EXPECT_FALSE(DecodeMemory(MsAdpcmFile({0, 7})).ok);
}

// Nibbles of 8 grow the step by 3 each: it passes 16 bits within the
// block. The samples are libsndfile's, which keeps the step in 16 bits as
// the block header does.
TEST(CWavCodecReadTest, AnAdpcmStepGrownPast16BitsDecodesAsLibsndfileDecodesIt)
{
  CByteWriter data;
  data.Raw({4, 0x00, 0x04, 0x00, 0x10, 0x00, 0x08});  // predictor 4, step 1024
  // From 1024 the step goes to 3072, 9216, 27648 and then 82944, past 16 bits at the fourth
  // nibble. Every third byte holds nibbles of 1, which shrink the step again, so the nibbles that
  // follow depend on how the overflow was handled.
  for (int k = 0; k < 24; ++k)
    data.Raw({uint8_t(k % 3 == 2 ? 0x11 : 0x88)});
  // The full format of the kind: samples per block and the 7 standard
  // coefficient pairs, which libsndfile asks for.
  CByteWriter format;
  // The extension is 2 + 2 + 7 * 4 = 32 bytes. One block of 7 + 24 = 31 bytes holds 2 header
  // samples and 48 nibbles, hence 50 samples.
  format.Raw(FormatBody(WAVE_FORMAT_ADPCM, 1, 8000, 4, 31)).U16(32).U16(50).U16(7);
  for (const auto& [first, second] : {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}})
    format.U16(uint16_t(first)).U16(uint16_t(second));
  const Bytes file = RiffFile(format.bytes, data.bytes);
  const CDecoded ours = DecodeMemory(file);
  ASSERT_TRUE(ours.ok);
  const Korva::Testing::SReferenceDecode reference =
    Korva::Testing::DecodeWithLibSndfile(file.data(), file.size(), {SF_FORMAT_WAV});
  ASSERT_TRUE(reference.opened);
  ASSERT_EQ(reference.samples.size(), 50u);
  EXPECT_EQ(ours.samples, reference.samples);
}

// Allocation callbacks that remember the largest block asked for.
size_t gLargestAllocation = 0;
// Keeps a running maximum and never clears it, so a test has to reset gLargestAllocation before
// each decode it measures.
void* TrackedMalloc(size_t size, void*)
{
  gLargestAllocation = std::max(gLargestAllocation, size);
  return std::malloc(size);
}

// A stated frame count beyond the data makes the file unreadable, whereas an oversized data chunk
// in plain RIFF is cut to the file. The counts include one so large that multiplying it by the
// frame size wraps in 64 bits.
TEST(CWavCodecReadTest, StatedCountsNeverSizeAnAllocationBeyondTheFile)
{
  const Bytes format = FormatBody(WAVE_FORMAT_PCM, 2, 44100, 16);
  const Bytes data = Pcm16Stereo(10);
  CByteWriter hugeChunk;
  hugeChunk.Text("JUNK").U32(0xFFFFFFF0);
  Bytes wrappingFormat = Wave64File(format, data);
  // Bytes 56 to 63 are the format chunk's size: 24 bytes of outer header, the 16-byte wave id and
  // the chunk's own 16-byte id come before it.
  std::fill(wrappingFormat.begin() + 56, wrappingFormat.begin() + 64, 0xFF);
  // The data's end, position plus size, wraps past 2^64 to before the file's end.
  Bytes wrappingData = Rf64File(format, data, uint64_t(1) << 40);
  std::fill(wrappingData.begin() + 28, wrappingData.begin() + 36, 0xFF);
  struct CCase
  {
    const char* name;
    Bytes file;
  } cases[] = {
      {"ds64 sample count", Rf64File(format, data, uint64_t(1) << 40)},
      {"ds64 count that overflows the size", Rf64File(format, data, UINT64_MAX / 2)},
      {"ds64 count with a data size of 2^64 - 1", wrappingData},
      {"wave64 fact count", Wave64File(format, data, uint64_t(1) << 40)},
      {"aiff frame count", AiffFile(2, 16, 0xFFFFFFFF, data)},
      {"chunk size past the end", RiffFile(format, {}, hugeChunk.bytes)},
      // Skipped with one seek, not billions of 32-bit ones.
      {"wave64 chunk of 2^62 bytes", Wave64File(format, data, 0, uint64_t(1) << 62)},
      {"wave64 chunk of 2^64 - 1 bytes", Wave64File(format, data, 0, UINT64_MAX)},
      // Its end would wrap to before the chunk, and the walk would loop.
      {"wave64 format chunk of 2^64 - 1 bytes", wrappingFormat},
      {"unknown tag", RiffFile(FormatBody(0x55, 2, 44100, 16), data)},
      {"bits not whole bytes per channel", RiffFile(FormatBody(WAVE_FORMAT_PCM, 256, 44100, 1, 1), Bytes(64, 1))},
  };
  for (const CCase& c : cases)
  {
    gLargestAllocation = 0;
    EXPECT_FALSE(DecodeMemory(c.file, TrackedMalloc).ok) << c.name;
    // Four times the file leaves room for 8-bit samples that grow into 4-byte floats, but not for
    // a buffer sized from a stated count.
    EXPECT_LE(gLargestAllocation, 4 * c.file.size()) << c.name;
  }
}

// Every prefix of files of every container and encoding: the reader fails,
// or delivers the first frames of the whole file exactly.
TEST(CWavCodecReadTest, TruncatedFilesFailCleanlyOrGiveAPrefix)
{
  std::vector<Bytes> files = {MsAdpcmFile({0, 1, 2}), AiffFile(2, 16, 10, Pcm16Stereo(10)),
                              Wave64File(FormatBody(WAVE_FORMAT_PCM, 2, 44100, 16), Pcm16Stereo(10), 10)};
  // Without the tools the whole test is skipped, including the three files built in memory above.
  if (!HaveTool("sox") || !HaveTool("sndfile-convert"))
    GTEST_SKIP() << "sox or sndfile-convert is not installed";
  Korva::Testing::CTestFolder folder;
  const std::string source = folder.Join("source.wav");
  // The -R option makes the noise repeatable. At 8000 Hz, 0.003 seconds is 24 frames; the source
  // is short because each file is decoded once for every possible length.
  ASSERT_TRUE(RunTool("sox -R -n -r 8000 -c 2 -b 16 " + Quote(source) + " synth 0.003 whitenoise gain -2"));
  const char* soxForms[] = {"-t wav -e unsigned -b 8", "-t wav -b 24",     "-t wav -e floating-point -b 64",
                            "-t wav -e a-law",         "-t wav -e ima-adpcm", "-t wav -e ms-adpcm",
                            "-t wav -B -b 32",         "-t w64",              "-t aiff -b 8",
                            "-t aifc -e floating-point"};
  for (const char* options : soxForms)
  {
    // Each pass overwrites the same file, so its bytes are read into memory before the next. The
    // name has no extension, which leaves the container to the -t option.
    const std::string file = folder.Join("fixture");
    ASSERT_TRUE(RunTool("sox -R " + Quote(source) + " " + options + " " + Quote(file)));
    files.push_back(ReadFileBytes(file));
  }
  ASSERT_TRUE(RunTool("sndfile-convert -pcm16 " + Quote(source) + " " + Quote(folder.Join("fixture.rf64"))));
  files.push_back(ReadFileBytes(folder.Join("fixture.rf64")));
  ASSERT_GT(files.size(), 10u);
  for (const Bytes& file : files)
  {
    const CDecoded whole = DecodeMemory(file);
    ASSERT_TRUE(whole.ok);
    for (size_t length = 0; length < file.size(); ++length)
    {
      const Bytes prefix(file.begin(), file.begin() + long(length));
      const CDecoded part = DecodeMemory(prefix);
      if (!part.ok)
        continue;
      // This check must come first: std::equal with three iterators reads as many samples from
      // whole as part has, and would run past the end if part were longer.
      ASSERT_LE(part.frames, whole.frames) << length;
      ASSERT_TRUE(std::equal(part.samples.begin(), part.samples.end(), whole.samples.begin())) << length;
    }
  }
}

// The value is the top 16 bits of the mantissa scaled by the exponent: 0x400F is one step above
// 0x400E, so 0xBB80 = 48000 doubles to 96000. The top bit of the first byte is the sign, and the
// largest exponent, 0x7FFF, saturates to INT64_MAX.
TEST(CWavCodecReadTest, ExtendedToInt64)
{
  struct CCase
  {
    uint8_t bytes[10];
    int64_t expected;
  } cases[] = {
      {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
      {{0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 96000},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, INT64_MAX},
      {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, -44100},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(c.expected, ExtendedToInt64(c.bytes));
}

TEST(CWavCodecReadTest, OpenFileReportsNothingOnFailure)
{
  Korva::Testing::CTestFolder folder;
  // The outputs start at 7 so that the zeros checked below can only come from the failed call.
  uint32_t channels = 7, rate = 7;
  uint64_t frames = 7;
  EXPECT_EQ(nullptr, CWavCodec::OpenFileAndReadAllFloat(folder.Join("none.wav").c_str(), &channels, &rate, &frames,
                                                        nullptr));
  EXPECT_EQ(0u, channels + rate + frames);
  // A null path, with null for every output, must also return null.
  EXPECT_EQ(nullptr, CWavCodec::OpenFileAndReadAllFloat(nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace Korva::Audio
