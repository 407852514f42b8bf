#include "WavTestSupport.h"

#include <Korva/Audio/DSP/Streams/CAudioStreams.h>
#include <Korva/Audio/DSP/Streams/CEmptyStreams.h>
#include <Korva/Audio/IO/CWavStreamWriter.h>
#include <Support/CountingAllocator.h>
#include <Support/ReferenceAudioDecoders.h>
#include <Support/TestFolder.h>

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Audio {
namespace {

using namespace Testing;

// Blocks of a recording whose sample values tell where they came from:
// frame f of the recording, channel c, holds f + c / 4.
class CSourceBlocks
{
public:
  CSourceBlocks(int channels, int frames)
      : m_channels(channels), m_frames(frames), m_samples(size_t(channels * frames)),
        m_streams(new DSP::CAudioStream[size_t(channels)]), m_vector(channels, m_streams.get())
  {
    for (int c = 0; c < channels; ++c)
      m_streams[size_t(c)].Attach(m_samples.data() + size_t(c * frames), frames);
  }

  // The next block of the recording.
  const DSP::IConstAudioStreams& Next()
  {
    for (int c = 0; c < m_channels; ++c)
      for (int i = 0; i < m_frames; ++i)
        m_samples[size_t(c * m_frames + i)] = float(m_nextFrame + i) + float(c) / 4;
    m_nextFrame += m_frames;
    return m_vector;
  }

private:
  int m_channels;
  int m_frames;
  int m_nextFrame = 0;
  std::vector<float> m_samples;
  std::unique_ptr<DSP::CAudioStream[]> m_streams;
  DSP::CAudioStreams m_vector;
};

bool OpenInMemory(CWavStreamWriter& writer, CMemorySink& sink, int latency, int64_t timeReference = -1)
{
  return writer.Open(CMemorySink::Write, CMemorySink::Seek, &sink, latency, timeReference);
}

// The recorder's loop once recording should stop: a block per stop request
// until the writer agrees. The number of blocks written.
int StopRecording(CWavStreamWriter& writer, CSourceBlocks& blocks, int frames)
{
  int tailBlocks = 0;
  while (!writer.RequestStop())
  {
    EXPECT_TRUE(writer.Write(blocks.Next(), frames));
    ++tailBlocks;
  }
  writer.Close();
  return tailBlocks;
}

// Frames first .. first + count - 1 of the recording, or silence for the
// frames before frame 0.
std::vector<float> RecordedFrames(int first, int count, int channels)
{
  std::vector<float> samples;
  for (int f = first; f < first + count; ++f)
    for (int c = 0; c < channels; ++c)
      samples.push_back(f < 0 ? 0.0f : float(f) + float(c) / 4);
  return samples;
}

TEST(CWavStreamWriterTest, PositiveLatencyDropsTheStartAndWritesATail)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 100, 48000);
  CMemorySink sink;
  ASSERT_TRUE(OpenInMemory(writer, sink, 256));
  CSourceBlocks blocks(2, 100);
  for (int block = 0; block < 5; ++block)
    EXPECT_TRUE(writer.Write(blocks.Next(), 100));
  EXPECT_EQ(3, StopRecording(writer, blocks, 100));
  const CDecoded decoded = DecodeMemory(sink.bytes);
  ASSERT_TRUE(decoded.ok);
  // Frames 56 .. 99 of the third block on, up to the end of the tail.
  EXPECT_EQ(RecordedFrames(256, 800 - 256, 2), decoded.samples);
}

TEST(CWavStreamWriterTest, NegativeLatencyStartsWithSilence)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 64, 48000);
  CMemorySink sink;
  ASSERT_TRUE(OpenInMemory(writer, sink, -100));
  EXPECT_EQ(80u + 100 * 8, sink.bytes.size());
  CSourceBlocks blocks(2, 64);
  EXPECT_TRUE(writer.Write(blocks.Next(), 64));
  EXPECT_TRUE(writer.Write(blocks.Next(), 64));
  EXPECT_EQ(0, StopRecording(writer, blocks, 64));
  EXPECT_EQ(RecordedFrames(-100, 228, 2), DecodeMemory(sink.bytes).samples);
}

