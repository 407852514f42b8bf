// Two ends of the network audio link in one process, over loopback: the
// stream sender (the client side of the send filter) talks to the threaded
// server, whose stream buffer is read back here.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/TCPIO/CLightTCPClient.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace Korva::Audio::IO::TCPIO {
namespace {

// Server and senders use the same rate, so the samples can be compared one to one.
constexpr double kRate = 48000;
constexpr int kPacket = 128;
// Eight packets of 128 make the 1024 samples that the tests pull as one block.
constexpr int kPackets = 8;

// Waits at most ten seconds (a loaded machine) for the condition.
bool WaitFor(const std::function<bool()>& condition)
{
  // The condition runs again every 2 ms, so it may do work of its own, as the one that calls
  // ReadReplies does.
  return Korva::Testing::WaitFor(condition, std::chrono::seconds(10), std::chrono::milliseconds(2));
}

// Depends only on channel and stream index, so the receiving side can compute the expected value
// again. The + 1 keeps sample 0 from being zero, and channel 1 has twice the frequency of channel
// 0 and a small offset, so swapped channels or a shift by one sample show up as an error.
float Signal(int channel, int index)
{
  return static_cast<float>(0.5 * std::sin(0.01 * (index + 1) * (channel + 1)) + 1e-4 * channel);
}

class NetworkLoopbackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Port 0 lets the system pick a free port, so test runs in parallel do not collide.
    m_server = std::make_unique<ThreadedTCPAudioMIDIServer>("127.0.0.1", 0, kRate);
    CNetworkStreamBuffer& buffer = *m_server->GetBuffer();
    // The buffer gets its size, name and rate before Start, so it is ready before any client can
    // connect.
    ASSERT_TRUE(buffer.SetChannels(2, 40960));
    buffer.SetServerName("Loopback Server");
    buffer.Reset(kRate);
    ASSERT_TRUE(m_server->Start());
    m_server->EnableStreaming();
    // The real port is known only once the server is bound, so this must come after Start.
    m_port = m_server->GetBoundPort();
    ASSERT_GT(m_port, 0);
  }

  // Packets of the test signal; packet 3 carries a note at sample 5.
  void SendPackets(CNetworkStreamSender& sender, int first, int count)
  {
    for (int p = first; p < first + count; ++p)
    {
      DSP::CDynamicAudioStreams channels;
      channels.SetSize(2);
      for (int c = 0; c < 2; ++c)
      {
        channels.GetItem(c).SetSize(kPacket);
        float* data = channels.GetItem(c).GetWriteData();
        // The index runs over the whole stream: packet 3 starts at sample 384, and a later call
        // with first = kPackets continues the signal without a jump.
        for (int i = 0; i < kPacket; ++i)
          data[i] = Signal(c, p * kPacket + i);
      }
      MIDI::CBufferMIDITarget midi(4);
      if (p == 3)
      {
        MIDI::CMIDIEvent note;
        note.SetSize(3);
        // A note-on with key 60 and velocity 100.
        note.GetWritableData()[0] = 0x90;
        note.GetWritableData()[1] = 60;
        note.GetWritableData()[2] = 100;
        // Counted from the start of this packet, not of the stream.
        note.SetTime(5);
        midi.AddEvent(note);
      }
      // The packet only points to the channels and the MIDI target, so both must live until
      // SendPacket returns.
      CNetworkStreamSender::Packet packet;
      packet.channels = &channels;
      packet.samplesCount = kPacket;
      packet.sampleRate = kRate;
      packet.midi = &midi;
      // A failed ASSERT leaves this helper only; the calling test goes on.
      ASSERT_TRUE(sender.SendPacket(packet)) << p;
    }
  }

  // Pulls everything sent and returns the largest error against the signal.
  double PullAndCompare(int samples, MIDI::CBufferMIDITarget& midiOut)
  {
    // The expected signal is counted from index 0, so this fits only a pull that begins with
    // packet 0. The server fills the buffer on its own thread, hence the wait before pulling.
    CNetworkStreamBuffer& buffer = *m_server->GetBuffer();
    EXPECT_TRUE(WaitFor([&] { return buffer.GetFill() >= samples; }));
    DSP::CDynamicAudioStreams outputs;
    outputs.SetSize(2);
    for (int c = 0; c < 2; ++c)
      outputs.GetItem(c).SetSize(samples);
    DSP::FilterProcessRecord block;
    block.outputs = &outputs;
    block.samplesCount = samples;
    block.midiOutput = &midiOut;
    EXPECT_TRUE(buffer.Pull(block, false, nullptr));
    double peak = 0;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < samples; ++i)
        peak = std::max(peak, std::fabs(double(outputs.GetItem(c).GetReadData()[i]) - Signal(c, i)));
    return peak;
  }

  // Everything the session needs is set before EnsureSession opens it. After that the status text
  // is the server's name. The client's name is waited for, because the server stores it on its own
  // thread.
  void Connect(CNetworkStreamSender& sender, int compression)
  {
    sender.SetTarget("127.0.0.1", m_port, true);
    sender.SetNickname("Loopback Client");
    sender.SetCompression(compression);
    ASSERT_TRUE(sender.EnsureSession(kRate));
    EXPECT_EQ(sender.GetStatus(), "Loopback Server");
    EXPECT_EQ(sender.GetServerVersion(), kProtocolVersion);
    EXPECT_EQ(sender.GetServerChannelCount(), 2);
    EXPECT_GT(sender.GetRoundTrip(), 0.0) << "measured by the ping";
    EXPECT_TRUE(WaitFor([&] { return m_server->GetBuffer()->GetClientName() == "Loopback Client"; }));
  }

  // Each test gets a fresh fixture and so its own server. Senders are locals of the test body and
  // are gone before the server is destroyed.
  std::unique_ptr<ThreadedTCPAudioMIDIServer> m_server;
  int m_port = 0;
};

