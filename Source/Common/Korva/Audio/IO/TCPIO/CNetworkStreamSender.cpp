/*
 * Runs the client end of a message exchange over one connection: a connect message and its reply,
 * a ping where the server's version supports it, then stream messages with flushes and replies in
 * between. EnsureSession has to succeed first, since SendPacket and Flush refuse to work without a
 * connection. The version and channel count taken from the server's replies decide the fields,
 * audio format and channels of later packets. Nickname, channel names and clock offset are sent
 * when they differ from what the server was last told, and count as told only once the send has
 * succeeded. Outgoing and incoming messages share m_buffer, so each one overwrites the last.
 */
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"

#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataSerializer.h"
#include "Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h"
#include "Korva/Audio/IO/TCPIO/CLightTCPClient.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIDataSerializer.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::IO::TCPIO {

namespace Keys = MessageKeys;

namespace {
constexpr const char* kNotConnected = "[NOT CONNECTED]";
constexpr const char* kConnecting = "[CONNECTING...]";
constexpr float kSilenceThreshold = 1e-10f;

// A stream flagged silent, or one without data, is accepted without a scan; otherwise the scan
// stops at the first sample that reaches the threshold. Samples missing because the view is
// shorter than count are treated as silence.
bool IsSilentChannel(const DSP::IAudioStream& stream, int count)
{
  const DSP::AudioStreamView view = stream.GetReadView();
  if (view.silent || view.data == nullptr)
    return true;
  const int available = std::min(count, view.size);
  for (int i = 0; i < available; ++i)
    if (std::fabs(view.data[static_cast<ptrdiff_t>(i) * view.stride]) >= kSilenceThreshold)
      return false;
  return true;
}

// The packet's channels as audio data viewing the caller's samples (silent
// channels view nothing).
bool ViewPacket(const CNetworkStreamSender::Packet& packet, int channels, CAudioData& audio)
{
  // The result is true when no channel carries sound, which includes a packet of zero channels;
  // SendPacket therefore checks the channel count separately before encoding.
  audio.GetChannels().SetSize(channels);
  bool allSilent = true;
  for (int c = 0; c < channels; ++c)
  {
    const DSP::IAudioStream& source = *packet.channels->GetAt(c);
    DSP::CAudioStream& view = audio.GetChannels()[c];
    if (!packet.sendAudio || IsSilentChannel(source, packet.samplesCount))
    {
      view.Attach(nullptr, packet.samplesCount, 0, 1, false);
      view.SetSilent(true);
      continue;
    }
    allSilent = false;
    // The view may be shorter than the packet, so the attached length is limited to what can
    // really be read.
    const DSP::AudioStreamView read = source.GetReadView();
    // Only read: the serializer and the encoder take the samples as they are.
    view.Attach(const_cast<float*>(read.data), std::min(packet.samplesCount, read.size), 0, read.stride, false);
  }
  audio.SetSampleRate(packet.sampleRate);
  (void)audio.SetSamplesCount(static_cast<uint64_t>(packet.samplesCount));
  return allSilent;
}

bool IsBelievableLatency(double ms)
{
  return std::isfinite(ms) && ms >= 0 && ms <= CNetworkStreamSender::kMaxServerLatencyMs;
}
} // namespace

CNetworkStreamSender::CNetworkStreamSender() = default;

// Kept from packet to packet while the channel count stays: the codec is
// reopened only when its settings change, where a new encoder per packet
// would set the codec up each time (most of a short packet's cost). Every
// frame still decodes on its own.
DSP::WavpackStreamSingleFrameEncoder& CNetworkStreamSender::GetEncoder(int channels)
{
  if (m_encoder == nullptr || m_encoderChannels != channels)
  {
    m_encoder = std::make_unique<DSP::WavpackStreamSingleFrameEncoder>(channels);
    m_encoderChannels = channels;
  }
  return *m_encoder;
}
CNetworkStreamSender::~CNetworkStreamSender() = default;

