/*
 * Builds message frames, replays them through a CScriptedStream and checks what CFrameReader
 * returns and leaves in the buffer. Frame captures what WriteMessageFrame sends, while Header
 * makes a bare header so that a test can claim a length no writer would send. A positive result is
 * the payload size, 0 means no message this time, and -1 means the stream has failed or ended.
 * Tests with several frames depend on each read stopping exactly where the next header starts.
 */
#include "Common/Korva/Audio/IO/TCPIO/CScriptedStream.h"
#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Korva::Audio::IO::TCPIO {
namespace {

using Korva::Tests::CScriptedStream;

// Bytes count up from 7 and wrap after 255, so Payload(3) is 7, 8, 9 and a lost or shifted byte
// shows in a comparison.
std::vector<uint8_t> Payload(size_t size)
{
  std::vector<uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(7));
  return bytes;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload)
{
  CScriptedStream writer;
  // EXPECT and not ASSERT, whose bare return does not compile in a function that returns a value.
  EXPECT_TRUE(WriteMessageFrame(writer, payload.data(), payload.size()));
  return writer.GetWritten();
}

std::vector<uint8_t> Header(uint64_t length)
{
  std::vector<uint8_t> header(kFrameHeaderSize);
  MakeFrameHeader(length, header.data());
  return header;
}

TEST(NetworkFrameTest, FramesReadBackWhateverTheReadsDeliver)
{
  struct Case
  {
    const char* name;
    size_t payload;
    // Sizes of the successive reads. The last case delivers the 12-byte header, then 6099 of the
    // 9000 payload bytes; the other 2901 come after the list has run out.
    std::deque<size_t> reads;
  };
  const Case cases[] = {
      {"one read each", 100, {}},
      {"payload over two chunks", 5000, {}},
      {"header byte by byte", 30, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"header split 5 + 7", 30, {5, 7}},
      {"payload trickles", 9000, {12, 1, 4095, 3, 2000}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> payload = Payload(c.payload);
    CScriptedStream stream(Frame(payload), c.reads);
    CFrameReader reader;
    CMessageBuffer buffer;
    EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), static_cast<int>(c.payload));
    EXPECT_EQ(buffer, payload);
    EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), -1) << "the script is over";
  }
}

TEST(NetworkFrameTest, HeaderCarriesMagicAndLittleEndianLength)
{
  const std::vector<uint8_t> frame = Frame(Payload(5000));
  ASSERT_EQ(frame.size(), 12u + 5000u);
  EXPECT_EQ(std::string(frame.begin(), frame.begin() + 4), "Kvcp");
  // 5000 is 0x1388, so the low byte 0x88 comes first, then 0x13.
  EXPECT_EQ(frame[4], 0x88);
  EXPECT_EQ(frame[5], 0x13);
  for (int i = 6; i < 12; ++i)
    EXPECT_EQ(frame[static_cast<size_t>(i)], 0) << i;
}

TEST(NetworkFrameTest, ZeroLengthIsNoMessageAndTheNextFrameReads)
{
  CScriptedStream stream(Header(0));
  const std::vector<uint8_t> frame = Frame(Payload(20));
  stream.Append(frame.data(), frame.size());
  CFrameReader reader;
  CMessageBuffer buffer;
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), 0);
  // Only the header was consumed, so the next read starts on the second frame.
  EXPECT_EQ(stream.GetPosition(), 12u);
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), 20);
}

TEST(NetworkFrameTest, GarbageBeforeAFrameIsSkippedAndTheFrameFound)
{
  // Garbage of every length up to two headers, and garbage that itself
  // holds a false start of the magic.
  for (size_t garbage = 1; garbage <= 25; ++garbage)
  {
    SCOPED_TRACE(garbage);
    // Four bytes of garbage become "KvKK": a "Kv" that does not go on as the magic, right before
    // the real "Kvcp".
    std::vector<uint8_t> bytes(garbage, 'K');
    if (garbage > 3)
      bytes[garbage - 3] = 'v';
    const std::vector<uint8_t> payload = Payload(40);
    const std::vector<uint8_t> frame = Frame(payload);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    CScriptedStream stream(bytes);
    CFrameReader reader;
    CMessageBuffer buffer;
    int read = 0;
    // A read may return 0 while garbage is being skipped. The limit turns a reader that never
    // finds the frame into a failure instead of a hang.
    for (int attempt = 0; attempt < 10 && read == 0; ++attempt)
      read = reader.ReadMessageFrame(stream, buffer, 0);
    EXPECT_EQ(read, 40);
    EXPECT_EQ(buffer, payload);
  }
}

TEST(NetworkFrameTest, HostileLengthsDropTheConnectionWithoutAllocating)
{
  const uint64_t lengths[] = {
      kMaxFramePayload + 1,
      uint64_t{1} << 31,         // the old reader turned this negative
      0xFFFFFFFFull,             // -1 as 32 bits
      0xFFFFFFFFFFFFFFFFull,     // -1 sign-extended
  };
  for (uint64_t length : lengths)
  {
    SCOPED_TRACE(length);
    CScriptedStream stream(Header(length));
    stream.Append("abcd", 4);
    CFrameReader reader;
    CMessageBuffer buffer;
    EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 3), -1);
    // Capacity and not size: a buffer that was grown and then cleared would also report size 0.
    EXPECT_EQ(buffer.capacity(), 0u);
  }
}

// The length is bytes 4 to 7; bytes 8 to 11 are ignored, whatever a peer's
// writer left in them.
TEST(NetworkFrameTest, LengthBytesEightToElevenAreIgnored)
{
  const std::vector<uint8_t> payload = Payload(40);
  // The shift binds before the OR, so the value is 0xDEADBEEF00000028: bytes 4 to 7 hold 40, bytes
  // 8 to 11 the rest.
  std::vector<uint8_t> bytes = Header(40 | uint64_t{0xDEADBEEF} << 32);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  const std::vector<uint8_t> onlyHigh = Header(uint64_t{1} << 32);  // a length of 0: no message
  bytes.insert(bytes.end(), onlyHigh.begin(), onlyHigh.end());
  const std::vector<uint8_t> next = Frame(Payload(5));
  bytes.insert(bytes.end(), next.begin(), next.end());
  CScriptedStream stream(bytes);
  CFrameReader reader;
  CMessageBuffer buffer;
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), 40);
  EXPECT_EQ(buffer, payload);
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), 0);
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 0), 5);
  EXPECT_EQ(buffer, Payload(5));
}

TEST(NetworkFrameTest, TruncatedPayloadFailsAfterItsRetries)
{
  std::vector<uint8_t> frame = Frame(Payload(100));
  // Keeps the header and 48 of the 100 payload bytes.
  frame.resize(60);
  CScriptedStream stream(frame);
  CFrameReader reader;
  CMessageBuffer buffer;
  EXPECT_EQ(reader.ReadMessageFrame(stream, buffer, 2), -1);
  EXPECT_TRUE(buffer.empty());
}

TEST(NetworkFrameTest, WriterRefusesEmptyPayloadsAndUnwritableStreams)
{
  CScriptedStream empty;
  // False does not mean that nothing was sent: the header of length 0 is out, and a reader takes
  // it as no message.
  EXPECT_FALSE(WriteMessageFrame(empty, nullptr, 0));
  EXPECT_EQ(empty.GetWritten(), Header(0)) << "the header still goes out";

  CScriptedStream closed;
  closed.SetWritable(false);
  const std::vector<uint8_t> payload = Payload(8);
  EXPECT_FALSE(WriteMessageFrame(closed, payload.data(), payload.size()));
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO
