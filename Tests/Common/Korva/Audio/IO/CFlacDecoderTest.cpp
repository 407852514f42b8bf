// Streams written bit by bit, for the cases of the format that an encoder
// does not make on demand: every header code, the stereo decorrelations at
// their extremes, 33-bit side channels, damaged and hostile frames.
#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace Korva::Testing {
namespace {

using Audio::CFlacDecoder;

// Frame header code for 16 bits per sample, as in the depth table further down.
constexpr uint32_t kDepthCode16 = 4;
// Code 0 puts no rate in the frame header and refers to the one in STREAMINFO.
constexpr uint32_t kRateFromStreamInfo = 0;

// A mono 16-bit stream of constant frames of the given block size codes.
std::vector<uint8_t> ConstantFrames(const std::vector<std::pair<uint32_t, uint32_t>>& codesAndFields,
                                    uint16_t maxBlockSize = 65535)
{
  CFlacStreamWriter writer;
  // The last argument is the total of samples; 0 means unknown, so the stream may end after any
  // frame.
  writer.StreamHeader(44100, 1, 16, maxBlockSize, 0);
  uint32_t number = 0;
  for (const auto& [code, field] : codesAndFields)
  {
    writer.BeginFrame(code, kRateFromStreamInfo, 0, kDepthCode16, number++);
    // Codes 6 and 7 carry the block size less one in 8 or 16 extra bits. They belong before
    // EndFrameHeader, because the header's CRC-8 covers them.
    if (code == 6)
      writer.Bits(field, 8);
    else if (code == 7)
      writer.Bits(field, 16);
    writer.EndFrameHeader();
    // The number has already been stepped, so the first frame holds 100, the second 200.
    writer.ConstantSubframe(static_cast<int64_t>(number) * 100, 16);
    writer.EndFrame();
  }
  return writer.Data();
}

TEST(CFlacDecoder, BlockSizeCodesGiveTheirSizes)
{
  // Code 5 gives 576 << 3 = 4608 and code 15 gives 256 << 7 = 32768. With codes 6 and 7 the size
  // is the field plus one: 255 gives 256, and 65534 gives 65535, the largest size allowed.
  const struct
  {
    uint32_t code, field, size;
  } cases[] = {{1, 0, 192}, {2, 0, 576}, {5, 0, 4608}, {8, 0, 256}, {15, 0, 32768}, {6, 255, 256}, {6, 0, 1},
               {7, 65534, 65535}, {7, 999, 1000}};
  for (const auto& c : cases)
  {
    const SDecoded decoded = DecodeFlac(ConstantFrames({{c.code, c.field}}));
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.frames, c.size) << "code " << c.code << " field " << c.field;
    EXPECT_FALSE(decoded.report.endedEarly);
  }
}

TEST(CFlacDecoder, SampleRateCodesOfTheFrameHeaderAreRead)
{
  // Code 12 counts in kHz, 13 in Hz and 14 in tens of Hz, so 48, 44100 and 4410 stand for 48000,
  // 44100 and 44100. The bits column is the width of the extra field, 0 for none.
  const struct
  {
    uint32_t code, field, bits, rate;
  } cases[] = {{4, 0, 0, 8000}, {9, 0, 0, 44100}, {11, 0, 0, 96000}, {12, 48, 8, 48000}, {13, 44100, 16, 44100},
               {14, 4410, 16, 44100}};
  for (const auto& c : cases)
  {
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 1, 16, 4096, 0);
    writer.BeginFrame(1, c.code, 0, kDepthCode16, 0);
    if (c.bits != 0)
      writer.Bits(c.field, c.bits);
    writer.EndFrameHeader();
    // The source points into the writer's bytes, so the writer must stay unchanged until the
    // decoder is closed.
    SMemorySource source{writer.Data().data(), writer.Size(), 0};
    CFlacDecoder* decoder = CFlacDecoder::Open(&SMemorySource::Read, &SMemorySource::Seek, &source);
    ASSERT_NE(decoder, nullptr);
    // Reads just the header, which is why the stream needs no subframe after it.
    ASSERT_TRUE(CFlacDecoder::NextFrameHeader(*decoder));
    EXPECT_EQ(decoder->frame.sampleRate, c.rate) << "code " << c.code;
    EXPECT_EQ(decoder->frame.blockSize, 192);
    CFlacDecoder::Close(decoder);
  }
}

// Left and right at the ends of the range, through every decorrelation.
TEST(CFlacDecoder, StereoDecorrelationsRestoreLeftAndRight)
{
  const std::vector<int64_t> left = {32767, -32768, 1, -1, 0, 12345, -32768, 32767};
  const std::vector<int64_t> right = {-32768, 32767, 0, 0, -1, -12346, -32768, 32767};
  // Assignment 1 codes left and right as they are, 8 left and side, 9 side and right, 10 mid and
  // side.
  for (uint32_t assignment : {1u, 8u, 9u, 10u})
  {
    std::vector<int64_t> first, second;
    for (size_t i = 0; i < left.size(); ++i)
    {
      // For 12345 and -12346 the side is 24691 and the mid is -1 >> 1 = -1. Twice the mid with the
      // side's low bit set is -1 again, and (-1 + 24691) / 2 = 12345 gives left back.
      const int64_t side = left[i] - right[i];
      // Mid drops its low bit; the side's low bit brings it back.
      const int64_t mid = (left[i] + right[i]) >> 1;
      first.push_back(assignment == 1 ? left[i] : assignment == 8 ? left[i] : assignment == 9 ? side : mid);
      second.push_back(assignment == 1 ? right[i] : assignment == 9 ? right[i] : side);
    }
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 2, 16, 4096, left.size());
    writer.BeginFrame(7, 0, assignment, kDepthCode16, 0);
    writer.Bits(left.size() - 1, 16);
    writer.EndFrameHeader();
    // The side channel takes one bit more than the stream: 32767 - (-32768) = 65535 does not fit
    // in 16 signed bits. It comes first in assignment 9 and second in 8 and 10.
    writer.VerbatimSubframe(first, assignment == 9 ? 17 : 16);
    writer.VerbatimSubframe(second, assignment == 8 || assignment == 10 ? 17 : 16);
    writer.EndFrame();
    const SDecoded decoded = DecodeFlac(writer.Data());
    ASSERT_EQ(decoded.frames, left.size()) << "assignment " << assignment;
    for (size_t i = 0; i < left.size(); ++i)
    {
      EXPECT_EQ(decoded.samples[2 * i], ExpectedFloat(static_cast<int32_t>(left[i]), 16)) << assignment << " " << i;
      EXPECT_EQ(decoded.samples[2 * i + 1], ExpectedFloat(static_cast<int32_t>(right[i]), 16)) << assignment << " " << i;
    }
  }
  // Ties the expected values to a fixed point: the lowest sample is exactly -1.
  EXPECT_EQ(ExpectedFloat(-32768, 16), -1.0f);
}

// A 32-bit stream may code its side channel in 33 bits: full-scale left and
// right of opposite signs need all of them.
TEST(CFlacDecoder, ThirtyTwoBitStreamsDecodeSideChannelsOf33Bits)
{
  const int64_t kMin = std::numeric_limits<int32_t>::min();
  const int64_t kMax = std::numeric_limits<int32_t>::max();
  const std::vector<int64_t> left = {kMax, kMin, kMax, -1, 0, 123456789};
  const std::vector<int64_t> right = {kMin, kMax, kMax, 0, kMin, -987654321};
  for (uint32_t assignment : {8u, 9u, 10u})
  {
    std::vector<int64_t> first, second;
    for (size_t i = 0; i < left.size(); ++i)
    {
      // The largest side here is 2^32 - 1, which needs 33 signed bits; the 64-bit inputs keep the
      // difference and the sum from overflowing.
      const int64_t side = left[i] - right[i];
      const int64_t mid = (left[i] + right[i]) >> 1;
      first.push_back(assignment == 8 ? left[i] : assignment == 9 ? side : mid);
      second.push_back(assignment == 9 ? right[i] : side);
    }
    CFlacStreamWriter writer;
    writer.StreamHeader(96000, 2, 32, 4096, left.size());
    writer.BeginFrame(6, 0, assignment, 7, 0);
    writer.Bits(left.size() - 1, 8);
    writer.EndFrameHeader();
    // The 33-bit channel is the first one for side and right, and the second one for the other two
    // assignments.
    writer.VerbatimSubframe(first, assignment == 9 ? 33 : 32);
    writer.VerbatimSubframe(second, assignment == 9 ? 32 : 33);
    writer.EndFrame();
    const SDecoded decoded = DecodeFlac(writer.Data());
    ASSERT_EQ(decoded.frames, left.size()) << "assignment " << assignment;
    for (size_t i = 0; i < left.size(); ++i)
    {
      EXPECT_EQ(decoded.samples[2 * i], ExpectedFloat(static_cast<int32_t>(left[i]), 32));
      EXPECT_EQ(decoded.samples[2 * i + 1], ExpectedFloat(static_cast<int32_t>(right[i]), 32));
    }
  }
}

