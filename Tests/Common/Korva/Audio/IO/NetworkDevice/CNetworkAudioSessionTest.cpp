// Two network audio sessions chained over loopback: a sender streams into
// session A, whose fake engine doubles what it gets and whose output goes on
// to session B. Each engine is called only while audio arrives, in blocks of
// at most the buffer size, and MIDI keeps its time.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSession.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDIDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDISession.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Containers/Vector.h"
#include "Support/CountingAllocator.h"
#include "Support/LogLines.h"
#include "Support/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace Korva::Audio::IO {
namespace {

constexpr double kRate = 48000;
constexpr int kBuffer = 128;

bool WaitFor(const std::function<bool()>& condition)
{
  return Korva::Testing::WaitFor(condition, std::chrono::seconds(10), std::chrono::milliseconds(2));
}

// The engine: records each call and its first input sample, doubles the
// input into the output, and reads the network MIDI input session.
class CFakeEngine final : public IAudioIOCallback
{
public:
  explicit CFakeEngine(MIDIIO::CNetworkMIDISession* midiInput = nullptr) : m_midiInput(midiInput) {}

  bool Process(DSP::IAudioStreams& inputs, DSP::IAudioStreams& outputs, int frames,
               const AudioIOTimeInfo* timeInfo) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.push_back(frames);
    m_inputTimes.push_back(timeInfo->inputTime);
    const float* in = inputs.GetAt(0)->GetReadData();
    for (int i = 0; i < frames; ++i)
      m_samples.push_back(in != nullptr ? in[i] : 0.0f);
    for (int c = 0; c < outputs.GetCount() && c < inputs.GetCount(); ++c)
    {
      const float* source = inputs.GetAt(c)->GetReadData();
      float* target = outputs.GetAt(c)->GetWriteData();
      for (int i = 0; i < frames; ++i)
        target[i] = source != nullptr ? 2 * source[i] : 0.0f;
    }
    if (m_midiInput != nullptr)
    {
      MIDI::CMIDIEvent event;
      while (m_midiInput->ReadEvent(event))
        m_midiTimes.push_back(event.GetTime());
    }
    return true;
  }
  int GetLatency() override { return 0; }

  std::vector<int> Frames()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
  }
  std::vector<float> Samples()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
  }
  std::vector<double> InputTimes()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputTimes;
  }
  std::vector<double> MIDITimes()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_midiTimes;
  }
  int TotalFrames()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_samples.size());
  }

private:
  MIDIIO::CNetworkMIDISession* m_midiInput;
  std::mutex m_mutex;
  std::vector<int> m_frames;
  std::vector<float> m_samples;
  std::vector<double> m_inputTimes;
  std::vector<double> m_midiTimes;
};

float Sample(int index)
{
  return 0.001f * static_cast<float>(index % 500) - 0.25f;
}

// The first frame of the block of 128 sent in the first 1024 frames whose
// first sample is this one, -1 for none (their first samples all differ).
int BlockStartOf(float sample)
{
  for (int first = 0; first < 1024; first += kBuffer)
    if (Sample(first) == sample)
      return first;
  return -1;
}

void SendPacket(TCPIO::CNetworkStreamSender& sender, int first, int count, double noteAt = -1, int notes = 1)
{
  DSP::CDynamicAudioStreams channels;
  channels.SetSize(2);
  for (int c = 0; c < 2; ++c)
  {
    channels.GetItem(c).SetSize(count);
    float* data = channels.GetItem(c).GetWriteData();
    for (int i = 0; i < count; ++i)
      data[i] = Sample(first + i);
  }
  MIDI::CBufferMIDITarget midi(4);
  for (int n = 0; noteAt >= 0 && n < notes; ++n)
  {
    MIDI::CMIDIEvent note;
    note.SetSize(3);
    note.GetWritableData()[0] = 0x90;
    note.GetWritableData()[1] = 64;
    note.GetWritableData()[2] = 90;
    // Spread over the packet when there are many.
    note.SetTime(notes > 1 ? n % count : noteAt);
    midi.AddEvent(note);
  }
  TCPIO::CNetworkStreamSender::Packet packet;
  packet.channels = &channels;
  packet.samplesCount = count;
  packet.sampleRate = kRate;
  packet.midi = &midi;
  ASSERT_TRUE(sender.SendPacket(packet));
}

TEST(CNetworkAudioSessionTest, EnginesRunOnlyWhileAudioArrivesAndPassItOn)
{
  // Both servers take a port the system chooses (0), so that no other
  // process can take it between a choice and the start.
  CNetworkAudioDevice deviceA(nullptr);
  deviceA.SetServerPort(0);
  deviceA.SetClientAudioCompression(1);
  CNetworkAudioDevice deviceB(nullptr);
  deviceB.SetServerPort(0);
  deviceB.SetClientEnabled(false);

  MIDIIO::CNetworkMIDIDevice midiDevice(deviceA);
  std::unique_ptr<MIDIIO::IMIDIInputSession> midiInput(midiDevice.OpenInput(64, nullptr));
  CFakeEngine engineA(dynamic_cast<MIDIIO::CNetworkMIDISession*>(midiInput.get()));
  CFakeEngine engineB;
  CNetworkAudioSession sessionB(deviceB, kBuffer, 2, 2, kRate);
  EXPECT_EQ(sessionB.GetOutputsCount(), 0) << "the client is disabled: no outputs";
  EXPECT_FALSE(sessionB.HasClient());
  sessionB.SetIOCallback(&engineB);
  ASSERT_TRUE(sessionB.Start());
  deviceA.SetClientPort(sessionB.GetServerPort());
  CNetworkAudioSession sessionA(deviceA, kBuffer, 2, 2, kRate);
  sessionA.SetIOCallback(&engineA);
  ASSERT_TRUE(sessionA.Start());
  EXPECT_TRUE(sessionA.HasClient());
  EXPECT_TRUE(deviceA.IsRunning());
  EXPECT_FALSE(sessionA.IsGatewayMappingRequested()) << "a local server maps nothing";

  TCPIO::CNetworkStreamSender sender;
  sender.SetTarget("localhost", sessionA.GetServerPort(), true);
  sender.SetCompression(TCPIO::CNetworkStreamSender::kNone);
  ASSERT_TRUE(sender.EnsureSession(kRate));
  EXPECT_EQ(sender.GetStatus(), deviceA.GetDisplayName());

  SendPacket(sender, 0, 512, 64.0);
  ASSERT_TRUE(WaitFor([&] { return engineA.TotalFrames() >= 512; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(engineA.Frames(), (std::vector<int>{128, 128, 128, 128})) << "512 frames pushed: four calls";
  const std::vector<float> received = engineA.Samples();
  for (int i = 0; i < 512; ++i)
    ASSERT_EQ(received[static_cast<size_t>(i)], Sample(i)) << i;
  ASSERT_EQ(engineA.MIDITimes().size(), 1u);
  EXPECT_NEAR(engineA.MIDITimes()[0], engineA.InputTimes()[0] + 64 / kRate, 1e-9);

  // Session B hears A's doubled output, as one unbroken stream, the end of
  // each burst included. A live stream starts playing at its latency
  // target: when B's first pull comes only after more than one packet of
  // A's output has arrived (a loaded machine), the older packets are
  // dropped, whole blocks of A's, and B plays on from there.
  SendPacket(sender, 512, 512);
  ASSERT_TRUE(WaitFor([&] { return engineB.TotalFrames() > 0; }));
  const int skipped = BlockStartOf(engineB.Samples()[0] / 2);
  ASSERT_GE(skipped, 0) << "B starts at one of A's blocks";
  ASSERT_TRUE(WaitFor([&] { return engineB.TotalFrames() >= 1024 - skipped; }))
      << "B got " << engineB.TotalFrames() << " from frame " << skipped;
  const std::vector<float> passed = engineB.Samples();
  for (size_t i = 0; i < passed.size(); ++i)
    ASSERT_EQ(passed[i], 2 * Sample(skipped + static_cast<int>(i))) << i;

  // Nothing arrives: nobody calls the engine.
  const size_t calls = engineA.Frames().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(engineA.Frames().size(), calls);

  // A short packet gives a short block.
  SendPacket(sender, 1024, 100);
  ASSERT_TRUE(WaitFor([&] { return engineA.TotalFrames() >= 1124; }));
  EXPECT_EQ(engineA.Frames().back(), 100);

  sessionA.Stop();
  EXPECT_FALSE(sessionA.IsRunning());
  EXPECT_FALSE(deviceA.IsRunning());
}

// An engine that allocates nothing itself: it notes the processing
// thread's allocation count as each call begins and ends, and counts the
// MIDI it reads.
class CCountingEngine final : public IAudioIOCallback
{
public:
  static constexpr int kCalls = 256;
  explicit CCountingEngine(MIDIIO::CNetworkMIDISession& midiInput) : m_midiInput(midiInput) {}

  bool Process(DSP::IAudioStreams&, DSP::IAudioStreams&, int frames, const AudioIOTimeInfo*) override
  {
    const int call = m_calls.load();
    if (call < kCalls)
      m_entries[static_cast<size_t>(call)] = Korva::Testing::GetThreadAllocationCount();
    while (m_midiInput.ReadEvent(m_event))
      m_events.fetch_add(1);
    m_frames.fetch_add(frames);
    if (call < kCalls)
      m_exits[static_cast<size_t>(call)] = Korva::Testing::GetThreadAllocationCount();
    m_calls.store(call + 1);
    return true;
  }
  int GetLatency() override { return 0; }

  // What the session allocated on its thread between the calls seen.
  std::int64_t AllocationsBetweenCalls() const
  {
    std::int64_t total = 0;
    for (int call = 1; call < std::min(m_calls.load(), kCalls); ++call)
      total += m_entries[static_cast<size_t>(call)] - m_exits[static_cast<size_t>(call - 1)];
    return total;
  }
  int Frames() const { return m_frames.load(); }
  int Events() const { return m_events.load(); }

private:
  MIDIIO::CNetworkMIDISession& m_midiInput;
  MIDI::CMIDIEvent m_event;
  std::array<std::int64_t, kCalls> m_entries{};
  std::array<std::int64_t, kCalls> m_exits{};
  std::atomic<int> m_calls{0};
  std::atomic<int> m_frames{0};
  std::atomic<int> m_events{0};
};

// A peer floods the device with MIDI, far more per block than the session
// and the engine's MIDI input have room for: the session's thread (the
// device's audio thread) drops what does not fit rather than allocating,
// and a note sent afterwards still reaches the engine.
TEST(CNetworkAudioSessionTest, AMIDIFloodIsCutToTheRoomWithoutAllocatingOnTheAudioThread)
{
  CNetworkAudioDevice device(nullptr);
  device.SetServerPort(0);
  device.SetClientEnabled(false);
  MIDIIO::CNetworkMIDIDevice midiDevice(device);
  std::unique_ptr<MIDIIO::IMIDIInputSession> midiInput(midiDevice.OpenInput(64, nullptr));
  CCountingEngine engine(*dynamic_cast<MIDIIO::CNetworkMIDISession*>(midiInput.get()));
  CNetworkAudioSession session(device, kBuffer, 2, 0, kRate);
  session.SetIOCallback(&engine);
  ASSERT_TRUE(session.Start());
  TCPIO::CNetworkStreamSender sender;
  sender.SetTarget("localhost", session.GetServerPort(), true);
  sender.SetCompression(TCPIO::CNetworkStreamSender::kNone);
  ASSERT_TRUE(sender.EnsureSession(kRate));

  // One quiet packet first, so that every flooded block is measured.
  SendPacket(sender, 0, kBuffer);
  ASSERT_TRUE(WaitFor([&] { return engine.Frames() >= kBuffer; }));
  int sent = kBuffer;
  for (int packet = 0; packet < 4; ++packet, sent += 512)
    SendPacket(sender, sent, 512, 0.0, 20000);
  ASSERT_TRUE(WaitFor([&] { return engine.Frames() >= sent; })) << engine.Frames();
  EXPECT_EQ(engine.AllocationsBetweenCalls(), 0);
  const int flooded = engine.Events();
  EXPECT_GT(flooded, 0);
  EXPECT_LE(flooded, 64 * (sent - kBuffer) / kBuffer) << "at most the input's room per block";

  SendPacket(sender, sent, kBuffer, 5.0);
  ASSERT_TRUE(WaitFor([&] { return engine.Events() == flooded + 1; })) << engine.Events() - flooded;
  session.Stop();
}

// The log tells the port senders must use when the system chose it, and
// why a port that is taken gives no server.
TEST(CNetworkAudioSessionTest, TheSystemsPortIsSaidAndATakenPortFailsTheStartWithItsReason)
{
  CNetworkAudioDevice first(nullptr);
  first.SetServerPort(0);
  first.SetClientEnabled(false);
  CoreUtilities::CMemMessageLog firstLog;
  first.SetMessageLog(&firstLog);
  CNetworkAudioSession holder(first, kBuffer, 2, 0, kRate);
  ASSERT_TRUE(holder.Start());
  ASSERT_GT(holder.GetServerPort(), 0);
  EXPECT_EQ(Korva::Testing::LogLinesStartingWith(firstLog, 0, "Network audio:"),
            (std::vector<std::string>{"Network audio: the server listens on port " +
                                      std::to_string(holder.GetServerPort()) + ", chosen by the system for port 0."}));
  first.SetMessageLog(nullptr);
  CNetworkAudioDevice second(nullptr);
  second.SetServerPort(holder.GetServerPort());
  second.SetClientEnabled(false);
  CoreUtilities::CMemMessageLog log;
  second.SetMessageLog(&log);
  CNetworkAudioSession refused(second, kBuffer, 2, 0, kRate);
  EXPECT_FALSE(refused.Start()) << "the port is taken: no second server shares its clients";
  EXPECT_FALSE(refused.IsRunning());
  EXPECT_FALSE(second.IsRunning());
  EXPECT_TRUE(holder.IsRunning());
  const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, 0, "Network audio:");
  ASSERT_EQ(lines.size(), 1u) << "the user learns why the device did not start";
  EXPECT_NE(lines[0].find("port " + std::to_string(holder.GetServerPort())), std::string::npos) << lines[0];
  second.SetMessageLog(nullptr);
}

} // namespace
} // namespace Korva::Audio::IO