void CNetworkStreamSender::SetTarget(const char* host, int port, bool local)
{
  m_host = host != nullptr ? host : "";
  m_port = port;
  m_local = local;
  // The old connection is closed before its client is destroyed, and the session values are
  // cleared even when the new host is empty and no client follows.
  Disconnect();
  m_client.reset();
  if (m_host.empty())
    return;
  m_client = std::make_unique<CLightTCPClient>(m_host.c_str(), m_port);
  const int64_t connection = local ? 1000000 : 5000000;
  const int64_t transfer = local ? 1000000 : 2000000;
  m_client->SetConnectionTimeout(connection);
  m_client->SetReadTimeout(transfer);
  m_client->SetWriteTimeout(transfer);
}

void CNetworkStreamSender::Disconnect()
{
  if (m_client != nullptr)
    m_client->Close();
  m_connected = false;
  m_roundTrip = 0;
  m_serverLatency = 0;
  m_serverChannels = -1;
  m_status = kNotConnected;
}

void CNetworkStreamSender::SetNickname(const char* nickname)
{
  m_nickname = nickname != nullptr ? nickname : "";
}

void CNetworkStreamSender::SetChannelName(int channel, const char* name)
{
  if (channel < 0 || channel >= kMaxServerChannels)
    return;
  // Growing the list also creates the channels skipped over: naming channel 3 first makes four
  // entries, where 0 to 2 have empty names that are pending too.
  if (channel >= static_cast<int>(m_channelNames.size()))
    m_channelNames.resize(static_cast<size_t>(channel) + 1);
  ChannelName& stored = m_channelNames[static_cast<size_t>(channel)];
  const std::string text = name != nullptr ? name : "";
  if (stored.text != text)
  {
    stored.text = text;
    stored.pending = true;
  }
}

bool CNetworkStreamSender::TakeJustConnected()
{
  const bool just = m_justConnected;
  m_justConnected = false;
  return just;
}

// Unlike Disconnect, this keeps the status text and the last measurements. It returns false so
// that callers can close and report failure in one statement.
bool CNetworkStreamSender::Fail()
{
  m_connected = false;
  if (m_client != nullptr)
    m_client->Close();
  return false;
}

// Each field is judged on its own: one that is absent or out of range leaves the earlier value
// standing, and a reply that can't be parsed changes nothing.
void CNetworkStreamSender::TakeReply(const CMessageBuffer& buffer)
{
  Serialization::CMemDataObject reply;
  if (!ParseMessage(buffer.data(), buffer.size(), reply))
    return;
  std::string server;
  if (ReadText(reply, Keys::kServer, server))
    m_status = server;
  int version = 0;
  if (reply.ReadInt(Keys::kVersion, version) && version >= 0)
    m_serverVersion = version;
  int channels = 0;
  if (reply.ReadInt(Keys::kChannelCount, channels) && channels >= 0 && channels <= kMaxServerChannels)
    m_serverChannels = channels;
  double latency = 0;
  if (reply.ReadDouble(Keys::kServerLatency, latency) && IsBelievableLatency(latency))
    m_serverLatency = latency;
}

bool CNetworkStreamSender::Connect()
{
  m_justConnected = false;
  m_firstStreamSent = false;
  m_versionZeroSamples = 0;
  // Cleared before the reply is read, so a server that reports no version is handled as version 0
  // and one that reports no channel count as unknown (-1).
  m_serverVersion = 0;
  m_serverChannels = -1;
  m_status = kConnecting;
  // A new connection starts with nothing announced, so names sent over the previous one must go
  // out again.
  for (ChannelName& name : m_channelNames)
    name.pending = true;
  Serialization::CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kConnect);
  message.WriteString(Keys::kClient, m_nickname.c_str());
  message.WriteInt(Keys::kVersion, kProtocolVersion);
  message.WriteBool(Keys::kOfflineMode, m_offline);
  if (!SerializeMessage(message, m_buffer) || !m_client->EnsureConnected())
    return Fail();
  // Started after the connection is established, so the time to connect is not counted in the
  // round trip.
  System::CPreciseCPUWatch watch;
  watch.Start();
  if (!m_client->SendMessage(m_buffer))
    return Fail();
  m_sentNickname = m_nickname;
  if (!m_client->ReceiveMessage(m_buffer, 1))
    return Fail();
  watch.Stop();
  m_roundTrip = watch.GetElapsedMs();
  m_status.clear();
  TakeReply(m_buffer);
  m_connected = true;
  // Servers below version 2 are not pinged: the connect exchange stays as their round trip, and
  // any latency they reported is dropped. For others the ping replaces that first figure.
  if (m_serverVersion < 2)
    m_serverLatency = 0;
  else if (!MeasureRoundTrip())
    return Fail();
  m_justConnected = true;
  return true;
}