TEST(CFlacDecoder, DepthCodesOfTheFrameHeaderMatchTheStream)
{
  // Codes 1 to 7 but 3: 8, 12, 16, 20, 24 and 32 bits.
  const struct
  {
    uint32_t code, depth;
  } cases[] = {{1, 8}, {2, 12}, {4, 16}, {5, 20}, {6, 24}, {7, 32}};
  for (const auto& c : cases)
  {
    // The highest sample of the depth: 127 for 8 bits, which decodes to 127/128, while the lowest,
    // -128, decodes to -1.
    const int64_t peak = (int64_t{1} << (c.depth - 1)) - 1;
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 1, c.depth, 4096, 3);
    writer.BeginFrame(6, 0, 0, c.code, 0);
    writer.Bits(2, 8);
    writer.EndFrameHeader();
    writer.VerbatimSubframe({peak, -peak - 1, 1}, c.depth);
    writer.EndFrame();
    const SDecoded decoded = DecodeFlac(writer.Data());
    ASSERT_EQ(decoded.frames, 3u) << c.depth;
    // Divides in double, since a float cannot hold the peaks of the greatest depth exactly.
    EXPECT_EQ(decoded.samples[0], static_cast<float>(static_cast<double>(peak) / (peak + 1.0))) << c.depth;
    EXPECT_EQ(decoded.samples[1], -1.0f) << c.depth;
  }
}

TEST(CFlacDecoder, WastedBitsAreRestored)
{
  CFlacStreamWriter writer;
  writer.StreamHeader(44100, 1, 16, 4096, 4);
  writer.BeginFrame(6, 0, 0, kDepthCode16, 0);
  writer.Bits(3, 8);
  writer.EndFrameHeader();
  // Every sample is a multiple of 4, so its two low bits are zero and can be left out of the
  // subframe; the decoder has to shift them back in. 400 is thus coded as 100 and must come out as
  // 400.
  writer.VerbatimSubframe({400, -32768, 4, 32764}, 16, 2);
  writer.EndFrame();
  const SDecoded decoded = DecodeFlac(writer.Data());
  ASSERT_EQ(decoded.frames, 4u);
  EXPECT_EQ(decoded.samples[0], ExpectedFloat(400, 16));
  EXPECT_EQ(decoded.samples[1], -1.0f);
  EXPECT_EQ(decoded.samples[3], ExpectedFloat(32764, 16));
}

// A fixed predictor of order 2 over Rice and escaped partitions: an escape of
// width 0 gives zero residuals, and a Rice parameter of 0 with long runs of
// zero bits crosses several words.
TEST(CFlacDecoder, ResidualPartitionsOfEveryKind)
{
  const uint32_t blockSize = 64;
  CFlacStreamWriter writer;
  writer.StreamHeader(44100, 1, 16, 4096, blockSize);
  writer.BeginFrame(6, 0, 0, kDepthCode16, 0);
  writer.Bits(blockSize - 1, 8);
  writer.EndFrameHeader();
  // A subframe starts with a zero bit, six bits of type and a flag for wasted bits; it is spelled
  // out here because the partitions after it are mixed by hand.
  writer.Bits(0, 1);
  writer.Bits(8 + 2, 6);  // fixed, order 2
  writer.Bits(0, 1);
  // An order 2 predictor needs two plain samples to start from.
  writer.Signed(10, 16);
  writer.Signed(20, 16);
  writer.Bits(0, 2);  // Rice, 4-bit parameters
  writer.Bits(2, 4);  // 4 partitions of 16
  std::vector<int32_t> residuals;
  // With 4-bit parameters, 15 is the escape: a 5-bit width follows, and the residuals are stored
  // as plain signed numbers of that width.
  writer.Bits(15, 4);  // escaped...
  writer.Bits(0, 5);   // ...of width 0
  // The first partition has 16 - 2 = 14 residuals, because the two starting samples count towards
  // its 16.
  residuals.insert(residuals.end(), 14, 0);
  writer.Bits(0, 4);  // parameter 0, long unary runs
  for (int i = 0; i < 16; ++i)
  {
    // Rice coding folds the sign into the low bit, so 150 becomes 300 and -151 becomes 301. With
    // parameter 0 the whole number is written as a run of zero bits.
    const int32_t value = i % 2 == 0 ? 150 : -151;
    writer.Rice(value, 0);
    residuals.push_back(value);
  }
  writer.Bits(5, 4);
  for (int i = 0; i < 16; ++i)
  {
    writer.Rice(i * 7 - 50, 5);
    residuals.push_back(i * 7 - 50);
  }
  writer.Bits(15, 4);  // escaped, 9 bits
  writer.Bits(9, 5);
  for (int i = 0; i < 16; ++i)
  {
    // Runs from 255, the highest value of 9 signed bits, down to -195.
    writer.Signed(255 - 30 * i, 9);
    residuals.push_back(255 - 30 * i);
  }
  writer.EndFrame();

  // Rebuilds the samples as the predictor does: residual plus twice the last sample less the one
  // before. From 10 and 20 a zero residual gives 30, then 40.
  std::vector<int64_t> expected = {10, 20};
  for (int32_t residual : residuals)
    expected.push_back(residual + 2 * expected[expected.size() - 1] - expected[expected.size() - 2]);
  const SDecoded decoded = DecodeFlac(writer.Data());
  ASSERT_EQ(decoded.frames, blockSize);
  for (uint32_t i = 0; i < blockSize; ++i)
    EXPECT_EQ(decoded.samples[i], static_cast<float>(static_cast<double>(static_cast<int16_t>(expected[i])) / 32768.0))
      << i;
}

