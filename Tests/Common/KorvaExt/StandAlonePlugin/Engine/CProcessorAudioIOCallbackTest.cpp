// The I/O callback between a session and the plug-in's processor: routing
// through the channel maps, MIDI carried over and looped back, output MIDI
// to both kinds of output session, the transport, and a realtime block.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"
#include "KorvaExt/StandAlonePlugin/Engine/CProcessorAudioIOCallback.h"
#include "Support/CTestCellPlugin.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"
#include "EngineTestSupport.h"

namespace {
using namespace Korva::Testing;
using Korva::Audio::DSP::CDynamicAudioStreams;
using Korva::Audio::IO::AudioIOTimeInfo;
using Korva::Audio::MIDI::CMIDIEvent;
using KorvaExt::StandAlonePlugin::CDummyAudioSession;
using KorvaExt::StandAlonePlugin::CProcessorAudioIOCallback;

constexpr int kFrames = 64;
constexpr double kRate = 48000.0;

// The test plug-in (output c = input c) that also records its MIDI input
// and sends what the test asks to its MIDI output and loopback.
class CMIDITestPlugin : public CTestCellPlugin
{
public:
  CMIDITestPlugin() : CTestCellPlugin(STestPluginShape{}, std::make_shared<STestPluginLog>()) { received.reserve(64); }
  void Process(const Korva::Audio::DSP::FilterProcessRecord& record) override
  {
    CTestCellPlugin::Process(record);
    received.clear();
    for (int index = 0; index < record.midiInput->GetCount(); ++index)
      received.emplace_back(*record.midiInput->GetAt(index));
    for (const CMIDIEvent& event : toSend)
      record.midiOutput->AddEvent(event);
    for (const CMIDIEvent& event : toLoop)
      record.midiQueue->AddEvent(event);
    toSend.clear();
    toLoop.clear();
    lastTempo = record.transport->GetTempo();
  }
  std::vector<CMIDIEvent> received;
  std::vector<CMIDIEvent> toSend;
  std::vector<CMIDIEvent> toLoop;
  double lastTempo = 0.0;
};

class CProcessorAudioIOCallbackTest : public ::testing::Test
{
protected:
  CProcessorAudioIOCallbackTest()
  {
    m_callback.SetProcessor(&m_plugin);
    m_callback.Prepare(&m_session);
    FillStreams(m_inputs, 2, kFrames, 0.25f, 0.25f);
    FillStreams(m_outputs, 2, kFrames, 9.0f, 0.0f);
  }
  void RunBlock(double inputTime = 0.0)
  {
    const AudioIOTimeInfo time{inputTime, inputTime, inputTime};
    ASSERT_TRUE(m_callback.Process(m_inputs, m_outputs, kFrames, &time));
  }
  float Output(int channel) const { return m_outputs.GetItem(channel).GetReadData()[kFrames - 1]; }