TEST(CWavStreamWriterTest, TimeReferenceAddsTheBroadcastWaveChunk)
{
  struct CCase
  {
    int64_t timeReference;
    size_t headerSize;
  };
  for (const CCase& c : {CCase{-1, 80}, CCase{0, 690}, CCase{48000LL * 3600 * 25, 690}})
  {
    CWavStreamWriter writer;
    writer.SetFormat(1, 16, 48000);
    CMemorySink sink;
    ASSERT_TRUE(OpenInMemory(writer, sink, 0, c.timeReference));
    writer.Close();
    ASSERT_EQ(c.headerSize, sink.bytes.size()) << c.timeReference;
    if (c.timeReference >= 0)
    {
      uint64_t stored = 0;
      std::memcpy(&stored, sink.bytes.data() + 72 + 346, 8);
      EXPECT_EQ(uint64_t(c.timeReference), stored);
    }
  }
}

TEST(CWavStreamWriterTest, FormatChangesCloseOnlyForOtherChannelsOrRates)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 64, 48000);
  CMemorySink sink;
  ASSERT_TRUE(OpenInMemory(writer, sink, 0));
  writer.SetFormat(2, 128, 48000.2);
  EXPECT_TRUE(writer.IsOpen());
  writer.SetFormat(2, 128, 44100);
  EXPECT_FALSE(writer.IsOpen());
  ASSERT_TRUE(OpenInMemory(writer, sink, 0));
  writer.SetFormat(1, 128, 44100);
  EXPECT_FALSE(writer.IsOpen());
}

TEST(CWavStreamWriterTest, MonoSourceFillsEveryChannel)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 32, 48000);
  CMemorySink sink;
  ASSERT_TRUE(OpenInMemory(writer, sink, 0));
  CSourceBlocks blocks(1, 32);
  EXPECT_TRUE(writer.Write(blocks.Next(), 32));
  writer.Close();
  const std::vector<float> samples = DecodeMemory(sink.bytes).samples;
  ASSERT_EQ(64u, samples.size());
  for (int f = 0; f < 32; ++f)
  {
    EXPECT_EQ(float(f), samples[size_t(2 * f)]);
    EXPECT_EQ(float(f), samples[size_t(2 * f + 1)]);
  }
}

TEST(CWavStreamWriterTest, ClosedWriterWritesNothing)
{
  CWavStreamWriter writer;
  CMemorySink sink;
  // No format yet: no file the reader would refuse.
  EXPECT_FALSE(OpenInMemory(writer, sink, 0));
  EXPECT_TRUE(sink.bytes.empty());
  writer.SetFormat(2, 32, 48000);
  CSourceBlocks blocks(2, 32);
  EXPECT_FALSE(writer.Write(blocks.Next(), 32));
  EXPECT_TRUE(sink.bytes.empty());
  Korva::Testing::CTestFolder folder;
  EXPECT_FALSE(writer.Open(folder.Join("missing/take.wav").c_str(), 0, -1));
  EXPECT_FALSE(writer.IsOpen());
}

TEST(CWavStreamWriterTest, DestroyingAnOpenWriterFinishesTheFile)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("take.wav");
  {
    CWavStreamWriter writer;
    writer.SetFormat(2, 50, 44100);
    ASSERT_TRUE(writer.Open(path.c_str(), 0, 1000));
    CSourceBlocks blocks(2, 50);
    EXPECT_TRUE(writer.Write(blocks.Next(), 50));
  }
  const CDecoded decoded = DecodeFile(path);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(44100u, decoded.sampleRate);
  EXPECT_EQ(RecordedFrames(0, 50, 2), decoded.samples);
}

// A recording never closed (the process gone mid-take) reads, as it stands,
// up to its last written frame: in our reader, in libsndfile and in sox,
// with and without the broadcast-wave chunk before the samples.
TEST(CWavStreamWriterTest, AFileNeverClosedReadsUpToItsLastFrame)
{
  Korva::Testing::CTestFolder folder;
  for (const int64_t timeReference : {int64_t{-1}, int64_t{48000}})
  {
    SCOPED_TRACE(timeReference);
    CWavStreamWriter writer;
    writer.SetFormat(2, 50, 48000);
    CMemorySink sink;
    ASSERT_TRUE(OpenInMemory(writer, sink, 0, timeReference));
    CSourceBlocks blocks(2, 50);
    for (int block = 0; block < 3; ++block)
      ASSERT_TRUE(writer.Write(blocks.Next(), 50));
    const Bytes cutOff = sink.bytes;
    EXPECT_EQ(RecordedFrames(0, 150, 2), DecodeMemory(cutOff).samples);
    const Korva::Testing::SReferenceDecode libsndfile = Korva::Testing::DecodeWithLibSndfile(cutOff.data(), cutOff.size(), {SF_FORMAT_WAV});
    EXPECT_EQ(RecordedFrames(0, 150, 2), libsndfile.samples);
    const std::string path = folder.Join("cut off.wav");
    WriteFileBytes(path, cutOff);
    // sox states the header's length but decodes what the file holds.
    EXPECT_TRUE(RunTool("test \"$(sox '" + path + "' -t f32 - | wc -c)\" = " + std::to_string(150 * 2 * 4)));
    // The close then states the real sizes.
    writer.Close();
    const uint8_t* riffSize = sink.bytes.data() + 4;
    EXPECT_EQ(uint32_t(riffSize[0] | riffSize[1] << 8 | riffSize[2] << 16 | uint32_t(riffSize[3]) << 24),
              sink.bytes.size() - 8);
  }
}