// Frames with bad CRCs, stray bytes and an 0xFF in front of a sync code.
TEST(CFlacDecoder, DamagedFramesAreDroppedAndCounted)
{
  CFlacStreamWriter writer;
  writer.StreamHeader(44100, 1, 16, 4096, 0);
  // All these frames carry number 0, so their numbering shows no gap and the damage alone decides
  // what is counted.
  auto frame = [&](int64_t value, bool corrupt) {
    writer.BeginFrame(1, 0, 0, kDepthCode16, 0);
    writer.EndFrameHeader();
    writer.ConstantSubframe(value, 16);
    writer.EndFrame(corrupt);
  };
  frame(100, false);
  frame(200, true);
  // The 0xFF followed by 0x00 begins like a sync code but is none; the search has to go on past
  // it.
  writer.Bytes({0x12, 0xFF, 0x00, 0x34});
  frame(300, false);
  writer.Bytes({0xFF});  // hides the next frame's sync byte from the search
  frame(400, false);
  frame(500, false);
  const SDecoded decoded = DecodeFlac(writer.Data());
  // The frames of 100, 300 and 500 arrive. The frame of 200 fails its CRC-16; the frame of 400 is
  // passed over because its header is not found, so it does not count as dropped.
  ASSERT_EQ(decoded.frames, 3u * 192);
  EXPECT_EQ(decoded.samples[0], ExpectedFloat(100, 16));
  EXPECT_EQ(decoded.samples[192], ExpectedFloat(300, 16));
  EXPECT_EQ(decoded.samples[384], ExpectedFloat(500, 16));
  EXPECT_EQ(decoded.report.droppedFrames, 1u);
}

// Frames cut out of a native stream fail no CRC: only the jump forward in
// the frames' numbers (or first samples) shows the loss, which the report
// counts. The first frame sets where the numbering starts.
TEST(CFlacDecoder, FramesCutOutOfTheStreamAreCountedFromTheirNumbering)
{
  struct SCase
  {
    const char* name;
    // The numbers are first samples instead of frame numbers, and a jump must then be divided by
    // the 8 samples of a frame.
    bool bySample;
    std::vector<uint32_t> numbers;  // frames of 8 samples
    // Frames that the report should find missing, without those dropped for a bad CRC.
    uint32_t missing;
    int damaged = -1;  // the frame written with a bad CRC-16, if any
  };
  // By sample, 32 after 8 is 16 past the expected 16, which makes two frames of 8. In the last
  // case the damaged frame 2 still holds its place, so the jump to 5 means that 3 and 4 are
  // missing.
  const SCase cases[] = {
      {"in order", false, {0, 1, 2, 3}, 0},
      {"two cut out", false, {0, 1, 4, 5}, 2},
      {"starting later", false, {5, 6, 7}, 0},
      {"a repeat and a step back", false, {0, 1, 1, 0, 1}, 0},
      {"by sample, in order", true, {0, 8, 16, 24}, 0},
      {"by sample, two cut out", true, {0, 8, 32, 40}, 2},
      // A frame dropped for its CRC is counted once, as damaged.
      {"one damaged", false, {0, 1, 2, 3}, 0, 2},
      {"one damaged, then two cut out", false, {0, 1, 2, 5}, 2, 2},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 1, 16, 4096, 0);
    for (size_t index = 0; index < c.numbers.size(); ++index)
    {
      // Block size code 6 is used even for a frame count of 8, as no fixed code gives that size.
      writer.BeginFrame(6, 0, 0, kDepthCode16, c.numbers[index], c.bySample);
      writer.Bits(7, 8);  // 8 samples
      writer.EndFrameHeader();
      writer.ConstantSubframe(static_cast<int64_t>(c.numbers[index]) + 1, 16);
      writer.EndFrame(static_cast<int>(index) == c.damaged);
    }
    const SDecoded decoded = DecodeFlac(writer.Data());
    ASSERT_TRUE(decoded.opened);
    const uint32_t dropped = c.damaged >= 0 ? 1 : 0;
    EXPECT_EQ(decoded.frames, 8u * (c.numbers.size() - dropped));
    EXPECT_EQ(decoded.report.missingFrames, c.missing);
    EXPECT_EQ(decoded.report.droppedFrames, dropped);
  }
}

