#pragma once

#include "Korva/Audio/IO/TCPIO/AudioServerInterface.h"
#include "Korva/Audio/IO/TCPIO/CLightTCPServer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/System/Threads/CThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Serialization {
class CMemDataObject;
} // namespace Korva::Serialization

namespace Korva::Audio::DSP {
class CResampler;
class IAudioData;
} // namespace Korva::Audio::DSP

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::IO::TCPIO {

// The receiving end of network audio: a light TCP server on a thread of its
// own (priority 1.0) that answers the protocol's messages and pushes the
// decoded, resampled audio and MIDI into its stream buffer.
//
// Threads: the server thread runs Listen and every message; the owner's
// audio thread only pulls from the buffer (under the buffer's lock); Start,
// Stop and the setters run on the owner's thread before streaming or
// between messages (plain values read by the server thread per message).
class ThreadedTCPAudioMIDIServer final : public AudioServerInterface
{
public:
  // Hostile values: the sample rates and packet lengths accepted.
  static constexpr double kMinSampleRate = 1000.0;
  static constexpr double kMaxSampleRate = 768000.0;
  static constexpr int kMaxPacketSamples = 1 << 20;

  ThreadedTCPAudioMIDIServer(const char* bindHost, int port, double sampleRate);
  ThreadedTCPAudioMIDIServer(const ThreadedTCPAudioMIDIServer&) = delete;
  ThreadedTCPAudioMIDIServer& operator=(const ThreadedTCPAudioMIDIServer&) = delete;
  ~ThreadedTCPAudioMIDIServer() override;

  bool Start() override;
  void EnableStreaming() override { m_streamingEnabled.store(true); }
  CNetworkStreamBuffer* GetBuffer() override { return &m_buffer; }
  CNetworkStreamBuffer* GetActiveBuffer() override;
  void SetDriftRatio(double ratio) override { m_driftRatio.store(ratio); }
  double GetDriftRatio() const override { return m_driftCompensation.load() ? m_driftRatio.load() : 1.0; }
  void SetDriftCompensation(bool enabled) override { m_driftCompensation.store(enabled); }
  void SetResamplerQuality(int quality) override;
  double GetNetworkDelay() const override { return m_networkDelay.load(); }
  double GetClientLatency() const override { return m_clientDelay.load(); }
  double GetClientExtraDelay() const override { return m_extraDelay.load(); }
  double GetClockOffset() const override { return m_clockOffset.load(); }
  bool IsClientSynced() const override { return m_synced.load(); }
  void Stop() override;

  // The port bound (the one asked for, or the system's choice for 0).
  int GetBoundPort() const { return m_server.GetBoundPort(); }
  // Received audio that did not play as sent (any thread): damaged codec
  // blocks (played as silence), compressed frames that could not be read
  // (ignored), and packets with samples that are no finite number or beyond
  // any audio's magnitude (those samples played as 0), each counted once.
  uint32_t GetDamagedAudioCount() const { return m_damagedAudio.load(std::memory_order_relaxed); }
  int GetClientVersion() const { return m_clientVersion; }
  // Where the server says, once per connection, that a peer sends what is
  // not this protocol (frames without its magic or of a hostile length,
  // payloads that are no message); null for none. Not owned; set before
  // Start, and it must outlive the server thread (the server thread writes
  // to it).
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }
  // Connections that were reported so (any thread).
  uint32_t GetForeignConnectionCount() const { return m_foreignConnections.load(std::memory_order_relaxed); }
  // Connections whose audio could not be played (a rate or packet length
  // beyond the limits above), each reported once in the log (any thread).
  uint32_t GetUnplayableConnectionCount() const
  {
    return m_unplayableConnections.load(std::memory_order_relaxed);
  }

  // Server thread (and the fuzzer): one payload, replies written to
  // `replies`. False when a reply could not be sent.
  bool HandleMessage(const uint8_t* payload, size_t size, httplib::Stream& replies);
  // The connection handler: true keeps the connection.
  bool ProcessConnection(httplib::Stream& stream);

private:
  static void ThreadProc(void* self);
  void Run();

  bool OnConnect(const Serialization::CMemDataObject& message, size_t size, httplib::Stream& replies);
  bool OnPing(httplib::Stream& replies);
  bool OnFlush(const Serialization::CMemDataObject& message, httplib::Stream& replies);
  bool OnStream(const Serialization::CMemDataObject& message, double startMs, httplib::Stream& replies);
  void ReadStreamValues(const Serialization::CMemDataObject& message);
  DSP::IAudioData* ReadAudio(const Serialization::CMemDataObject& message);
  void PushAudio(DSP::IAudioData& audio, MIDI::CBufferMIDITarget& midi, double startMs);
  bool PushResampled(DSP::IAudioData& audio, MIDI::CBufferMIDITarget& midi, double ratio, double startMs);
  bool SendStreamReply(httplib::Stream& replies);
  double ComputeLatencyMs();
  bool SendObject(const Serialization::CMemDataObject& object, httplib::Stream& replies);
  // The first of its kind in a connection: counted (the flag set), and true
  // when there is a log to tell.
  bool CountOncePerConnection(bool& counted, std::atomic<uint32_t>& connections) const;
  // Server thread: the first sign of a foreign peer on this connection goes
  // to the log; the connection's end arms the report again.
  void NoteForeignData();
  void NoteUnplayableAudio(double rate, uint64_t samples);
  void EndConnection();

  CLightTCPServer m_server;
  System::CThread m_thread;
  CNetworkStreamBuffer m_buffer;
  const std::string m_bindHost;
  const int m_port;
  const double m_sampleRate;

  // Owner settings, read by the server thread at each message.
  std::atomic<bool> m_driftCompensation{false};
  std::atomic<double> m_driftRatio{1.0};
  std::atomic<int> m_resamplerQuality{1};
  std::atomic<bool> m_threadRunning{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_streamingEnabled{false};

  // Server thread only.
  double m_sampleRateRatio = 1.0;
  std::unique_ptr<DSP::CResampler> m_resampler;
  double m_primingLatency = 0;
  CMessageBuffer m_receiveBuffer;
  CMessageBuffer m_sendBuffer;
  std::vector<int32_t> m_decodeScratch;
  MIDI::CBufferMIDITarget m_midi;
  std::string m_lastServerName;
  double m_lastLatency = -1;
  int m_lastChannelCount = -1;
  int m_clientVersion = 0;
  bool m_offline = false;
  Core::IMessageLog* m_log = nullptr;
  bool m_foreignReported = false;
  bool m_unplayableReported = false;
  int m_rejectedMessages = 0;

  // Written by the server thread, read by the owner without a lock.
  std::atomic<double> m_networkDelay{-1};
  std::atomic<double> m_extraDelay{0};
  std::atomic<double> m_clientDelay{0};
  std::atomic<double> m_clockOffset{0};
  std::atomic<bool> m_synced{false};
  std::atomic<uint32_t> m_damagedAudio{0};
  std::atomic<uint32_t> m_foreignConnections{0};
  std::atomic<uint32_t> m_unplayableConnections{0};
};

} // namespace Korva::Audio::IO::TCPIO