bool CNetworkStreamSender::MeasureRoundTrip()
{
  Serialization::CMemDataObject ping;
  ping.WriteString(Keys::kType, Keys::kPing);
  if (!SerializeMessage(ping, m_buffer))
    return false;
  System::CPreciseCPUWatch watch;
  watch.Start();
  if (!m_client->SendMessage(m_buffer) || !m_client->ReceiveMessage(m_buffer, 1) || !IsPingReply(m_buffer))
    return false;
  watch.Stop();
  m_roundTrip = watch.GetElapsedMs();
  return true;
}

bool CNetworkStreamSender::EnsureSession(double /*sampleRate*/)
{
  if (m_client == nullptr)
    return false;
  if (!m_connected)
    Connect();
  return m_connected;
}

bool CNetworkStreamSender::Flush()
{
  if (!m_connected || m_client == nullptr)
    return false;
  Serialization::CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kFlush);
  if (m_serverVersion > 2)
    message.WriteBool(Keys::kOfflineMode, m_offline);
  if (!SerializeMessage(message, m_buffer) || !m_client->SendMessage(m_buffer))
    return Fail();
  // A reply is awaited only on the first flush after switching from online to offline. Failing to
  // get one does not fail the flush, because the message itself was sent.
  if (m_serverVersion > 2 && m_offline && !m_lastFlushOffline && m_client->ReceiveMessage(m_buffer, 0))
    TakeReply(m_buffer);
  m_lastFlushOffline = m_offline;
  return true;
}