// What happens depends on where the frame is refused. In the table, bytes that are no valid header
// are passed over, a header at odds with the stream or a bad subframe header ends the reading, and
// bad predictor or residual data drops the one frame.
enum class EOutcome
{
  Delivered,   // the good frame after it arrives
  Dropped,     // the frame is dropped, even with a good CRC-16; reading goes on
  StopsEarly,  // reading ends there, and the report says so
};

struct SHostileFrame
{
  const char* name;
  // A plain function pointer; the table's lambdas convert to it because they capture nothing.
  void (*write)(CFlacStreamWriter&);
  EOutcome outcome;
};

// Writes a complete header with a good CRC-8 for blocks of 8 samples. The caller goes on with the
// subframes, one for each channel of the assignment.
void FrameHeader(CFlacStreamWriter& w, uint32_t assignment = 0, uint32_t depthCode = kDepthCode16)
{
  w.BeginFrame(6, 0, assignment, depthCode, 0);
  w.Bits(7, 8);  // 8 frames
  w.EndFrameHeader();
}

// The stream around these frames is mono, 16-bit, with blocks of at most 4096. An entry breaks one
// rule and keeps the rest valid, so that the outcome can be put down to that rule. Subframe types
// are shifted left by one to leave the wasted-bits flag at 0.
const SHostileFrame kHostileFrames[] = {
  {"depthChange", [](CFlacStreamWriter& w) { FrameHeader(w, 0, 6); w.ConstantSubframe(0, 24); w.EndFrame(); },
   EOutcome::StopsEarly},
  {"depthChangeWithABadCrc8",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(6, 0, 0, 6, 0);
     w.Bits(7, 8);
     w.Bits(0, 8);  // not the CRC-8: bytes that look like a header, passed over
   },
   EOutcome::Delivered},
  {"blockAboveMaximum",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(5, 0, 0, kDepthCode16, 0);  // 4608 > 4096
     w.EndFrameHeader();
     w.ConstantSubframe(0, 16);
     w.EndFrame();
   },
   EOutcome::StopsEarly},
  {"channelCountOfAnotherStream", [](CFlacStreamWriter& w) { FrameHeader(w, 1); w.ConstantSubframe(0, 16); w.ConstantSubframe(0, 16); w.EndFrame(); },
   EOutcome::StopsEarly},
  {"reservedSubframeType", [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits(13 << 1, 8); w.EndFrame(); }, EOutcome::StopsEarly},
  {"subframePaddingBitSet", [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits(0x80, 8); w.EndFrame(); }, EOutcome::StopsEarly},
  {"wastedBitsAsDeepAsTheSubframe",
   [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits(1, 8); w.Unary(15); w.EndFrame(); }, EOutcome::StopsEarly},
  {"orderAboveBlockSize", [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits((32 + 9) << 1, 8); w.EndFrame(); },
   EOutcome::StopsEarly},
  {"blockSizeField65536",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(7, 0, 0, kDepthCode16, 0);
     // The field holds the size less one, so this asks for 65536 samples, more than the 16-bit
     // maximum in STREAMINFO can declare.
     w.Bits(0xFFFF, 16);
     w.EndFrameHeader();
   },
   EOutcome::StopsEarly},
  {"lpcPrecisionCode15",
   [](CFlacStreamWriter& w) {
     FrameHeader(w);
     w.Bits(32 << 1, 8);  // LPC order 1
     w.Signed(5, 16);
     // The field holds the precision less one, and the value 15 is reserved.
     w.Bits(15, 4);
     w.EndFrame();
   },
   EOutcome::Dropped},
  {"negativeLpcShift",
   [](CFlacStreamWriter& w) {
     FrameHeader(w);
     w.Bits(32 << 1, 8);
     w.Signed(5, 16);
     // Code 3 is a valid precision of 4 bits, which leaves the shift below as the fault of this
     // frame.
     w.Bits(3, 4);
     w.Signed(-1, 5);
     w.EndFrame();
   },
   EOutcome::Dropped},
  {"residualMethod2",
   [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits(9 << 1, 8); w.Signed(1, 16); w.Bits(2, 2); w.EndFrame(); },
   EOutcome::Dropped},
  {"partitionsSmallerThanTheOrder",
   [](CFlacStreamWriter& w) {
     FrameHeader(w);
     w.Bits(12 << 1, 8);  // fixed order 4
     // The four starting samples of the order 4 predictor; a first partition of 2 samples could
     // not even hold them.
     for (int i = 0; i < 4; ++i)
       w.Signed(1, 16);
     w.Bits(0, 2);
     w.Bits(2, 4);  // 8 >> 2 = 2 < 4
     w.EndFrame();
   },
   EOutcome::Dropped},
  {"partitionOrderAbove8",
   [](CFlacStreamWriter& w) { FrameHeader(w); w.Bits(8 << 1, 8); w.Bits(0, 2); w.Bits(9, 4); w.EndFrame(); },
   EOutcome::Dropped},
  {"blockNotAMultipleOfThePartitions",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(6, 0, 0, kDepthCode16, 0);
     // Nine samples cannot be split into two equal partitions: 9 >> 1 = 4.
     w.Bits(8, 8);  // 9 frames
     w.EndFrameHeader();
     // Type 8 is the fixed predictor of order 0, so no starting samples precede the residual.
     w.Bits(8 << 1, 8);
     w.Bits(0, 2);
     w.Bits(1, 4);  // 2 partitions of 4 cover 8 of 9
     for (int p = 0; p < 2; ++p)
     {
       w.Bits(0, 4);
       for (int i = 0; i < 4; ++i)
         w.Rice(1, 0);
     }
     w.EndFrame();
   },
   EOutcome::Dropped},
  {"headerCrc8Wrong",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(6, 0, 0, kDepthCode16, 0);
     w.Bits(7, 8);
     w.Bits(0, 8);  // not the CRC-8: not a header, passed over
   },
   EOutcome::Delivered},
  {"reservedChannelAssignment", [](CFlacStreamWriter& w) { FrameHeader(w, 11); }, EOutcome::Delivered},
  {"reservedDepthCode", [](CFlacStreamWriter& w) { FrameHeader(w, 0, 3); }, EOutcome::Delivered},
  {"sampleRateCode15",
   [](CFlacStreamWriter& w) {
     w.BeginFrame(1, 15, 0, kDepthCode16, 0);
     w.EndFrameHeader();
   },
   EOutcome::Delivered},
};

