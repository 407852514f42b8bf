/*
 * Pushes numbered samples and timed MIDI into one CNetworkStreamBuffer, pulls them back on the
 * same thread and checks what comes out and what the counters say. PushBlock writes markers,
 * PullBlock fills m_outputs and m_midiOut, and the tests compare Out() with the marker expected at
 * a stream position. m_pushed links the two sides: it runs on over all pushes, so a test that
 * wants positions to start again at zero must clear it along with the buffer. Tests call
 * SetUpBuffer before pushing, except the one that checks a ring without storage.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <limits>

namespace Korva::Audio::IO::TCPIO {
namespace {

// Channel c of sample k of the whole pushed stream holds 1000 c + k + 1, so
// every pulled sample tells where it came from.
float Marker(int channel, int position)
{
  // Marker(1, 255) is 1256. The final + 1 keeps sample 0 apart from silence, and these whole
  // numbers are exact in a float, so tests can compare with EXPECT_EQ. From position 1000 on,
  // channel 0 repeats the values of channel 1, so the tests that go that far use one channel.
  return 1000.0f * static_cast<float>(channel) + static_cast<float>(position) + 1.0f;
}

class CNetworkStreamBufferTest : public ::testing::Test
{
protected:
  void SetUpBuffer(int channels, double rate = 48000)
  {
    m_buffer.SetChannels(channels, 4096);
    m_buffer.Reset(rate);
  }

  // Event times count from the first sample of this block, not of the stream.
  void PushBlock(int channels, int count, std::vector<double> midiTimes = {})
  {
    DSP::CDynamicAudioStreams inputs;
    inputs.SetSize(channels);
    for (int c = 0; c < channels; ++c)
    {
      inputs.GetItem(c).SetSize(count);
      float* data = inputs.GetItem(c).GetWriteData();
      for (int i = 0; i < count; ++i)
        data[i] = Marker(c, m_pushed + i);
    }
    MIDI::CBufferMIDITarget midi(16);
    for (double time : midiTimes)
    {
      MIDI::CMIDIEvent event;
      event.SetSize(3);
      event.GetWritableData()[0] = 0x90;
      event.SetTime(time);
      midi.AddEvent(event);
    }
    DSP::FilterProcessRecord block;
    block.inputs = &inputs;
    block.samplesCount = count;
    block.midiInput = &midi.GetEvents();
    // Counting starts only now, after the inputs and events are built, so their allocations do not
    // show up as the buffer's. Each push overwrites the result.
    const Korva::Testing::CAllocationCounter allocations;
    m_buffer.Push(block, 0);
    m_pushAllocations = allocations.GetThreadAllocations();
    m_pushed += count;
  }

  // A false result does not mean an empty block: the underrun cases read valid samples after one.
  // m_midiOut is cleared first, so its count covers this pull alone.
  bool PullBlock(int channels, int count, bool live, int* produced = nullptr)
  {
    m_outputs.SetSize(channels);
    for (int c = 0; c < channels; ++c)
      m_outputs.GetItem(c).SetSize(count);
    m_midiOut.Clear();
    DSP::FilterProcessRecord block;
    block.outputs = &m_outputs;
    block.samplesCount = count;
    block.midiOutput = &m_midiOut;
    return m_buffer.Pull(block, live, produced);
  }

  float Out(int channel, int index) { return m_outputs.GetItem(channel).GetReadData()[index]; }

  CNetworkStreamBuffer m_buffer{8080};
  DSP::CDynamicAudioStreams m_outputs;
  MIDI::CBufferMIDITarget m_midiOut{64};
  int m_pushed = 0;
  // What the last Push allocated on the pushing thread.
  std::int64_t m_pushAllocations = 0;
};

TEST_F(CNetworkStreamBufferTest, PlayOutStartsAtTheLastPacketSizeWithTheOldestSamples)
{
  SetUpBuffer(2);
  // A pull larger than what arrived does not start play-out.
  PushBlock(2, 100);
  EXPECT_FALSE(PullBlock(2, 256, false));
  EXPECT_FALSE(m_buffer.IsStarted());
  m_buffer.Reset(48000);
  // The buffer was reset, so the markers must restart too; otherwise the first sample pulled would
  // be Marker(0, 100).
  m_pushed = 0;
  PushBlock(2, 512);
  ASSERT_TRUE(PullBlock(2, 256, false));
  EXPECT_EQ(Out(0, 0), Marker(0, 0));
  EXPECT_EQ(Out(1, 255), Marker(1, 255));
  ASSERT_TRUE(PullBlock(2, 256, false));
  EXPECT_EQ(Out(0, 0), Marker(0, 256));
  EXPECT_EQ(m_buffer.GetFill(), 0);
}

TEST_F(CNetworkStreamBufferTest, BacklogAtStartIsSkippedWithItsMIDI)
{
  SetUpBuffer(1);
  // 1487.0 is the last skipped position, which tests the edge. The event of the second packet sits
  // at 1488 + 10 in the stream and comes out at 10.0, relative to the pulled block.
  PushBlock(1, 1488, {100.0, 1487.0});
  PushBlock(1, 512, {10.0});
  ASSERT_TRUE(PullBlock(1, 512, false));
  EXPECT_EQ(Out(0, 0), Marker(0, 1488)) << "the oldest 1488 samples are skipped";
  ASSERT_EQ(m_midiOut.GetStoredCount(), 1) << "MIDI before sample 1488 is dropped";
  EXPECT_DOUBLE_EQ(m_midiOut.GetWritableEvents().GetAt(0)->GetTime(), 10.0);
}

TEST_F(CNetworkStreamBufferTest, MonoPacketIsHeardOnEveryChannel)
{
  SetUpBuffer(4);
  PushBlock(1, 128);
  ASSERT_TRUE(PullBlock(4, 128, false));
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(Out(c, 5), Marker(0, 5)) << c;
}

// Together with the mono test this fixes the rule: one channel is spread over all outputs, two are
// not.
TEST_F(CNetworkStreamBufferTest, StereoPacketLeavesFurtherChannelsSilent)
{
  SetUpBuffer(4);
  PushBlock(2, 128);
  ASSERT_TRUE(PullBlock(4, 128, false));
  EXPECT_EQ(Out(1, 5), Marker(1, 5));
  EXPECT_EQ(Out(2, 5), 0.0f);
  EXPECT_EQ(Out(3, 5), 0.0f);
}

TEST_F(CNetworkStreamBufferTest, ProducedCounterNeverTakesMoreThanTheFill)
{
  SetUpBuffer(2);
  PushBlock(2, 512);
  // 512 arrived in one packet: four live pulls of 128, then nothing.
  for (int call = 0; call < 4; ++call)
  {
    // Starting at -1 proves that Pull writes the counter, also when it produces 0.
    int produced = -1;
    ASSERT_TRUE(PullBlock(2, 128, true, &produced)) << call;
    EXPECT_EQ(produced, 128);
    EXPECT_EQ(Out(0, 0), Marker(0, 128 * call));
  }
  int produced = -1;
  EXPECT_FALSE(PullBlock(2, 128, true, &produced));
  EXPECT_EQ(produced, 0);
  PushBlock(2, 100);
  // With a counter passed, a short pull succeeds and reports 100 samples, positions 512 to 611.
  // Without one, the "short, live" case below returns false.
  ASSERT_TRUE(PullBlock(2, 128, true, &produced)) << "play-out keeps running";
  EXPECT_EQ(produced, 100);
  EXPECT_EQ(Out(0, 99), Marker(0, 611));
}

TEST_F(CNetworkStreamBufferTest, UnderrunAndOverflowStopPlayOut)
{
  struct Case
  {
    const char* name;
    bool live;
    int pushedAfterStart;
    bool expected;
    // Overflow is counted here as well as running dry.
    int underruns;
  };
  const Case cases[] = {
      // Not live: a short pull delivers what there is, then refills.
      {"short, not live", false, 100, false, 1},
      // Live: a short pull pads with silence and keeps playing.
      {"short, live", true, 100, false, 0},
      // Far past the maximum fill (2 x the target): delivered, then stopped.
      {"overflow", true, 4000, false, 1},
      {"steady", true, 256, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The second case expects 0 underruns right after the first ended with 1, so set-up has to
    // clear the count.
    m_buffer.Reset(48000);
    m_pushed = 0;
    SetUpBuffer(1);
    PushBlock(1, 256);
    ASSERT_TRUE(PullBlock(1, 256, c.live));
    PushBlock(1, c.pushedAfterStart);
    EXPECT_EQ(PullBlock(1, 256, c.live), c.expected);
    EXPECT_EQ(m_buffer.GetUnderrunCount(), c.underruns);
    EXPECT_EQ(Out(0, 0), Marker(0, 256)) << "the block holds what was buffered";
    // Only with 100 samples pushed does index 255 lie in the padding; the other cases have real
    // data there.
    if (c.pushedAfterStart < 256)
    {
      EXPECT_EQ(Out(0, 255), 0.0f) << "padded with silence";
    }
  }
}

TEST_F(CNetworkStreamBufferTest, NetworkLatencyIsCountedInWholeBlocks)
{
  struct Case
  {
    double delayMs;
    double expected;
  };
  // At 48 kHz, 300 samples are 6.25 ms and 400 samples 8.333 ms.
  const Case cases[] = {{0, 0}, {300 / 48.0, 256}, {400 / 48.0, 512}, {-50, 0}};
  SetUpBuffer(1);
  PushBlock(1, 256);
  // Pulling all that was pushed leaves nothing buffered, so the latencies below come from the
  // delay alone.
  ASSERT_TRUE(PullBlock(1, 256, true));
  ASSERT_EQ(m_buffer.GetJitter(), 0.0) << "live pulls measure no jitter";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.delayMs);
    EXPECT_DOUBLE_EQ(m_buffer.GetLatency(false, c.delayMs), c.expected);
    EXPECT_DOUBLE_EQ(m_buffer.GetLatency(true, c.delayMs), 0.0) << "offline counts no network";
  }
  m_buffer.SetOutputLatency(64);
  m_buffer.SetResamplerLatency(3.5);
  EXPECT_DOUBLE_EQ(m_buffer.GetLatency(true, 0), 67.5);
}

// A live start drops the backlog: the latency counts what stays buffered
// (one packet less the pull), not what was dropped.
TEST_F(CNetworkStreamBufferTest, LiveStartCountsWhatStaysBufferedNotTheDroppedBacklog)
{
  SetUpBuffer(1);
  // Ten packets make 4410 samples, more than the 4096 asked for. The newest starts at 3969, and
  // 313 of its samples remain after the pull.
  for (int packet = 0; packet < 10; ++packet)
    PushBlock(1, 441);
  ASSERT_TRUE(PullBlock(1, 128, true));
  EXPECT_EQ(Out(0, 0), Marker(0, 4410 - 441)) << "the newest packet plays";
  EXPECT_DOUBLE_EQ(m_buffer.GetLatency(true, 0), 441 - 128);
  EXPECT_EQ(m_buffer.GetFill(), 441 - 128);
}

TEST_F(CNetworkStreamBufferTest, JitterIsBoundedByOneBlockAndZeroWithoutRate)
{
  SetUpBuffer(1, 0);
  PushBlock(1, 256);
  ASSERT_TRUE(PullBlock(1, 256, false));
  EXPECT_EQ(m_buffer.GetJitter(), 0.0);

  // With a rate set, the jitter is checked as a range, up to one block of 256 samples or 5.33 ms.
  m_pushed = 0;
  SetUpBuffer(1, 48000);
  PushBlock(1, 256);
  ASSERT_TRUE(PullBlock(1, 256, false));
  EXPECT_GE(m_buffer.GetJitter(), 0.0);
  EXPECT_LE(m_buffer.GetJitter(), 256 / 48.0);
}

TEST_F(CNetworkStreamBufferTest, FlushEmptiesAndRestartsPlayOut)
{
  SetUpBuffer(1);
  PushBlock(1, 256, {5.0});
  ASSERT_TRUE(PullBlock(1, 128, true));
  m_buffer.Flush();
  EXPECT_EQ(m_buffer.GetFill(), 0);
  EXPECT_FALSE(m_buffer.IsStarted());
  PushBlock(1, 128);
  ASSERT_TRUE(PullBlock(1, 128, true));
  // m_pushed was not cleared, so the new packet starts at 256; Marker(0, 128) here would mean that
  // the flushed half survived.
  EXPECT_EQ(Out(0, 0), Marker(0, 256));
  EXPECT_EQ(m_midiOut.GetStoredCount(), 0);
}

// A peer flooding MIDI (more events than the ring has samples) or stamping
// them past anything the ring holds: the buffer never grows while the audio
// thread may wait for its lock, and MIDI sent properly afterwards still
// arrives at its time.
TEST_F(CNetworkStreamBufferTest, AMIDIFloodIsDroppedWithoutGrowingAndLaterMIDIStillArrives)
{
  SetUpBuffer(1);
  std::vector<double> flood(10000);
  // Times stay within 0 to 255, inside the packet, so the number of events is the only thing wrong
  // with this flood.
  for (size_t i = 0; i < flood.size(); ++i)
    flood[i] = static_cast<double>(i % 256);
  PushBlock(1, 256, flood);
  EXPECT_EQ(m_pushAllocations, 0) << "10000 events into room for 4096";
  std::vector<double> nonsense(5000, 1e12);
  nonsense.push_back(std::numeric_limits<double>::infinity());
  PushBlock(1, 256, nonsense);
  EXPECT_EQ(m_pushAllocations, 0);
  ASSERT_TRUE(PullBlock(1, 512, true));
  m_buffer.Flush();

  // 4096 events are as many as there is room for. Were they kept, the event at 7.0 would find no
  // place.
  PushBlock(1, 256, std::vector<double>(4096, 1e9));
  PushBlock(1, 256, {7.0});
  EXPECT_EQ(m_pushAllocations, 0);
  ASSERT_TRUE(PullBlock(1, 512, true));
  ASSERT_EQ(m_midiOut.GetStoredCount(), 1) << "only the note stamped within its packet";
  EXPECT_DOUBLE_EQ(m_midiOut.GetWritableEvents().GetAt(0)->GetTime(), 256 + 7.0);
}

TEST_F(CNetworkStreamBufferTest, ChannelNamesReportChanges)
{
  SetUpBuffer(2);
  EXPECT_TRUE(m_buffer.TakeChannelNamesChanged()) << "set-up counts as a change";
  // Taking the flag also clears it, so a second call reports nothing until a name really changes.
  EXPECT_FALSE(m_buffer.TakeChannelNamesChanged());
  EXPECT_TRUE(m_buffer.SetChannelName(1, "Kick"));
  EXPECT_FALSE(m_buffer.SetChannelName(1, "Kick"));
  EXPECT_FALSE(m_buffer.SetChannelName(2, "beyond"));
  EXPECT_TRUE(m_buffer.TakeChannelNamesChanged());
  EXPECT_EQ(m_buffer.GetChannelName(1), "Kick");
  EXPECT_EQ(m_buffer.GetServerName(), "[NOT CONNECTED]");
}

TEST_F(CNetworkStreamBufferTest, OversizedRingLeavesNoStorage)
{
  // After a refused size, Push and Pull must cope with a ring of 0 samples, and a later valid
  // request must still work: 40960 becomes 65536, the next power of two.
  EXPECT_FALSE(m_buffer.SetChannels(2, -1));
  EXPECT_EQ(m_buffer.GetRingSize(), 0);
  PushBlock(2, 128);
  EXPECT_FALSE(PullBlock(2, 128, true));
  EXPECT_TRUE(m_buffer.SetChannels(2, 40960));
  EXPECT_EQ(m_buffer.GetRingSize(), 65536);
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO
