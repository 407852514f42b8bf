// The sender against a hostile server: replies with channel counts and
// latencies no server can have are not believed.

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/TCPIO/CLightTCPServer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace Korva::Audio::IO::TCPIO {
namespace {

namespace Keys = MessageKeys;
using Serialization::CMemDataObject;

// A real server on a loopback port answers the connect and the first three stream packets with
// impossible values, then the fourth with plausible ones. The sender must keep what it had through
// the first three and still accept the fourth, so a bad reply does not end its trust in later
// ones.
TEST(CNetworkStreamSenderTest, ImpossibleChannelCountsAndLatenciesAreIgnored)
{
  CLightTCPServer server;
  server.SetAcceptPollInterval(50000);
  server.SetReadTimeout(200000);
  // Counted by the server thread, read by the test.
  std::atomic<int> streams{0};
  CMessageBuffer buffer;
  CMessageBuffer reply;
  server.SetStreamHandler([&](httplib::Stream& stream) {
    const int read = server.GetFrameReader().ReadMessageFrame(stream, buffer, 1);
    if (read < 0)
      return false;
    CMemDataObject message;
    std::string type;
    if (read == 0 || !ParseMessage(buffer.data(), buffer.size(), message) || !ReadText(message, Keys::kType, type))
      return true;
    if (type == Keys::kPing)
      return WriteMessageFrame(stream, kPingReply, sizeof(kPingReply));
    CMemDataObject answer;
    if (type == Keys::kConnect)
    {
      answer.WriteString(Keys::kServer, "Hostile");
      answer.WriteInt(Keys::kVersion, 3);
      // 1 << 30 is 1073741824, which still fits an int, so the value arrives intact and has to be
      // refused for its size.
      answer.WriteInt(Keys::kChannelCount, 1 << 30);
    }
    else if (type == Keys::kStream)
    {
      const double latencies[] = {std::nan(""), -5.0, 1e12, 12.5};
      // Packets 0 to 2 get NaN, -5 and 1e12, each with -7 channels; packet 3 gets 12.5 with 2
      // channels. The min keeps any further packet on the last entry.
      answer.WriteDouble(Keys::kServerLatency, latencies[std::min(streams.load(), 3)]);
      answer.WriteInt(Keys::kChannelCount, streams == 3 ? 2 : -7);
      ++streams;
    }
    return SerializeMessage(answer, reply) && WriteMessageFrame(stream, reply.data(), reply.size());
  });
  server.SetRunning(true);
  std::thread thread([&] { server.Listen("127.0.0.1", 0, 0); });
  // Port 0 lets the system choose, so the real port is known only once the thread has bound it;
  // this waits up to a second.
  for (int wait = 0; wait < 200 && server.GetBoundPort() == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  CNetworkStreamSender sender;
  sender.SetTarget("127.0.0.1", server.GetBoundPort(), true);
  ASSERT_TRUE(sender.EnsureSession(48000));
  EXPECT_EQ(sender.GetServerChannelCount(), -1) << "a billion channels is not believed";

  DSP::CDynamicAudioStreams channels;
  channels.SetSize(2);
  for (int c = 0; c < 2; ++c)
    channels.GetItem(c).SetSize(64);
  CNetworkStreamSender::Packet packet;
  packet.channels = &channels;
  packet.samplesCount = 64;
  packet.sampleRate = 48000;
  for (int round = 0; round < 4; ++round)
  {
    ASSERT_TRUE(sender.SendPacket(packet)) << round;
    for (int wait = 0; wait < 200 && !sender.IsConnected(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const double before = sender.GetServerLatency();
    while (std::chrono::steady_clock::now() < deadline)
    {
      sender.ReadReplies();
      if (streams > round)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server raises the counter before it writes its reply, so the loop can end with the reply
    // still on its way. The pause and second read pick it up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sender.ReadReplies();
    if (round < 3)
    {
      // An accepted NaN would fail here too, as it equals nothing.
      EXPECT_EQ(sender.GetServerLatency(), before) << round;
      EXPECT_EQ(sender.GetServerChannelCount(), -1) << round;
    }
  }
  EXPECT_EQ(sender.GetServerLatency(), 12.5);
  EXPECT_EQ(sender.GetServerChannelCount(), 2);

  // The thread uses the locals above by reference, so Listen must be made to return and the thread
  // joined before they are destroyed.
  server.SetRunning(false);
  server.CloseSockets();
  sender.Disconnect();
  thread.join();
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO
