// The bytes of the block format: compact number forms, sub-block framing,
// header acceptance, the block checksum and the decorrelation sub-block.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

// Checks the byte-level helpers of the block format, mostly by feeding what a writer makes to its
// matching reader and by feeding hand-made bytes to a reader that must refuse them. The framing
// tests share one scheme: a position starts behind the header, the appender moves it forward, and
// the walker reads up to where it stopped. Only the checksum test starts from a block of the real
// encoder. There the order counts, because the checksum covers the header and so the final block
// size has to be stored first. The tests share no state and can run in any order.
TEST(StreamCodecFormat, CompactFormsStoreAndRestoreAsTabled)
{
  struct SCase
  {
    const char* form;
    int32_t value;
    int32_t stored;
    int32_t restored;
  };
  // The stored forms lose precision, so the restored value often differs from the input: signed 20
  // is stored as 17 and comes back as 19, and weight 0 comes back as 56. Out-of-range weights are
  // clamped, so 5000 gives the same code 7 as 1024.
  const SCase cases[] = {
      {"signed", -16, -16, -16}, {"signed", 16, 16, 16},       {"signed", 17, 16, 16},     {"signed", 20, 17, 19},
      {"signed", -20, -17, -19}, {"weight", 1024, 7, 959},     {"weight", -1024, -8, -968}, {"weight", 0, 0, 56},
      {"weight", 5000, 7, 959},  {"unsigned", 32, 32, 32},     {"unsigned", 33, 32, 32},   {"unsigned", 34, 33, 34},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.value));
    if (std::string(c.form) == "signed")
    {
      EXPECT_EQ(CompactSignedEncode(c.value), c.stored);
      EXPECT_EQ(CompactSignedDecode(int8_t(c.stored)), c.restored);
    }
    else if (std::string(c.form) == "weight")
    {
      EXPECT_EQ(Weight4Encode(c.value), c.stored);
      EXPECT_EQ(Weight4Decode(int8_t(c.stored)), c.restored);
    }
    else
    {
      EXPECT_EQ(CompactUnsignedEncode(uint32_t(c.value)), c.stored);
      EXPECT_EQ(CompactUnsignedDecode(uint8_t(c.stored)), uint32_t(c.restored));
    }
  }
}

// The encoder stores restored values again and codes from them: storing a
// restored value must give back the same byte, or encoder and decoder part.
TEST(StreamCodecFormat, RestoredCompactValuesStoreToTheSameByte)
{
  // These are all sixteen values a signed 4-bit code can take, so the whole range of the weight
  // form is covered.
  for (int n = -8; n <= 7; ++n)
    EXPECT_EQ(Weight4Encode(Weight4Decode(int8_t(n))), n);
  // Restored values are compared here, not bytes, so two codes that restore to the same value
  // would both be accepted.
  for (int b = -124; b <= 124; ++b)
    EXPECT_EQ(CompactSignedDecode(CompactSignedEncode(CompactSignedDecode(int8_t(b)))), CompactSignedDecode(int8_t(b)))
        << b;
  for (int b = 0; b < 241; ++b)
    EXPECT_EQ(CompactUnsignedDecode(CompactUnsignedEncode(CompactUnsignedDecode(uint8_t(b)))),
              CompactUnsignedDecode(uint8_t(b)))
        << b;
}