// False has two meanings: unusable input or no session returns early and leaves the connection
// alone, while a failed send closes it.
bool CNetworkStreamSender::SendPacket(const Packet& packet)
{
  if (!m_connected || m_client == nullptr || packet.samplesCount <= 0 || packet.channels == nullptr ||
      packet.sampleRate <= 0)
    return false;
  const bool firstStream = !m_firstStreamSent;
  Serialization::CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kStream);
  if (m_serverVersion == 0)
  {
    // Version 0 servers are asked for their name about every two seconds of audio. At 48000 Hz the
    // limit is 96000 samples, so with 512-sample packets the 188th carries the request.
    m_versionZeroSamples += packet.samplesCount;
    if (m_versionZeroSamples >= static_cast<int64_t>(2 * packet.sampleRate))
    {
      message.WriteBool(Keys::kSendName, true);
      m_versionZeroSamples = 0;
    }
  }
  if (m_nickname != m_sentNickname)
    message.WriteString(Keys::kClient, m_nickname.c_str());
  if (firstStream)
    message.WriteDouble(Keys::kRoundTrip, m_roundTrip);
  // Converted from samples to milliseconds: 480 samples at 48000 Hz give 10. The first packet of a
  // connection repeats a nonzero offset even if unchanged, as the new session has not received it.
  const double clockOffset = packet.clockOffset * 1000.0 / packet.sampleRate;
  if (clockOffset != m_sentClockOffset || (firstStream && clockOffset != 0))
    message.WriteDouble(Keys::kClockOffset, clockOffset);

  int channels = packet.channels->GetCount();
  if (m_serverChannels >= 0)
    channels = std::min(channels, m_serverChannels);
  // With the server's channel count unknown this is -1, so no names are written or marked as sent;
  // they stay pending until a reply gives the count.
  const int namedChannels = std::min(m_serverChannels, static_cast<int>(m_channelNames.size()));
  for (int c = 0; c < namedChannels; ++c)
    if (m_channelNames[static_cast<size_t>(c)].pending)
      message.WriteString(ChannelNameKey(c).c_str(), m_channelNames[static_cast<size_t>(c)].text.c_str());

  CAudioData audio;
  const bool allSilent = ViewPacket(packet, channels, audio);
  bool wroteAudio = false;
  // An all-silent packet is encoded even with compression off, in lossless mode. Version 0 servers
  // get raw audio whatever the setting.
  if (m_serverVersion > 0 && (allSilent || m_compression != kNone) && channels > 0)
  {
    DSP::WavpackStreamSingleFrameEncoder& encoder = GetEncoder(channels);
    encoder.Configure(packet.samplesCount, packet.sampleRate);
    // The lossy choices 2 to 5 map to 0, 1/3, 2/3 and 1; larger values are held at 1.
    if (m_compression <= kLossless)
      encoder.SetLosslessMode(3);
    else
      encoder.SetLossyMode(3, (std::min(m_compression, static_cast<int>(kLossiest)) - 2) / 3.0);
    m_encoded.resize(static_cast<size_t>(encoder.GetMaxEncodedSize(packet.samplesCount)));
    const int bytes = encoder.EncodeFrame(audio.GetStreams(), m_encoded.data(), packet.samplesCount);
    // A configuration the codec refused makes the encoder unusable: the
    // next packet gets a new one (this one goes raw).
    if (bytes <= 0)
      m_encoder.reset();
    if (bytes > 0)
      wroteAudio = message.WriteData(Keys::kCompressedAudio, m_encoded.data(), static_cast<uint64_t>(bytes));
  }
  // Raw audio is also the fallback when encoding fails or the encoded data can't be written, so
  // the packet still carries its audio.
  if (!wroteAudio)
  {
    CAudioDataSerializer serializer(&audio);
    message.WriteObject(Keys::kAudio, serializer);
  }
  if (packet.sendMIDI && packet.midi != nullptr && packet.midi->GetStoredCount() > 0)
  {
    MIDI::CMIDIDataSerializer midi(const_cast<MIDI::CBufferMIDITarget&>(*packet.midi));
    message.WriteObject(Keys::kMIDI, midi);
  }
  else if (m_serverVersion == 0)
  {
    // Version 0 servers get a MIDI object in every packet, empty if need be; for later versions
    // the key is left out when there is nothing to send.
    MIDI::CBufferMIDITarget empty;
    MIDI::CMIDIDataSerializer midi(empty);
    message.WriteObject(Keys::kMIDI, midi);
  }
  // For example, 960 queued samples at 48000 Hz plus 5 ms of extra latency give 25 ms.
  if (firstStream)
    message.WriteDouble(Keys::kClientDelay, m_queuedSamples * 1000.0 / packet.sampleRate + m_extraLatencyMs);

  if (!SerializeMessage(message, m_buffer) || !m_client->SendMessage(m_buffer))
    return Fail();
  // Recorded only after the send succeeded; marking names earlier would lose them if the packet
  // never left.
  m_sentNickname = m_nickname;
  m_firstStreamSent = true;
  m_sentClockOffset = clockOffset;
  for (int c = 0; c < namedChannels; ++c)
    m_channelNames[static_cast<size_t>(c)].pending = false;
  return true;
}

// Checking for data first keeps the caller from waiting on a quiet server. One message is taken
// per call, and a failed read leaves the session marked as connected.
void CNetworkStreamSender::ReadReplies()
{
  if (!m_connected || m_client == nullptr || !m_client->HasData())
    return;
  if (m_client->ReceiveMessage(m_buffer, 0))
    TakeReply(m_buffer);
}

} // namespace Korva::Audio::IO::TCPIO