TEST_F(NetworkLoopbackTest, AudioAndMIDIArriveByEveryCompression)
{
  struct Case
  {
    const char* name;
    int compression;
    // The largest error allowed per sample. Raw and lossless must match exactly; lossy may be off
    // by 0.01 on a signal of amplitude 0.5.
    double bound;
  };
  const Case cases[] = {
      {"raw", CNetworkStreamSender::kNone, 0.0},
      {"lossless", CNetworkStreamSender::kLossless, 0.0},
      {"lossy HD", CNetworkStreamSender::kLossyHD, 0.01},
  };
  // The cases share one server. Each pulls all 1024 samples it sent, so nothing is left in front
  // of the next sender's signal, which starts at packet 0 again.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CNetworkStreamSender sender;
    Connect(sender, c.compression);
    SendPackets(sender, 0, kPackets);
    MIDI::CBufferMIDITarget midiOut(16);
    EXPECT_LE(PullAndCompare(kPacket * kPackets, midiOut), c.bound);
    // ASSERT, since the next line takes event 0 without a check.
    ASSERT_EQ(midiOut.GetStoredCount(), 1);
    const MIDI::IConstMIDIEvent& note = *midiOut.GetWritableEvents().GetAt(0);
    // 3 x 128 + 5 = 389: the time within the packet became a time within the pulled block.
    EXPECT_DOUBLE_EQ(note.GetTime(), 3 * kPacket + 5.0) << "the time within the whole stream";
    EXPECT_EQ(note.GetData()[1], 60);
  }
}

TEST_F(NetworkLoopbackTest, ServerReportsLatencyOnceItPlaysAndFlushRestarts)
{
  CNetworkStreamSender sender;
  sender.SetExtraLatency(7.5);
  Connect(sender, CNetworkStreamSender::kLossless);
  SendPackets(sender, 0, kPackets);
  MIDI::CBufferMIDITarget midiOut(16);
  PullAndCompare(kPacket * kPackets, midiOut);
  EXPECT_DOUBLE_EQ(sender.GetServerLatency(), 0.0) << "nothing reported before play-out";
  // Now the buffer plays: the next packet's reply carries the latency,
  // which here is the client's own delay ("cdly").
  SendPackets(sender, kPackets, 1);
  EXPECT_TRUE(WaitFor([&] {
    // Replies have to be read inside the loop, or the latency would not change while waiting.
    sender.ReadReplies();
    return sender.GetServerLatency() > 0;
  }));
  // The client's own delay plus the network's part, whole pulled blocks of
  // 1024 samples (none on a quiet machine).
  const double blockMs = kPacket * kPackets * 1000.0 / kRate;
  // A block lasts 1024 x 1000 / 48000 = 21.33 ms. A reported 7.5 gives 0 blocks and 28.83 gives 1;
  // anything between is no whole number and fails.
  const double blocks = (sender.GetServerLatency() - 7.5) / blockMs;
  EXPECT_NEAR(blocks, std::round(blocks), 1e-9) << sender.GetServerLatency();
  EXPECT_GE(blocks, -1e-9);
  EXPECT_NEAR(m_server->GetClientLatency(), 7.5, 1e-9);
  // The delay is -1 as long as no round trip has been accepted.
  EXPECT_GE(m_server->GetNetworkDelay(), 0.0);

  ASSERT_TRUE(sender.Flush());
  // Flush returns before the server has acted on it, so the empty, stopped buffer is waited for.
  EXPECT_TRUE(WaitFor([&] { return !m_server->GetBuffer()->IsStarted() && m_server->GetBuffer()->GetFill() == 0; }));
}

// A client of version 0 (no "v" in "Connect") gets no "Stream" replies but
// the one it asks for with "sendName".
TEST_F(NetworkLoopbackTest, VersionZeroClientGetsOnlyTheNameItAsks)
{
  // A bare client is used so that the "Connect" message can be written by hand, without the
  // version key.
  CLightTCPClient client("127.0.0.1", m_port);
  CMessageBuffer buffer;
  Serialization::CMemDataObject connect;
  connect.WriteString(MessageKeys::kType, MessageKeys::kConnect);
  ASSERT_TRUE(SerializeMessage(connect, buffer));
  ASSERT_TRUE(client.SendMessage(buffer));
  ASSERT_TRUE(client.ReceiveMessage(buffer, 1));
  Serialization::CMemDataObject reply;
  ASSERT_TRUE(ParseMessage(buffer.data(), buffer.size(), reply));
  int version = 0;
  EXPECT_TRUE(reply.ReadInt(MessageKeys::kVersion, version));
  EXPECT_EQ(version, kProtocolVersion);

  const auto sendStream = [&](bool askName) {
    // Each call sets another name, so the text of a reply tells which message it answers.
    m_server->GetBuffer()->SetServerName(askName ? "Renamed" : "Renamed Again");
    Serialization::CMemDataObject stream;
    stream.WriteString(MessageKeys::kType, MessageKeys::kStream);
    stream.WriteBool(MessageKeys::kSendName, askName);
    // The shared buffer is overwritten with the outgoing message here and with the reply at the
    // next ReceiveMessage.
    ASSERT_TRUE(SerializeMessage(stream, buffer));
    ASSERT_TRUE(client.SendMessage(buffer));
  };
  sendStream(false);
  // A ping answers at once: when its reply is the next frame, the stream
  // message before it got none.
  Serialization::CMemDataObject ping;
  ping.WriteString(MessageKeys::kType, MessageKeys::kPing);
  ASSERT_TRUE(SerializeMessage(ping, buffer));
  ASSERT_TRUE(client.SendMessage(buffer));
  ASSERT_TRUE(client.ReceiveMessage(buffer, 1));
  EXPECT_TRUE(IsPingReply(buffer));

  // Sent only after the ping's reply was read, so the next frame can only answer this message.
  sendStream(true);
  ASSERT_TRUE(client.ReceiveMessage(buffer, 1));
  Serialization::CMemDataObject named;
  ASSERT_TRUE(ParseMessage(buffer.data(), buffer.size(), named));
  std::string server;
  EXPECT_TRUE(ReadText(named, MessageKeys::kServer, server));
  EXPECT_EQ(server, "Renamed");
}

TEST_F(NetworkLoopbackTest, SenderReconnectsAfterTheServerDropsIt)
{
  CNetworkStreamSender sender;
  Connect(sender, CNetworkStreamSender::kNone);
  // Another port: nothing listens, the connection fails and reports so.
  CNetworkStreamSender lost;
  lost.SetTarget("127.0.0.1", 1, true);
  EXPECT_FALSE(lost.EnsureSession(kRate));
  // A failed attempt leaves the status at connecting, unlike Disconnect below.
  EXPECT_EQ(lost.GetStatus(), "[CONNECTING...]");

  // The sender keeps its target and nickname, so EnsureSession alone opens the new session.
  sender.Disconnect();
  EXPECT_EQ(sender.GetStatus(), "[NOT CONNECTED]");
  ASSERT_TRUE(sender.EnsureSession(kRate));
  EXPECT_EQ(sender.GetStatus(), "Loopback Server");
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO
