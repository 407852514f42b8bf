// What a network audio client reads from the server it streams to: the
// replies to "Connect" and to "Stream", sent by a hostile server of this
// target's own on loopback.
//
// The first input byte picks the reply the rest replaces (bit 0: the
// "Stream" reply, else the "Connect" reply) and how it is sent (bit 1: as
// raw bytes on the connection, else as the payload of one well-formed
// frame). Properties:
// - whatever the server sends, what the client believes is a value a server
//   can have: a channel count of -1 (none said) or 0 to kMaxServerChannels,
//   a finite latency from 0 to kMaxServerLatencyMs, a version not below 0;
// - a framed reply that is a message is believed exactly as far as it is
//   believable: its server name becomes the status, its version and channel
//   count and latency are taken when in range, and anything else leaves the
//   value the client had.

#include "FuzzCheck.h"

#include <httplib.h>

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/TCPIO/CLightTCPServer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"
#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Korva::Audio::IO::TCPIO;
namespace Keys = MessageKeys;
using Korva::Serialization::CMemDataObject;

// The reply an ordinary server gives, where the input does not replace it.
CMessageBuffer OrdinaryReply(const char* type)
{
  CMemDataObject answer;
  if (std::string(type) == Keys::kConnect)
  {
    answer.WriteString(Keys::kServer, "Peer");
    answer.WriteInt(Keys::kVersion, 3);
    answer.WriteInt(Keys::kChannelCount, 2);
  }
  else
    answer.WriteDouble(Keys::kServerLatency, 7.5);
  CMessageBuffer reply;
  (void)SerializeMessage(answer, reply);
  return reply;
}

// One server for the process; each input sets the reply it replaces.
class CHostileServer
{
public:
  CHostileServer()
  {
    m_server.SetAcceptPollInterval(20000);
    m_server.SetReadTimeout(200000);
    m_server.SetStreamHandler([this](httplib::Stream& stream) { return Answer(stream); });
    m_server.SetRunning(true);
    m_thread = std::thread([this] { m_server.Listen("127.0.0.1", 0, 0); });
    for (int wait = 0; wait < 400 && m_server.GetBoundPort() == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  int GetPort() const { return m_server.GetBoundPort(); }
  void Set(bool replacesStream, bool raw, std::vector<uint8_t> bytes)
  {
    const std::lock_guard<std::mutex> held(m_lock);
    m_replacesStream = replacesStream;
    m_raw = raw;
    m_bytes = std::move(bytes);
    m_streamAnswered = false;
  }
  bool HasAnsweredStream() const { return m_streamAnswered.load(); }

private:
  bool Answer(httplib::Stream& stream)
  {
    const int read = m_server.GetFrameReader().ReadMessageFrame(stream, m_buffer, 1);
    if (read < 0)
      return false;
    CMemDataObject message;
    std::string type;
    if (read == 0 || !ParseMessage(m_buffer.data(), m_buffer.size(), message) || !ReadText(message, Keys::kType, type))
      return true;
    if (type == Keys::kPing)
      return WriteMessageFrame(stream, kPingReply, sizeof(kPingReply));
    if (type != Keys::kConnect && type != Keys::kStream)
      return true;
    const std::lock_guard<std::mutex> held(m_lock);
    const bool replaced = (type == Keys::kStream) == m_replacesStream;
    bool written = false;
    if (!replaced)
    {
      const CMessageBuffer reply = OrdinaryReply(type.c_str());
      written = WriteMessageFrame(stream, reply.data(), reply.size());
    }
    else if (m_raw)
      written = stream.write(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()) ==
                static_cast<ssize_t>(m_bytes.size());
    else
      written = WriteMessageFrame(stream, m_bytes.data(), m_bytes.size());
    if (type == Keys::kStream)
      m_streamAnswered = true;
    return written;
  }

  CLightTCPServer m_server;
  CMessageBuffer m_buffer; // the server thread's
  std::thread m_thread;
  std::mutex m_lock;
  bool m_replacesStream = false; // guarded by m_lock
  bool m_raw = false;            // guarded by m_lock
  std::vector<uint8_t> m_bytes;  // guarded by m_lock
  std::atomic<bool> m_streamAnswered{false};
};

void CheckBelievable(const CNetworkStreamSender& sender)
{
  const int channels = sender.GetServerChannelCount();
  KORVA_FUZZ_CHECK(channels >= -1 && channels <= CNetworkStreamSender::kMaxServerChannels);
  const double latency = sender.GetServerLatency();
  KORVA_FUZZ_CHECK(std::isfinite(latency) && latency >= 0 && latency <= CNetworkStreamSender::kMaxServerLatencyMs);
  KORVA_FUZZ_CHECK(sender.GetServerVersion() >= 0);
}

// What a framed reply that parses as a message should leave in the sender,
// next to what it had before.
struct SExpected
{
  bool parsed = false;
  std::string server;
  bool hasServer = false;
  int version = -1;
  int channels = -2; // -2: not to be believed
  double latency = -1; // below 0: not to be believed
};

SExpected ExpectedOf(const std::vector<uint8_t>& payload)
{
  SExpected expected;
  CMemDataObject reply;
  if (!ParseMessage(payload.data(), payload.size(), reply))
    return expected;
  expected.parsed = true;
  expected.hasServer = ReadText(reply, Keys::kServer, expected.server);
  int version = 0;
  if (reply.ReadInt(Keys::kVersion, version) && version >= 0)
    expected.version = version;
  int channels = 0;
  if (reply.ReadInt(Keys::kChannelCount, channels) && channels >= 0 &&
      channels <= CNetworkStreamSender::kMaxServerChannels)
    expected.channels = channels;
  double latency = 0;
  if (reply.ReadDouble(Keys::kServerLatency, latency) && std::isfinite(latency) && latency >= 0 &&
      latency <= CNetworkStreamSender::kMaxServerLatencyMs)
    expected.latency = latency;
  return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  // Never destroyed: its thread still listens while the process ends.
  static CHostileServer& server = *new CHostileServer();
  if (server.GetPort() == 0)
    return 0;
  const bool replacesStream = (data[0] & 1) != 0;
  const bool raw = (data[0] & 2) != 0;
  const std::vector<uint8_t> payload(data + 1, data + size);
  server.Set(replacesStream, raw, payload);
  const SExpected expected = raw ? SExpected{} : ExpectedOf(payload);

  CNetworkStreamSender sender;
  sender.SetTarget("127.0.0.1", server.GetPort(), true);
  const bool connected = sender.EnsureSession(48000);
  CheckBelievable(sender);
  if (!replacesStream)
  {
    // The connection's first reply: a server that is not believed has not
    // changed what an unanswered client holds.
    if (connected && expected.parsed)
    {
      KORVA_FUZZ_CHECK(sender.GetStatus() == (expected.hasServer ? expected.server : std::string()));
      KORVA_FUZZ_CHECK(sender.GetServerVersion() == (expected.version >= 0 ? expected.version : 0));
      KORVA_FUZZ_CHECK(sender.GetServerChannelCount() == (expected.channels >= 0 ? expected.channels : -1));
    }
    return 0;
  }
  if (!connected)
    return 0;
  const double latencyBefore = sender.GetServerLatency();
  const int channelsBefore = sender.GetServerChannelCount();
  Korva::Audio::DSP::CDynamicAudioStreams channels;
  channels.SetSize(2);
  for (int c = 0; c < 2; ++c)
    channels.GetItem(c).SetSize(64);
  CNetworkStreamSender::Packet packet;
  packet.channels = &channels;
  packet.samplesCount = 64;
  packet.sampleRate = 48000;
  if (!sender.SendPacket(packet))
    return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!server.HasAnsweredStream() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The reply is on its way once the server wrote it; it is read when the
  // client sees it waiting.
  const auto readBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  do
  {
    sender.ReadReplies();
    CheckBelievable(sender);
  } while (sender.IsConnected() && std::chrono::steady_clock::now() < readBy &&
           sender.GetServerLatency() == latencyBefore && sender.GetServerChannelCount() == channelsBefore &&
           expected.parsed && (expected.latency >= 0 || expected.channels >= 0));
  if (sender.IsConnected() && expected.parsed)
  {
    KORVA_FUZZ_CHECK(sender.GetServerLatency() == (expected.latency >= 0 ? expected.latency : latencyBefore));
    KORVA_FUZZ_CHECK(sender.GetServerChannelCount() == (expected.channels >= 0 ? expected.channels : channelsBefore));
  }
  return 0;
}