  CMIDITestPlugin m_plugin;
  CPreparedSession m_session{kRate, kFrames, 2, 2};
  CProcessorAudioIOCallback m_callback{nullptr};
  CDynamicAudioStreams m_inputs;
  CDynamicAudioStreams m_outputs;
};

TEST_F(CProcessorAudioIOCallbackTest, ChannelMapsSumShareOrSilenceTheSessionChannels)
{
  // Session inputs hold 0.25 and 0.5; the plug-in passes input c to output c.
  struct Case
  {
    std::vector<int> inputMap;
    std::vector<int> outputMap;
    float out0;
    float out1;
  } cases[] = {
      {{0, 1}, {0, 0}, 0.75f, 0.0f},   // two writers: summed, the other channel silent
      {{0, 1}, {1, 0}, 0.5f, 0.25f},   // one writer each: direct
      {{-1, 5}, {0, 1}, 0.0f, 0.0f},   // unmapped and missing inputs read silence
      {{0, 1}, {-1, 7}, 0.0f, 0.0f},   // unheard outputs: the session plays silence
      {{1}, {1, 0}, 0.0f, 0.5f},       // inputs beyond the map read silence
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(::testing::Message() << test.outputMap[0] << "," << test.outputMap[1]);
    m_callback.SetInputMap(test.inputMap);
    m_callback.SetOutputMap(test.outputMap);
    FillStreams(m_outputs, 2, kFrames, 9.0f, 0.0f);
    RunBlock();
    EXPECT_FLOAT_EQ(Output(0), test.out0);
    EXPECT_FLOAT_EQ(Output(1), test.out1);
  }
}

TEST_F(CProcessorAudioIOCallbackTest, MIDIBeyondTheBlockAndLoopedBackArrivesOnceInItsOwnBlock)
{
  CFakeMIDIInput input;
  m_callback.SetMIDISessions({&input}, {});
  m_callback.SetInputMap({0, 1});
  m_callback.SetOutputMap({0, 1});
  // Input at 10 samples into the block and 100 samples after its end.
  input.pending.push_back(MakeNote(1, 1.0 + 10 / kRate));
  input.pending.push_back(MakeNote(2, 1.0 + (kFrames + 20) / kRate));
  m_plugin.toLoop = {MakeNote(3, 10.0), MakeNote(4, kFrames + 5.0)};
  RunBlock(1.0);
  ASSERT_EQ(m_plugin.received.size(), 1u);
  EXPECT_EQ(m_plugin.received[0].GetData()[1], 1);
  EXPECT_NEAR(m_plugin.received[0].GetTime(), 10.0, 1e-6);

  std::vector<std::vector<std::pair<int, double>>> blocks;
  for (int block = 0; block < 4; ++block)
  {
    RunBlock(1.0 + (block + 1) * kFrames / kRate);
    std::vector<std::pair<int, double>> seen;
    for (const CMIDIEvent& event : m_plugin.received)
    {
      seen.emplace_back(event.GetData()[1], event.GetTime());
      if (event.GetData()[1] >= 3)
      {
        EXPECT_EQ(event.GetPort(), -2);
      }
    }
    blocks.push_back(seen);
  }
  // The looped-back note at 10 arrives in the next block at 10, the one
  // past the end one block later at 5, the input 20 after the end at 20.
  ASSERT_EQ(blocks[0].size(), 2u);
  EXPECT_EQ(blocks[0][0].first, 3);
  EXPECT_NEAR(blocks[0][0].second, 10.0, 1e-9);
  EXPECT_EQ(blocks[0][1].first, 2);
  EXPECT_NEAR(blocks[0][1].second, 20.0, 1e-6);
  ASSERT_EQ(blocks[1].size(), 1u);
  EXPECT_EQ(blocks[1][0].first, 4);
  EXPECT_NEAR(blocks[1][0].second, 5.0, 1e-9);
  EXPECT_TRUE(blocks[2].empty());
  EXPECT_TRUE(blocks[3].empty());
}

TEST_F(CProcessorAudioIOCallbackTest, ClosingTheInputsEndsTheNotesAndPedalsTheyLeftDown)
{
  auto message = [](int status, int first, int second) {
    CMIDIEvent event = MakeNote(first, 0.0);
    event.GetWritableData()[0] = static_cast<uint8_t>(status);
    event.GetWritableData()[2] = static_cast<uint8_t>(second);
    return event;
  };
  CFakeMIDIInput keyboard;
  m_callback.SetMIDISessions({&keyboard}, {});
  // Two keys down, one of them let go, the pedal down on channel 2.
  keyboard.pending = {message(0x90, 60, 100), message(0x90, 64, 100), message(0x90, 64, 0),
                      message(0xB1, 64, 127)};
  RunBlock();
  ASSERT_EQ(m_plugin.received.size(), 4u);
  // The engine closes the device (a restart) and opens it again.
  CFakeMIDIInput reopened;
  m_callback.SetMIDISessions({}, {});
  m_callback.SetMIDISessions({&reopened}, {});
  reopened.pending = {message(0x90, 60, 90)};
  std::vector<std::vector<int>> seen;
  {
    CAllocationCounter allocations;
    RunBlock();
    EXPECT_EQ(allocations.GetThreadAllocations(), 0);
  }
  for (const CMIDIEvent& event : m_plugin.received)
  {
    seen.push_back({event.GetData()[0], event.GetData()[1], event.GetData()[2]});
    EXPECT_EQ(event.GetTime(), 0.0);
  }
  // The releases come first, so the key struck anew on the new input sounds.
  const std::vector<std::vector<int>> expected = {{0x80, 60, 0}, {0xB1, 64, 0}, {0x90, 60, 90}};
  EXPECT_EQ(seen, expected);
  RunBlock();
  EXPECT_TRUE(m_plugin.received.empty()) << "released once";
  // The same inputs given again change nothing: the key held on the new
  // input stays held.
  m_callback.SetMIDISessions({&reopened}, {});
  RunBlock();
  EXPECT_TRUE(m_plugin.received.empty());
  m_callback.SetMIDISessions({}, {});
}

TEST_F(CProcessorAudioIOCallbackTest, OutputMIDIReachesEveryKindOfSessionOnceAtItsSessionTime)
{
  CRecordingMIDIOutput direct(true);
  CRecordingMIDIOutput viaWorker(false);
  m_callback.SetMIDISessions({}, {&direct, nullptr, &viaWorker});
  m_plugin.toSend = {MakeNote(1, 10.0), MakeNote(2, kFrames + 20.0)};
  RunBlock(2.0);
  const AudioIOTimeInfo later{3.0, 3.0, 3.0};
  for (int block = 0; block < 3; ++block)
    m_callback.Process(m_inputs, m_outputs, kFrames, &later);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (viaWorker.Take().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (CRecordingMIDIOutput* output : {&direct, &viaWorker})
  {
    SCOPED_TRACE(output->IsRealtimeSafe());
    const auto sent = output->Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetData()[1], 1);
    EXPECT_NEAR(sent[0].GetTime(), 2.0 + 10 / kRate, 1e-9);
    EXPECT_EQ(sent[1].GetData()[1], 2);
    EXPECT_NEAR(sent[1].GetTime(), 3.0 + 20 / kRate, 1e-9);
  }
  // As the engine does before it deletes sessions: once this answers, the
  // worker sends to them no more.
  m_callback.SetMIDISessions({}, {});
}

TEST_F(CProcessorAudioIOCallbackTest, TheTransportMovesOnlyWhilePlayingAndKeepsItsTimeAcrossRates)
{
  RunBlock();
  EXPECT_EQ(m_callback.GetTransport().samplePosition, 0) << "the transport starts stopped";
  EXPECT_FALSE(m_callback.SetPlaying(true));
  m_callback.SetTempo(90.0);
  for (int block = 0; block < 10; ++block)
    RunBlock();
  EXPECT_DOUBLE_EQ(m_plugin.lastTempo, 90.0);
  auto transport = m_callback.GetTransport();
  EXPECT_EQ(transport.samplePosition, 10 * kFrames);
  EXPECT_DOUBLE_EQ(transport.beatPosition, 10 * kFrames * 90.0 / (kRate * 60.0));
  CPreparedSession faster(2 * kRate, kFrames, 2, 2);
  m_callback.Prepare(&faster);
  const auto rescaled = m_callback.GetTransport();
  EXPECT_EQ(rescaled.samplePosition, 20 * kFrames);
  EXPECT_DOUBLE_EQ(rescaled.beatPosition, transport.beatPosition);
  EXPECT_TRUE(m_callback.SetPlaying(false));
  RunBlock();
  EXPECT_EQ(m_callback.GetTransport().samplePosition, 20 * kFrames);
}

TEST_F(CProcessorAudioIOCallbackTest, ASteadyBlockAllocatesNothingAndWaitsForNoLock)
{
  // A realtime-safe output that only counts, so that its own bookkeeping
  // takes no lock.
  class CCountingOutput : public CRecordingMIDIOutput
  {
  public:
    CCountingOutput() : CRecordingMIDIOutput(true) {}
    bool AddEvents(const Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>& events) override
    {
      count += events.GetCount();
      return true;
    }
    int count = 0;
  } direct;
  CFakeMIDIInput input;
  CRecordingMIDIOutput viaWorker(false);
  m_callback.SetMIDISessions({&input}, {&direct, &viaWorker});
  m_callback.SetPlaying(true);
  m_plugin.toSend.reserve(4);
  m_plugin.toLoop.reserve(4);
  RunBlock();
  if (CBlockingLockCounter::IsAvailable())
  {
    // The counter sees the callback's own lock when it is waited for.
    CBlockingLockCounter probe;
    (void)m_callback.GetTransport();
    ASSERT_GT(probe.GetThreadLocks(), 0);
  }
  CAllocationCounter allocations;
  CBlockingLockCounter locks;
  for (int block = 0; block < 50; ++block)
  {
    m_plugin.toSend.push_back(MakeNote(block % 100, 3.0));
    m_plugin.toLoop.push_back(MakeNote(block % 100, 4.0));
    RunBlock(block * kFrames / kRate);
  }
  // The test plug-in's own vectors grow within their reserved room only.
  EXPECT_EQ(allocations.GetThreadAllocations(), 0);
  if (CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(locks.GetThreadLocks(), 0);
  }
  EXPECT_EQ(m_callback.GetSkippedBlocks(), 0);
  EXPECT_EQ(direct.count, 50);
  m_callback.SetMIDISessions({}, {});
}

TEST(CDeviceLessEngineTest, TheDeviceLessSessionDrivesTheProcessorAtItsClocksPace)
{
  CMIDITestPlugin plugin;
  CProcessorAudioIOCallback callback(nullptr);
  CDummyAudioSession session(2, 2);
  session.SetSampleRate(kRate);
  session.SetBufferSize(480);
  callback.SetProcessor(&plugin);
  callback.Prepare(&session);
  callback.SetPlaying(true);
  session.SetIOCallback(&callback);
  ASSERT_TRUE(session.Start());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double elapsed = session.GetTime();
  session.Stop();
  const int64_t position = callback.GetTransport().samplePosition;
  EXPECT_EQ(position % 480, 0);
  // 10 ms periods: 50 blocks in 500 ms. The session never runs ahead of its
  // clock (at most the block in progress); a period a loaded machine misses
  // is not caught up, so it may fall behind, but not by a third.
  const double played = static_cast<double>(position) / kRate;
  EXPECT_LE(played, elapsed + 0.01);
  EXPECT_GE(played, elapsed * (2.0 / 3.0));
  EXPECT_EQ(plugin.GetLog().blocks.load(), position / 480);
}
} // namespace