TEST(StreamCodecFormat, SubBlockFramingPicksTheSizeFormAndPads)
{
  struct SCase
  {
    size_t length;
    size_t total;
    uint8_t idByte;
  };
  // The size is counted in 2-byte words. 510 bytes are 255 words, the most one size byte holds, so
  // the total is 2 + 510 = 512. 511 bytes round up to 256 words and need three size bytes: 4 + 511
  // + 1 pad = 516. The id byte then carries 0x40 for an odd length and 0x80 for the large form, so
  // 0x0A becomes 0xCA.
  const SCase cases[] = {{0, 2, 0x0A}, {1, 4, 0x4A}, {510, 512, 0x0A}, {511, 516, 0xCA}, {512, 516, 0x8A}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.length);
    // The block is filled with 0xEE so that a pad byte of 0 can only come from the appender.
    std::vector<uint8_t> data(c.length, 0xAB), block(kStreamHeaderBytes + 600, 0xEE);
    size_t position = kStreamHeaderBytes;
    ASSERT_TRUE(AppendStreamSubBlock(block.data(), block.size(), &position, IdMainBitstream, data.data(), data.size()));
    EXPECT_EQ(position - kStreamHeaderBytes, c.total);
    EXPECT_EQ(block[kStreamHeaderBytes], c.idByte);
    if (c.length & 1)
    {
      EXPECT_EQ(block[position - 1], 0) << "pad byte";
    }
    // The walker's end is the written position, not the buffer size; otherwise it would read the
    // 0xEE filler as further sub-blocks.
    StreamSubBlockWalker walker{block.data(), position, kStreamHeaderBytes};
    StreamSubBlock sub;
    ASSERT_EQ(walker.Next(sub), StreamSubBlockWalker::EStep::Found);
    EXPECT_EQ(sub.id, IdMainBitstream);
    // The length comes back without the pad byte, since the odd flag takes one off the word count:
    // 1 byte is stored as one word and read as 1.
    EXPECT_EQ(sub.length, c.length);
    EXPECT_EQ(walker.Next(sub), StreamSubBlockWalker::EStep::End);
  }
  // Seven bytes need 2 + 7 + 1 = 10, but only 8 are left behind the header. A failed append must
  // leave the position alone, so that the caller's block still ends where it did.
  uint8_t small[kStreamHeaderBytes + 8] = {};
  size_t position = kStreamHeaderBytes;
  EXPECT_FALSE(AppendStreamSubBlock(small, sizeof small, &position, IdEntropy, small, 7)) << "does not fit";
  EXPECT_EQ(position, kStreamHeaderBytes);
}

TEST(StreamCodecFormat, WalkerRefusesSubBlocksThatLeaveTheBlock)
{
  struct SCase
  {
    const char* name;
    std::vector<uint8_t> bytes;  // after the header
  };
  // In turn: three words announced with four bytes left, a large form with one of its three size
  // bytes, an id with no size, and an odd flag on zero words, which would make the length -1. Each
  // must be told apart from a regular end.
  const SCase cases[] = {
      {"size beyond the end", {0x0A, 0x03, 1, 2, 3, 4}},
      {"large size cut off", {0x8A, 0x01}},
      {"lone id byte", {0x0A}},
      {"odd size with no data", {0x4A, 0x00}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(kStreamHeaderBytes, 0);
    block.insert(block.end(), c.bytes.begin(), c.bytes.end());
    StreamSubBlockWalker walker{block.data(), block.size(), kStreamHeaderBytes};
    StreamSubBlock sub;
    EXPECT_EQ(walker.Next(sub), StreamSubBlockWalker::EStep::Truncated);
  }
}

TEST(StreamCodecFormat, HeaderAcceptance)
{
  const auto header = [](uint16_t blockSize, uint16_t blockSamples, const char* magic = "wpsb") {
    std::vector<uint8_t> bytes(kStreamHeaderBytes);
    StreamBlockHeader h{};
    std::memcpy(h.magic, magic, 4);
    h.blockSize = blockSize;
    h.blockSamples = blockSamples;
    StoreStreamHeader(h, bytes.data());
    return bytes;
  };
  // Accepted sizes are even and run from 6 to 0x3FFE, and a block holds at most 8191 samples. Zero
  // samples are allowed.
  EXPECT_TRUE(IsValidStreamHeader(header(6, 0).data()));
  EXPECT_TRUE(IsValidStreamHeader(header(0x3FFE, 8191).data()));
  EXPECT_FALSE(IsValidStreamHeader(header(0x4000, 100).data()));
  EXPECT_FALSE(IsValidStreamHeader(header(7, 100).data()));
  EXPECT_FALSE(IsValidStreamHeader(header(4, 100).data()));
  EXPECT_FALSE(IsValidStreamHeader(header(6, 8192).data()));
  EXPECT_FALSE(IsValidStreamHeader(header(6, 1, "wvpk").data()));
}

TEST(StreamCodecFormat, ChecksumCoversTheStoredHeaderAndCatchesDamage)
{
  // 200 interleaved values are 100 stereo frames, just the block length asked for, so the bytes
  // can be treated as a single block.
  const SEncoded encoded = Encode(IntegerConfig(2, 48000, 16, 2, 100), std::vector<int32_t>(200, 1234));
  ASSERT_TRUE(encoded.ok);
  // Without the CRC-32, which also sees every change made here.
  std::vector<uint8_t> block = WithoutBlockCrc32(encoded.bytes);
  // The position keeps the old end while the block grows by six bytes: id, word count and a 4-byte
  // checksum.
  size_t position = block.size();
  block.resize(block.size() + 6);
  // The final size goes into the header before the checksum is taken.
  const uint16_t blockSize = uint16_t(block.size() - 6);
  block[4] = uint8_t(blockSize);
  block[5] = uint8_t(blockSize >> 8);
  ASSERT_TRUE(AppendStreamBlockChecksum(block.data(), block.size(), &position));
  EXPECT_EQ(position, block.size());
  // Byte 11 is the top byte of the little-endian flags, hence the shift by 24.
  EXPECT_TRUE(block[11] & (HasChecksum >> 24));
  EXPECT_TRUE(ValidateStreamBlock(block.data(), block.size(), true));
  // By hand: 3 x checksum + each little-endian word, from 0xFFFFFFFF.
  uint32_t checksum = 0xFFFFFFFF;
  // The loop stops before the last six bytes, so the checksum sub-block's own id and size are not
  // summed.
  for (size_t i = 0; i + 6 < block.size(); i += 2)
    checksum = checksum * 3 + uint32_t(block[i] | block[i + 1] << 8);
  EXPECT_EQ(checksum, uint32_t(block[block.size() - 4] | block[block.size() - 3] << 8 |
                               block[block.size() - 2] << 16 | uint32_t(block[block.size() - 1]) << 24));
  // The offsets hit the magic, the flags, a byte further in and the last word before the checksum.
  // A wrong magic is refused either way; the other three changes are seen only when the checksum
  // is verified.
  for (size_t at : {size_t(2), size_t(9), size_t(20), block.size() - 8})
  {
    std::vector<uint8_t> damaged = block;
    damaged[at] ^= 0x10;
    EXPECT_FALSE(ValidateStreamBlock(damaged.data(), damaged.size(), true)) << at;
    EXPECT_EQ(ValidateStreamBlock(damaged.data(), damaged.size(), false), at != 2) << at;
  }
  // The 2-byte form holds the folded low 16 bits.
  std::vector<uint8_t> folded = block;
  folded.resize(block.size() - 2);
  // The sub-block now holds one word instead of two, and the header size changes with it, so the
  // sum has to be taken anew below.
  folded[folded.size() - 3] = 0x01;  // one word of data
  const uint16_t foldedSize = uint16_t(folded.size() - 6);
  folded[4] = uint8_t(foldedSize);
  folded[5] = uint8_t(foldedSize >> 8);
  const uint32_t sum = StreamBlockChecksum(folded.data(), folded.size() - 4);
  // Folding XORs the upper half into the lower: a sum of 0x12345678 gives 0x5678 ^ 0x1234 =
  // 0x444C, stored as 4C 44.
  folded[folded.size() - 2] = uint8_t(sum ^ (sum >> 16));
  folded[folded.size() - 1] = uint8_t((sum ^ (sum >> 16)) >> 8);
  EXPECT_TRUE(ValidateStreamBlock(folded.data(), folded.size(), true));
}

TEST(StreamCodecFormat, DecorrelationTermCodesRoundTripAndBadOnesAreRefused)
{
  struct SCase
  {
    std::vector<int32_t> terms;
    bool mono;
  };
  const SCase cases[] = {{{18, 17, 1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3}, false}, {{17, 3, 18}, true}, {{8}, true}};
  for (const SCase& c : cases)
  {
    StreamDecorrPasses passes{};
    passes.count = int(c.terms.size());
    for (int k = 0; k < passes.count; ++k)
    {
      passes.passes[k].term = c.terms[size_t(k)];
      passes.passes[k].delta = 5;
      passes.passes[k].weightA = 300 - 40 * k;
      passes.passes[k].weightB = c.mono ? 0 : -200 + 30 * k;
      for (int e = 0; e < 8; ++e)
        passes.passes[k].samplesA[e] = 1000 * (e + 1), passes.passes[k].samplesB[e] = c.mono ? 0 : -7 * e;
    }
    uint8_t data[64];
    // The writer replaces values in `passes` by what the reader will restore, so the comparisons
    // below must use `passes` after this call and not the numbers set above.
    const int length = WriteStreamDecorrelation(passes, EStreamPresetTable::High, c.mono, true, data);
    EXPECT_TRUE(data[0] & 0x80) << "explicit form";
    StreamDecorrPasses read{};
    ASSERT_TRUE(ReadStreamDecorrelation(read, c.mono, true, data, uint32_t(length)));
    ASSERT_EQ(read.count, passes.count);
    for (int k = 0; k < read.count; ++k)
    {
      EXPECT_EQ(read.passes[k].term, passes.passes[k].term);
      EXPECT_EQ(read.passes[k].delta, 5);
      EXPECT_EQ(read.passes[k].weightA, passes.passes[k].weightA) << "the writer keeps the restored weight";
      EXPECT_EQ(read.passes[k].weightB, passes.passes[k].weightB);
      for (int e = 0; e < 8; ++e)
        EXPECT_EQ(read.passes[k].samplesA[e], passes.passes[k].samplesA[e]) << k << " " << e;
    }
    EXPECT_FALSE(ReadStreamDecorrelation(read, c.mono, true, data, uint32_t(length - 1))) << "cut short";
  }
  // Codes 3 (term 0), 12 and 13 are invalid; negative terms in mono data too.
  for (const uint8_t code : {uint8_t(3), uint8_t(12), uint8_t(13)})
  {
    // 0x81 is the explicit form with one pass, and the term code sits in the upper four bits of
    // the next byte, so code 12 makes 0xC2.
    const uint8_t data[] = {0x81, uint8_t(2 | (code << 4)), 0x00};
    StreamDecorrPasses read{};
    EXPECT_FALSE(ReadStreamDecorrelation(read, true, true, data, 3)) << int(code);
  }
  // Code 2 lies just below the code for term 0 and so stands for a negative term.
  const uint8_t negativeMono[] = {0x81, uint8_t(2 | (2 << 4)), 0x00, 0x00};
  StreamDecorrPasses read{};
  EXPECT_FALSE(ReadStreamDecorrelation(read, true, true, negativeMono, 4));
  // The count is in the low five bits, and 0x11 gives 17, one more than is accepted.
  EXPECT_FALSE(ReadStreamDecorrelation(read, true, true, (const uint8_t[]){0x11}, 1)) << "17 passes";
  const uint8_t none[] = {0x00};
  EXPECT_TRUE(ReadStreamDecorrelation(read, true, true, none, 1));
  EXPECT_EQ(read.count, 0);
}

TEST(StreamCodecFormat, PassesOfAPresetEntryUseThePresetForm)
{
  const StreamPresetTable& table = GetStreamPresetTable(EStreamPresetTable::VeryHigh);
  StreamDecorrPasses passes{};
  passes.count = 4;
  for (int k = 0; k < 4; ++k)
  {
    // The term goes through the same mapping the codec applies to table entries, so that the
    // writer can recognise the entry.
    passes.passes[k].term = StreamPresetTerm(table.entries[3].terms[k], false, false);
    passes.passes[k].delta = table.entries[3].delta;
  }
  uint8_t data[64];
  const int length = WriteStreamDecorrelation(passes, EStreamPresetTable::VeryHigh, false, false, data);
  EXPECT_EQ(data[0] & 0x80, 0);
  // Bits 5 and 6 hold the table, and the byte after holds the entry. An earlier entry with the
  // same terms may be found first, which is why any index up to 3 will do.
  EXPECT_EQ((data[0] >> 5) & 3, 3);
  EXPECT_LE(data[1], 3) << "the first entry with these terms";
  StreamDecorrPasses read{};
  ASSERT_TRUE(ReadStreamDecorrelation(read, false, false, data, uint32_t(length)));
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(read.passes[k].term, passes.passes[k].term);
  // 0x64 is table 3 shifted by five plus a count of 4, so the first byte is valid and the entry
  // number is what gets refused.
  EXPECT_FALSE(ReadStreamDecorrelation(read, false, false, (const uint8_t[]){0x64, 64, 0, 0, 0, 0}, 6))
      << "entry 64 is outside the table";
}

} // namespace
