#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::MIDI {
class CBufferMIDITarget;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::DSP {
class WavpackStreamSingleFrameEncoder;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::IO::TCPIO {

class CLightTCPClient;

// The client side of the network audio conversation: connects and
// introduces itself, measures the round trip, sends one "Stream" message per
// packet (raw or compressed), flushes, and reads the server's replies
// without waiting for them. Failures close the connection; the next call
// reconnects. One thread at a time (the send filter's worker).
class CNetworkStreamSender
{
public:
  // Values a server may send that are believed: anything else is ignored.
  static constexpr int kMaxServerChannels = 256;
  static constexpr double kMaxServerLatencyMs = 60000.0;

  // Compression choices, as the send filter's parameter lists them.
  enum ECompression
  {
    kNone = 0,
    kLossless,
    kLossyUHD,
    kLossyHD,
    kLossy,
    kLossiest,
  };

  struct Packet
  {
    const DSP::IAudioStreams* channels = nullptr;
    int samplesCount = 0;
    double sampleRate = 0;
    const MIDI::CBufferMIDITarget* midi = nullptr;
    // Audio off sends every channel as silence.
    bool sendAudio = true;
    // MIDI (or a clock) is on: the packet's events are written.
    bool sendMIDI = true;
    // Clock offset of the packet's MIDI clock, in samples.
    double clockOffset = 0;
  };

  CNetworkStreamSender();
  CNetworkStreamSender(const CNetworkStreamSender&) = delete;
  CNetworkStreamSender& operator=(const CNetworkStreamSender&) = delete;
  ~CNetworkStreamSender();

  // A new target drops the connection. Local targets use the short
  // time-outs (1 s), network ones the long (5 s to connect, 2 s to move data).
  void SetTarget(const char* host, int port, bool local);
  void Disconnect();
  void SetNickname(const char* nickname);
  // Channel names travel once, and again when they change.
  void SetChannelName(int channel, const char* name);
  void SetCompression(int compression) { m_compression = compression; }
  void SetOffline(bool offline) { m_offline = offline; }
  // The samples queued before the first packet after connecting, and the
  // owner's extra latency: together the first packet's "cdly".
  void SetQueuedSamples(int samples) { m_queuedSamples = samples; }
  void SetExtraLatency(double ms) { m_extraLatencyMs = ms; }

  // Connects when not connected; true when connected afterwards.
  bool EnsureSession(double sampleRate);
  bool IsConnected() const { return m_connected; }
  // Sends "Flush"; false (disconnected) when it could not be sent.
  bool Flush();
  bool SendPacket(const Packet& packet);
  // Reads one waiting reply, if any.
  void ReadReplies();

  const std::string& GetStatus() const { return m_status; }
  int GetServerVersion() const { return m_serverVersion; }
  int GetServerChannelCount() const { return m_serverChannels; }
  double GetRoundTrip() const { return m_roundTrip; }
  double GetServerLatency() const { return m_serverLatency; }
  // True once after each new connection: the owner restarts its queue.
  bool TakeJustConnected();

private:
  struct ChannelName
  {
    std::string text;
    bool pending = true;
  };

  bool Connect();
  bool MeasureRoundTrip();
  void TakeReply(const CMessageBuffer& buffer);
  bool Fail();
  DSP::WavpackStreamSingleFrameEncoder& GetEncoder(int channels);

  std::unique_ptr<CLightTCPClient> m_client;
  std::string m_host;
  int m_port = 0;
  bool m_local = true;
  bool m_connected = false;
  bool m_justConnected = false;
  bool m_firstStreamSent = false;
  bool m_offline = false;
  bool m_lastFlushOffline = false;
  int m_compression = kLossless;
  int m_serverVersion = 0;
  int m_serverChannels = -1;
  double m_roundTrip = 0;
  double m_serverLatency = 0;
  std::string m_nickname = "Anonymous";
  std::string m_sentNickname;
  double m_sentClockOffset = 0;
  std::vector<ChannelName> m_channelNames;
  std::string m_status = "[NOT CONNECTED]";
  int m_queuedSamples = 0;
  double m_extraLatencyMs = 0;
  int64_t m_versionZeroSamples = 0;
  CMessageBuffer m_buffer;
  std::vector<uint8_t> m_encoded;
  std::unique_ptr<DSP::WavpackStreamSingleFrameEncoder> m_encoder;
  int m_encoderChannels = 0;
};

} // namespace Korva::Audio::IO::TCPIO