// Every hostile frame between two good ones (under the sanitizers in the
// ASan build): the good frame before it always arrives.
TEST(CFlacDecoder, HostileFramesAreRefusedSafely)
{
  for (const SHostileFrame& hostile : kHostileFrames)
  {
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 1, 16, 4096, 0);
    // The good frames and most hostile ones share number 0, which keeps jumps in the numbering out
    // of this test.
    FrameHeader(writer);
    writer.ConstantSubframe(1000, 16);
    writer.EndFrame();
    hostile.write(writer);
    // Some entries stop in the middle of a frame, and a frame has to start on a whole byte to be
    // found.
    writer.AlignToByte();
    // The good frame after it starts its own header.
    FrameHeader(writer);
    writer.ConstantSubframe(2000, 16);
    writer.EndFrame();
    const SDecoded decoded = DecodeFlac(writer.Data());
    ASSERT_TRUE(decoded.opened) << hostile.name;
    // The samples of the first good frame are required whatever the outcome, and the index below
    // relies on them.
    ASSERT_GE(decoded.frames, 8u) << hostile.name;
    EXPECT_EQ(decoded.samples[0], ExpectedFloat(1000, 16)) << hostile.name;
    switch (hostile.outcome)
    {
    case EOutcome::Delivered:
      EXPECT_EQ(decoded.frames, 16u) << hostile.name;
      EXPECT_EQ(decoded.report.droppedFrames, 0u) << hostile.name;
      break;
    case EOutcome::Dropped:
      EXPECT_EQ(decoded.frames, 16u) << hostile.name;
      EXPECT_EQ(decoded.report.droppedFrames, 1u) << hostile.name;
      break;
    // Just the early end is required here; the frame count is left open.
    case EOutcome::StopsEarly:
      EXPECT_TRUE(decoded.report.endedEarly) << hostile.name;
      break;
    }
    // Both good frames arrived, 8 samples each, so the second starts at index 8. With fewer frames
    // that index might not exist.
    if (decoded.frames == 16)
    {
      EXPECT_EQ(decoded.samples[8], ExpectedFloat(2000, 16)) << hostile.name;
    }
  }
}