// A sink that takes a limited number of bytes, then nothing.
struct CShortSink : CMemorySink
{
  size_t limit = 0;
  static size_t Write(void* user, const void* source, size_t count)
  {
    auto& self = *static_cast<CShortSink*>(user);
    const size_t n = std::min(count, self.limit > self.bytes.size() ? self.limit - self.bytes.size() : 0);
    return n == 0 ? 0 : CMemorySink::Write(user, source, n);
  }
};

TEST(CWavStreamWriterTest, ShortWriteKeepsAValidFile)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 100, 48000);
  CShortSink sink;
  sink.limit = 80 + 8 * 150;
  ASSERT_TRUE(writer.Open(CShortSink::Write, CMemorySink::Seek, &sink, 0, -1));
  CSourceBlocks blocks(2, 100);
  EXPECT_TRUE(writer.Write(blocks.Next(), 100));
  EXPECT_FALSE(writer.Write(blocks.Next(), 100));
  EXPECT_TRUE(writer.IsOpen());
  sink.limit += 8; // room for the patches
  writer.Close();
  EXPECT_EQ(RecordedFrames(0, 150, 2), DecodeMemory(sink.bytes).samples);
}

TEST(CWavStreamWriterTest, BecomesRf64FromTwoGigabytes)
{
  struct CCase
  {
    uint64_t dataBytes;
    const char* container;
  };
  for (const CCase& c : {CCase{uint64_t(1) << 31, "RF64"}, CCase{(uint64_t(1) << 31) - 4, "RIFF"}})
  {
    constexpr int kBlock = 1 << 20;
    CWavStreamWriter writer;
    writer.SetFormat(1, kBlock, 48000);
    CHugeSink sink;
    ASSERT_TRUE(writer.Open(CHugeSink::Write, CHugeSink::Seek, &sink, 0, -1));
    DSP::CEmptyStreams silence(1, kBlock);
    for (uint64_t frames = c.dataBytes / 4; frames > 0;)
    {
      const int n = int(std::min<uint64_t>(frames, kBlock));
      ASSERT_TRUE(writer.Write(silence, n));
      frames -= uint64_t(n);
    }
    writer.Close();
    EXPECT_EQ(c.container, std::string(sink.head.begin(), sink.head.begin() + 4));
    EXPECT_EQ(80 + c.dataBytes, sink.length);
    CWavCodec reader{};
    reader.onRead = CHugeSink::Read;
    reader.onSeek = CHugeSink::Seek;
    reader.onTell = CHugeSink::Tell;
    reader.userData = &sink;
    sink.position = 0;
    ASSERT_TRUE(CWavCodec::InitRead(&reader));
    EXPECT_EQ(c.dataBytes / 4, reader.totalPCMFrameCount);
  }
}

TEST(CWavStreamWriterTest, WritingABlockAllocatesNothing)
{
  CWavStreamWriter writer;
  writer.SetFormat(2, 256, 48000);
  CHugeSink sink;
  ASSERT_TRUE(writer.Open(CHugeSink::Write, CHugeSink::Seek, &sink, 100, -1));
  CSourceBlocks blocks(2, 256);
  const DSP::IConstAudioStreams& first = blocks.Next();
  Korva::Testing::CAllocationCounter counter;
  EXPECT_TRUE(writer.Write(first, 256)); // the block where dropping ends
  for (int block = 0; block < 8; ++block)
    EXPECT_TRUE(writer.Write(blocks.Next(), 256));
  EXPECT_FALSE(writer.RequestStop());
  EXPECT_TRUE(writer.Write(blocks.Next(), 256));
  EXPECT_EQ(0, counter.GetThreadAllocations());
  writer.Close();
}

} // namespace
} // namespace Korva::Audio