TEST(CFlacDecoder, MetadataBlocksAreCheckedForTheirMinimumSizes)
{
  // The sizes come in pairs around the minimum: one byte short is refused, the exact size opens.
  // Types 2, 4, 5 and 6 need at least 4, 8, 396 and 32 bytes. Padding may be empty, and the
  // unassigned types 100 and 127 are skipped.
  const struct
  {
    uint32_t type, length;
    bool opens;
  } cases[] = {{2, 3, false}, {2, 4, true},     {4, 7, false},  {4, 8, true},   {5, 395, false}, {5, 396, true},
               {6, 31, false}, {6, 32, true},   {1, 0, true},   {3, 18, true},  {100, 5, true},  {127, 2, true}};
  for (const auto& c : cases)
  {
    CFlacStreamWriter writer;
    // STREAMINFO must not be marked as the last block here, or the block under test would be read
    // as audio.
    writer.StreamHeader(44100, 1, 16, 4096, 192, /*last=*/false);
    writer.MetadataBlock(c.type, c.length, /*last=*/true);
    writer.BeginFrame(1, 0, 0, kDepthCode16, 0);
    writer.EndFrameHeader();
    writer.ConstantSubframe(7, 16);
    writer.EndFrame();
    const SDecoded decoded = DecodeFlac(writer.Data());
    EXPECT_EQ(decoded.opened, c.opens) << "type " << c.type << " length " << c.length;
    if (c.opens)
    {
      EXPECT_EQ(decoded.frames, 192u) << "type " << c.type;
    }
  }
}

TEST(CFlacDecoder, StreamsWithoutAProperStreamInfoDoNotOpen)
{
  std::vector<std::vector<uint8_t>> streams;
  CFlacStreamWriter wrongLength;
  // 0x80 is the mark of the last block with type 0, STREAMINFO. The length 33 is one short of the
  // 34 bytes that such a block has.
  wrongLength.Bytes({'f', 'L', 'a', 'C', 0x80, 0, 0, 33});
  wrongLength.Bytes(std::vector<uint8_t>(33, 0));
  streams.push_back(wrongLength.Data());
  CFlacStreamWriter paddingFirst;
  // The length is right but the type is 1, padding, where STREAMINFO has to come first.
  paddingFirst.Bytes({'f', 'L', 'a', 'C', 0x81, 0, 0, 34});
  paddingFirst.Bytes(std::vector<uint8_t>(34, 0));
  streams.push_back(paddingFirst.Data());
  CFlacStreamWriter shortInfo;
  // Declares 34 bytes and ends after two of them.
  shortInfo.Bytes({'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0, 16});
  streams.push_back(shortInfo.Data());
  // Cut inside the marker, then no bytes at all, then bytes that start with another marker.
  streams.push_back({'f', 'L', 'a'});
  streams.push_back({});
  streams.push_back({'I', 'D', '3', 4, 0, 0, 0, 0, 1});
  for (const auto& stream : streams)
    EXPECT_FALSE(DecodeFlac(stream).opened);
}

TEST(CFlacDecoder, DeclaredTotalsBoundTheReadAndAreChecked)
{
  // Writes stereo frames of 192 samples under any declared total, so that the two can disagree.
  auto stream = [](uint64_t declared, int frames) {
    CFlacStreamWriter writer;
    writer.StreamHeader(44100, 2, 16, 4096, declared);
    for (int i = 0; i < frames; ++i)
    {
      writer.BeginFrame(1, 0, 1, kDepthCode16, static_cast<uint32_t>(i));
      writer.EndFrameHeader();
      writer.ConstantSubframe(i, 16);
      writer.ConstantSubframe(-i, 16);
      writer.EndFrame();
    }
    return DecodeFlac(writer.Data());
  };
  // 960 samples are declared and 576 are there: what exists is delivered and the shortage
  // reported.
  const SDecoded longer = stream(5 * 192, 3);
  EXPECT_EQ(longer.frames, 3u * 192);
  EXPECT_TRUE(longer.report.endedEarly);
  // The total cuts inside the second frame: 192 samples of the first and 8 of the second. Reaching
  // the declared total is a proper end, even with data left over.
  const SDecoded shorter = stream(200, 3);
  EXPECT_EQ(shorter.frames, 200u);
  EXPECT_FALSE(shorter.report.endedEarly);
  // A total of 2^36 - 1 frames sizes nothing: the buffer follows the audio.
  const SDecoded huge = stream((uint64_t{1} << 36) - 1, 2);
  EXPECT_EQ(huge.frames, 2u * 192);
  EXPECT_TRUE(huge.report.endedEarly);
  // Two frames in stereo take 2 * 192 * 2 floats, or 3072 bytes, far below this bound; a buffer
  // sized by the declared total would be far above it.
  EXPECT_LT(huge.bufferBytes, size_t{1} << 16);
  // A total of 0 means unknown, so the end of the data after a whole frame is no early end.
  const SDecoded unknown = stream(0, 2);
  EXPECT_EQ(unknown.frames, 2u * 192);
  EXPECT_FALSE(unknown.report.endedEarly);
  // Cut inside the last frame's CRC: the frame is missing and, with no total
  // to compare with, the report still tells.
  CFlacStreamWriter cut;
  cut.StreamHeader(44100, 1, 16, 4096, 0);
  cut.BeginFrame(1, 0, 0, kDepthCode16, 0);
  cut.EndFrameHeader();
  cut.ConstantSubframe(5, 16);
  cut.EndFrame();
  cut.Data().pop_back();
  const SDecoded cutShort = DecodeFlac(cut.Data());
  EXPECT_EQ(cutShort.frames, 0u);
  EXPECT_TRUE(cutShort.report.endedEarly);
  // A stream of headers alone opens and delivers nothing.
  const SDecoded empty = stream(0, 0);
  EXPECT_TRUE(empty.opened);
  EXPECT_EQ(empty.frames, 0u);
}

TEST(CFlacDecoder, ReadsInPiecesAcrossFrames)
{
  CFlacStreamWriter writer;
  writer.StreamHeader(44100, 1, 16, 4096, 0);
  for (int i = 0; i < 3; ++i)
  {
    writer.BeginFrame(1, 0, 0, kDepthCode16, static_cast<uint32_t>(i));
    writer.EndFrameHeader();
    writer.ConstantSubframe(i + 1, 16);
    writer.EndFrame();
  }
  SMemorySource source{writer.Data().data(), writer.Size(), 0};
  CFlacDecoder* decoder = CFlacDecoder::Open(&SMemorySource::Read, &SMemorySource::Seek, &source);
  ASSERT_NE(decoder, nullptr);
  std::vector<float> out(1000);
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(decoder, 0, out.data()), 0u);
  // The stream has 3 * 192 = 576 samples. The reads take 100, then the 92 left in the first frame
  // with 108 of the second, and then the remaining 84 + 192 = 276.
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(decoder, 100, out.data()), 100u);
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(decoder, 200, out.data() + 100), 200u);
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(decoder, 1000, out.data() + 300), 276u);
  // These indices lie on both sides of the first frame border and at the very end, where a lost or
  // repeated sample would shift the values.
  EXPECT_EQ(out[191], ExpectedFloat(1, 16));
  EXPECT_EQ(out[192], ExpectedFloat(2, 16));
  EXPECT_EQ(out[575], ExpectedFloat(3, 16));
  // At the end of the stream further reads return 0.
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(decoder, 10, out.data()), 0u);
  CFlacDecoder::Close(decoder);
  // A null decoder is accepted and gives no samples.
  EXPECT_EQ(CFlacDecoder::ReadFramesFloat(nullptr, 10, out.data()), 0u);
  EXPECT_EQ(CFlacDecoder::ReadAllFloatAndClose(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(CFlacDecoder, CloseReleasesTheSource)
{
  const std::vector<uint8_t> bytes = ConstantFrames({{1, 0}});
  SMemorySource source{bytes.data(), bytes.size(), 0};
  // Static, because the callback is a plain function pointer and cannot capture. It is set to 0
  // apart from its definition so that a repeated run starts afresh.
  static int closed;
  closed = 0;
  // The callback gets the same user pointer as the read and seek functions, and counts just calls
  // that bring it.
  CFlacDecoder* decoder = CFlacDecoder::Open(&SMemorySource::Read, &SMemorySource::Seek, &source,
                                             [](void* user) { closed += user != nullptr; });
  ASSERT_NE(decoder, nullptr);
  // The samples come in memory that the caller releases with free. The call also closes the
  // decoder, so it must not be closed or used again.
  std::free(CFlacDecoder::ReadAllFloatAndClose(decoder, nullptr, nullptr, nullptr));
  // One call exactly: the source is released, and not a second time.
  EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace Korva::Testing
