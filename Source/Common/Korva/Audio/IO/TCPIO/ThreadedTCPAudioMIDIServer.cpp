/*
 * Accepts network audio connections on a thread of its own and feeds what peers send into
 * m_buffer, which the owner fetches through GetActiveBuffer. ProcessConnection reads frames and
 * HandleMessage dispatches them by type; a stream packet is decoded, cleared of unplayable
 * samples, brought to the server's rate when needed and pushed with its MIDI events. Replies go
 * back on the same stream, and a handler's false result means that a reply could not be sent,
 * which ends the connection. The owner steers a running server through atomics, while the values
 * last announced to the client are kept so that only changes are sent again.
 */
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Buffers/CResampler.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataSerializer.h"
#include "Korva/Audio/IO/StreamCodec/WavpackStreamDecode.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/MIDI/CMIDIDataSerializer.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace Korva::Audio::IO::TCPIO {

namespace Keys = MessageKeys;

namespace {
// Both times are in microseconds.
constexpr int64_t kTwoSeconds = 2000000;
constexpr int64_t kOneSecond = 1000000;
// How long Start waits for the thread to bind before giving up.
constexpr int kStartWaitSteps = 500;
constexpr int kMIDICapacity = 4096;

// The value is written only on success, so a missing, NaN or infinite entry leaves the caller's
// value as it was.
bool ReadFinite(const Serialization::CMemDataObject& message, const char* key, double& value)
{
  double read = 0;
  if (!message.ReadDouble(key, read) || !std::isfinite(read))
    return false;
  value = read;
  return true;
}

// No audio a peer means to send comes near 2^16 (+96 dBFS); a sample above
// it is damage (a codec block saturated to the largest float, a peer's
// garbage) and would turn infinite at the first gain above 1 after it.
constexpr float kMaxSampleMagnitude = 65536.0f;

// A NaN, an infinity or a sample beyond kMaxSampleMagnitude from a peer
// would poison the owner's mix and every plug-in after it: such samples
// become 0. True when there was one.
bool ZeroUnplayableSamples(DSP::IAudioData& audio)
{
  bool found = false;
  Containers::IVector<DSP::IAudioStream>& streams = audio.GetStreams();
  for (int c = 0; c < streams.GetCount(); ++c)
  {
    DSP::IAudioStream& stream = *streams.GetAt(c);
    float* data = stream.IsSilent() ? nullptr : stream.GetWriteData();
    if (data == nullptr)
      continue;
    // Samples of one stream may lie apart in memory: with a stride of 2, sample 3 is at data[6].
    const ptrdiff_t stride = stream.GetStride();
    for (int i = 0; i < stream.GetSize(); ++i)
    {
      float& sample = data[i * stride];
      // Written so that a NaN, which compares false, is caught too.
      if (!(std::fabs(sample) <= kMaxSampleMagnitude))
      {
        sample = 0.0f;
        found = true;
      }
    }
  }
  return found;
}
} // namespace

ThreadedTCPAudioMIDIServer::ThreadedTCPAudioMIDIServer(const char* bindHost, int port, double sampleRate)
    : m_thread(this, ThreadProc, false), m_buffer(port), m_bindHost(bindHost != nullptr ? bindHost : ""),
      m_port(port), m_sampleRate(sampleRate), m_midi(kMIDICapacity)
{
  m_server.SetAcceptPollInterval(kTwoSeconds);
  m_server.SetReadTimeout(kTwoSeconds);
  m_server.SetWriteTimeout(kTwoSeconds);
  m_server.SetTCPNoDelay(true);
  // A tenth of a second in samples: 4800 at 48000 Hz.
  m_buffer.SetActivityDecayLength(sampleRate * 0.1);
}

// The thread works on this object's members, so it must have ended before they are destroyed. The
// flag and SetRunning ask it to finish, and the sockets are closed before the join.
ThreadedTCPAudioMIDIServer::~ThreadedTCPAudioMIDIServer()
{
  m_stopping.store(true);
  m_server.SetRunning(false);
  m_server.CloseSockets();
  if (m_thread.IsStarted())
    m_thread.Join();
}

void ThreadedTCPAudioMIDIServer::ThreadProc(void* self)
{
  static_cast<ThreadedTCPAudioMIDIServer*>(self)->Run();
}

// Listen returns only when serving is over or could not begin. Clearing m_threadRunning afterwards
// is what lets Start give up early and GetActiveBuffer return null.
void ThreadedTCPAudioMIDIServer::Run()
{
  m_server.SetReadTimeout(kOneSecond);
  m_server.SetWriteTimeout(kOneSecond);
  m_server.SetStreamHandler([this](httplib::Stream& stream) { return ProcessConnection(stream); });
  m_server.Listen(m_bindHost.c_str(), m_port, 0);
  m_threadRunning.store(false);
}

bool ThreadedTCPAudioMIDIServer::Start()
{
  if (m_threadRunning.load())
    return true;
  // A thread that has finished its run still counts as started until it is joined, and it must be
  // joined before the same object starts again.
  if (m_thread.IsStarted())
    m_thread.Join();
  m_stopping.store(false);
  // Set before the thread starts: Run clears this flag at its end, and setting it later could
  // overwrite the news of a bind that failed at once.
  m_threadRunning.store(true);
  m_server.SetRunning(true);
  m_thread.Start(1.0f);
  // At most 500 steps of 10 ms, about 5 seconds. The wait ends sooner when the server listens or
  // the thread has already ended.
  for (int step = 0; step < kStartWaitSteps && !m_server.IsListening() && m_threadRunning.load(); ++step)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return m_threadRunning.load() && m_server.IsListening();
}

// Only asks the thread to end and does not wait for it; the join happens in a later Start or in
// the destructor.
void ThreadedTCPAudioMIDIServer::Stop()
{
  m_stopping.store(true);
  m_server.SetRunning(false);
}

// The pointer is to a member, so it must not be used after the server is destroyed. Null means
// that streaming is off or the thread is not running.
CNetworkStreamBuffer* ThreadedTCPAudioMIDIServer::GetActiveBuffer()
{
  return m_streamingEnabled.load() && m_threadRunning.load() ? &m_buffer : nullptr;
}

// Takes effect with the next converted packet, where PushResampled sees that the converter's mode
// differs and builds a new one.
void ThreadedTCPAudioMIDIServer::SetResamplerQuality(int quality)
{
  m_resamplerQuality.store(std::clamp(quality, 0, 2));
}

// True only for the first call on a connection and only with a log present, so callers may use
// m_log without a check. The connection is counted even when there is no log. EndConnection clears
// the flags passed as `counted`.
bool ThreadedTCPAudioMIDIServer::CountOncePerConnection(bool& counted, std::atomic<uint32_t>& connections) const
{
  if (counted)
    return false;
  counted = true;
  connections.fetch_add(1, std::memory_order_relaxed);
  return m_log != nullptr;
}

void ThreadedTCPAudioMIDIServer::NoteForeignData()
{
  if (!CountOncePerConnection(m_foreignReported, m_foreignConnections))
    return;
  const std::string text = "Network audio: a peer on port " + std::to_string(GetBoundPort()) +
                           " sends data that is not network audio; it is ignored.";
  m_log->AddMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
}

void ThreadedTCPAudioMIDIServer::NoteUnplayableAudio(double rate, uint64_t samples)
{
  if (!CountOncePerConnection(m_unplayableReported, m_unplayableConnections))
    return;
  char text[200];
  std::snprintf(text, sizeof text,
                "Network audio: the peer on port %d sends packets of %llu samples at %g Hz, which cannot be "
                "played (%g to %g Hz, at most %d samples); they are ignored.",
                GetBoundPort(), static_cast<unsigned long long>(samples), rate, kMinSampleRate, kMaxSampleRate,
                kMaxPacketSamples);
  m_log->AddMessage(Core::IMessageLog::kWarning, text, 0);
}

// Clears what belongs to one peer, so that the next connection is counted and reported afresh.
void ThreadedTCPAudioMIDIServer::EndConnection()
{
  m_buffer.SetConnected(0);
  m_foreignReported = false;
  m_unplayableReported = false;
  m_rejectedMessages = 0;
}

// True keeps the connection to be polled again, false drops it. One call handles frames until a
// read fails, a reply fails, or the server is stopped or streaming is switched off.
bool ThreadedTCPAudioMIDIServer::ProcessConnection(httplib::Stream& stream)
{
  if (m_stopping.load())
  {
    EndConnection();
    return false;
  }
  if (!m_streamingEnabled.load())
  {
    // The client shows as connected although streaming is off; nothing is read from it here.
    m_buffer.SetConnected(1);
    // The connection is polled again; without the pause a client that has
    // sent something would spin this thread until streaming starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }
  CFrameReader& reader = m_server.GetFrameReader();
  // A failure of this first read ends the connection, whereas a failure after it, inside the loop,
  // only leaves the loop. With one retry, an empty read is tried twice.
  int read = reader.ReadMessageFrame(stream, m_receiveBuffer, 1);
  if (reader.GetRejectedHeaders() > 0)
    NoteForeignData();
  if (read < 0)
  {
    EndConnection();
    return false;
  }
  bool sendFailed = false;
  while (read >= 0)
  {
    if (reader.GetRejectedHeaders() > 0 || m_rejectedMessages > 0)
      NoteForeignData();
    if (read > 0 && !HandleMessage(m_receiveBuffer.data(), m_receiveBuffer.size(), stream))
      sendFailed = true;
    // Tested after each frame, so that a peer that sends without pause cannot hold off a stop or a
    // switch to no streaming.
    if (m_stopping.load() || !m_streamingEnabled.load() || sendFailed)
      break;
    read = reader.ReadMessageFrame(stream, m_receiveBuffer, 1);
  }
  if (reader.GetRejectedHeaders() > 0 || m_rejectedMessages > 0)
    NoteForeignData();
  // A read that gives nothing after messages is an idle peer, not a lost
  // one: the connection is polled again.
  const bool keep = !sendFailed && !m_stopping.load();
  if (!keep)
  {
    EndConnection();
    return false;
  }
  m_buffer.SetConnected(1);
  return true;
}

// False only when a reply could not be sent. A payload that cannot be parsed is counted and a
// message of unknown type is passed over; both return true and keep the connection.
bool ThreadedTCPAudioMIDIServer::HandleMessage(const uint8_t* payload, size_t size, httplib::Stream& replies)
{
  System::CPreciseCPUWatch watch;
  watch.Start();
  Serialization::CMemDataObject message;
  std::string type;
  if (!ParseMessage(payload, size, message) || !ReadText(message, Keys::kType, type))
  {
    m_rejectedMessages = std::min(m_rejectedMessages, 1 << 30) + 1;
    return true;
  }
  if (type == Keys::kConnect)
    return OnConnect(message, size, replies);
  if (type == Keys::kPing)
    return OnPing(replies);
  if (type == Keys::kFlush)
    return OnFlush(message, replies);
  if (type == Keys::kStream)
  {
    // The time spent parsing the message goes with the audio, down to the buffer's Push, as
    // startMs.
    watch.Stop();
    return OnStream(message, watch.GetElapsedMs(), replies);
  }
  return true;
}

bool ThreadedTCPAudioMIDIServer::SendObject(const Serialization::CMemDataObject& object, httplib::Stream& replies)
{
  return SerializeMessage(object, m_sendBuffer) && WriteMessageFrame(replies, m_sendBuffer.data(), m_sendBuffer.size());
}

bool ThreadedTCPAudioMIDIServer::OnConnect(const Serialization::CMemDataObject& message, size_t size,
                                           httplib::Stream& replies)
{
  // Gives back memory that an earlier, larger message left behind. The bytes may move, so the
  // payload pointer held by HandleMessage must not be used after this call.
  if (m_receiveBuffer.capacity() > size)
    m_receiveBuffer.shrink_to_fit();
  std::string client;
  if (ReadText(message, Keys::kClient, client))
    m_buffer.SetClientName(client.c_str());
  int version = 0;
  // A client that announces no version counts as 0: it gets no stream replies and its offline mode
  // is not read.
  m_clientVersion = message.ReadInt(Keys::kVersion, version) ? version : 0;
  m_buffer.Reset(m_sampleRate);

  Serialization::CMemDataObject reply;
  const std::string serverName = m_buffer.GetServerName();
  const int channels = m_buffer.GetChannelsCount();
  reply.WriteString(Keys::kServer, serverName.c_str());
  reply.WriteInt(Keys::kVersion, kProtocolVersion);
  reply.WriteInt(Keys::kChannelCount, channels);
  const bool sent = SendObject(reply, replies);
  if (sent)
  {
    // Noted only once the reply is out, since SendStreamReply compares against these values to
    // decide what the client still has to be told.
    m_lastServerName = serverName;
    m_lastChannelCount = channels;
    m_buffer.SetConnected(1);
  }
  m_sampleRateRatio = 1.0;
  // -1 stands for nothing announced yet, so the first latency of 0 or more differs from it and is
  // sent.
  m_lastLatency = -1;
  m_networkDelay.store(-1);
  m_synced.store(false);
  m_offline = false;
  m_extraDelay.store(0);
  m_clientDelay.store(0);
  m_clockOffset.store(0);
  bool offline = false;
  if (m_clientVersion > 2 && message.ReadBool(Keys::kOfflineMode, offline))
    m_offline = offline;
  return sent;
}

bool ThreadedTCPAudioMIDIServer::OnPing(httplib::Stream& replies)
{
  const bool sent = WriteMessageFrame(replies, kPingReply, sizeof(kPingReply));
  if (sent)
    m_buffer.SetConnected(1);
  return sent;
}

// The buffer's latency converted from samples to milliseconds, plus the client's own delay: 480
// samples at 48000 Hz and a client delay of 5 give 15. An unknown network delay, stored as -1,
// counts as 0.
double ThreadedTCPAudioMIDIServer::ComputeLatencyMs()
{
  if (m_sampleRate <= 0)
    return 0;
  const double networkDelay = std::max(m_networkDelay.load(), 0.0);
  const double samples = m_buffer.GetLatency(m_offline, networkDelay);
  return samples * 1000.0 / m_sampleRate + m_clientDelay.load();
}

bool ThreadedTCPAudioMIDIServer::OnFlush(const Serialization::CMemDataObject& message, httplib::Stream& replies)
{
  m_buffer.Flush();
  m_midi.Clear();
  bool offline = false;
  // The flush itself is done by now. An answer can follow only for clients of version 3 or later
  // whose offline mode changes, because the latency depends on that mode.
  if (m_clientVersion <= 2 || !message.ReadBool(Keys::kOfflineMode, offline) || offline == m_offline)
    return true;
  m_offline = offline;
  const double latency = ComputeLatencyMs();
  if (latency == m_lastLatency)
    return true;
  Serialization::CMemDataObject reply;
  reply.WriteDouble(Keys::kServerLatency, latency);
  if (!SendObject(reply, replies))
    return false;
  m_lastLatency = latency;
  return true;
}

// Each value is optional: what a packet leaves out keeps its value from earlier packets. Called
// before the audio is pushed, so the reply to this packet already reckons with the new delays.
void ThreadedTCPAudioMIDIServer::ReadStreamValues(const Serialization::CMemDataObject& message)
{
  std::string client;
  if (ReadText(message, Keys::kClient, client))
    m_buffer.SetClientName(client.c_str());
  double value = 0;
  // One way is taken as half the round trip: 30 becomes 15.
  if (ReadFinite(message, Keys::kRoundTrip, value))
    m_networkDelay.store(value / 2);
  if (ReadFinite(message, Keys::kClientDelay, value))
    m_clientDelay.store(value);
  if (ReadFinite(message, Keys::kExtraDelay, value))
    m_extraDelay.store(value);
  if (ReadFinite(message, Keys::kClockOffset, value))
    m_clockOffset.store(value);
  bool synced = false;
  if (message.ReadBool(Keys::kSynced, synced))
    m_synced.store(synced);
  const int channels = m_buffer.GetChannelsCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    std::string name;
    if (ReadText(message, ChannelNameKey(channel).c_str(), name))
      m_buffer.SetChannelName(channel, name.c_str());
  }
}

// The caller owns the result. Compressed audio takes precedence: once that entry is read, the
// plain one is not tried, even if decoding fails. Null means no audio to play.
DSP::IAudioData* ThreadedTCPAudioMIDIServer::ReadAudio(const Serialization::CMemDataObject& message)
{
  void* bytes = nullptr;
  uint64_t size = 0;
  if (message.ReadData(Keys::kCompressedAudio, bytes, size))
  {
    std::unique_ptr<uint8_t[]> owned(static_cast<uint8_t*>(bytes));
    if (owned == nullptr || size == 0)
      return nullptr;
    uint32_t crcErrors = 0;
    DSP::IAudioData* audio =
        DSP::DecodeWavpackStreamFrame(m_decodeScratch, owned.get(), static_cast<size_t>(size), &crcErrors);
    // A block with checksum errors is counted as damaged but still returned when the decoder
    // produced audio.
    if (audio == nullptr || crcErrors > 0)
      m_damagedAudio.fetch_add(1, std::memory_order_relaxed);
    return audio;
  }
  CAudioDataSerializer serializer;
  if (!message.ReadObject(Keys::kAudio, serializer))
  {
    // A failed read may already have created audio, which no one else would free.
    delete serializer.GetAudioData();
    return nullptr;
  }
  return serializer.GetAudioData();
}

bool ThreadedTCPAudioMIDIServer::OnStream(const Serialization::CMemDataObject& message, double startMs,
                                          httplib::Stream& replies)
{
  m_buffer.SetConnected(1);
  bool sendName = false;
  if (message.ReadBool(Keys::kSendName, sendName) && sendName)
  {
    Serialization::CMemDataObject reply;
    const std::string serverName = m_buffer.GetServerName();
    reply.WriteString(Keys::kServer, serverName.c_str());
    if (!SendObject(reply, replies))
      return false;
    m_lastServerName = serverName;
  }
  ReadStreamValues(message);
  std::unique_ptr<DSP::IAudioData> audio(ReadAudio(message));
  // A packet without audio has still updated the values above; it pushes nothing and gets no
  // stream reply.
  if (audio == nullptr)
    return true;
  if (ZeroUnplayableSamples(*audio))
    m_damagedAudio.fetch_add(1, std::memory_order_relaxed);
  MIDI::CMIDIDataSerializer midiReader(m_midi);
  // Events left by a failed or missing read are dropped, and the audio plays without MIDI.
  if (!message.ReadObject(Keys::kMIDI, midiReader))
    m_midi.Clear();
  PushAudio(*audio, m_midi, startMs);
  // The event list is reused for every packet; without this, events could be played again with the
  // next one.
  m_midi.Clear();
  return SendStreamReply(replies);
}

void ThreadedTCPAudioMIDIServer::PushAudio(DSP::IAudioData& audio, MIDI::CBufferMIDITarget& midi, double startMs)
{
  // A peer's rate sizes the converted packet: only rates a converter can
  // take, and packets whose converted length stays bounded, are played.
  const double rate = audio.GetSampleRate();
  if (!std::isfinite(rate) || rate < kMinSampleRate || rate > kMaxSampleRate ||
      audio.GetSamplesCount() > static_cast<uint64_t>(kMaxPacketSamples))
  {
    NoteUnplayableAudio(rate, audio.GetSamplesCount());
    return;
  }
  // Output samples per input sample: 48000 / 24000 gives 2.
  m_sampleRateRatio = m_sampleRate / rate;
  const bool drift = m_driftCompensation.load();
  if (drift || m_sampleRateRatio != 1.0)
  {
    // Drift compensation sends even packets of the server's own rate through the converter, as its
    // ratio may stray from 1. A final ratio outside 1/256 to 256 drops the packet.
    const double ratio = m_sampleRateRatio * (drift ? m_driftRatio.load() : 1.0);
    if (ratio >= 1.0 / 256 && ratio <= 256)
      PushResampled(audio, midi, ratio, startMs);
    return;
  }
  m_primingLatency = 0;
  m_buffer.SetResamplerLatency(0);
  // Without conversion the converter's state goes stale. Dropping it makes a later converted
  // packet start from a newly primed one.
  m_resampler.reset();
  DSP::FilterProcessRecord block;
  block.inputs = &audio.GetStreams();
  block.samplesCount = static_cast<int>(audio.GetSamplesCount());
  block.midiInput = &midi.GetEvents();
  m_buffer.Push(block, startMs);
}

bool ThreadedTCPAudioMIDIServer::PushResampled(DSP::IAudioData& audio, MIDI::CBufferMIDITarget& midi, double ratio,
                                               double startMs)
{
  const int samples = static_cast<int>(audio.GetSamplesCount());
  // 441 x (48000 / 44100) is 480.00000000000006 in doubles: without the
  // margin every such packet would make room for one sample too many.
  const double converted = std::ceil(samples * ratio - 1e-6);
  // The packet's own length was checked by PushAudio, but a ratio above 1 can still carry the
  // result over the bound.
  if (converted > kMaxPacketSamples)
    return false;
  // The converter is built for exactly the channels it converts: those the
  // packet and the buffer both have.
  const int channels = std::min(audio.GetStreams().GetCount(), m_buffer.GetChannelsCount());
  const int quality = m_resamplerQuality.load();
  if (m_resampler != nullptr && (m_resampler->GetMode() != quality || m_resampler->GetChannelsCount() != channels))
    m_resampler.reset();
  if (m_resampler == nullptr)
  {
    m_resampler = std::make_unique<DSP::CResampler>(channels, quality);
    // Measured once per converter and kept for the packets that follow, since each of them reports
    // it to the buffer and shifts its events by it.
    m_primingLatency = std::max(m_resampler->Prime(ratio), 0.0);
  }
  // Planar copies of the converted channels (the converter reads contiguous
  // streams).
  CAudioData planar;
  if (!planar.AllocatePlanar(channels, static_cast<uint64_t>(samples)))
    return false;
  for (int c = 0; c < channels; ++c)
  {
    const DSP::AudioStreamView view = audio.GetStreams().GetAt(c)->GetReadView();
    float* into = planar.GetChannels()[c].GetWriteData();
    // Samples missing from a silent, empty or short stream become 0, so that all channels have the
    // full packet length.
    for (int i = 0; i < samples && into != nullptr; ++i)
      into[i] = (view.silent || view.data == nullptr || i >= view.size) ? 0.0f
                                                                          : view.data[static_cast<ptrdiff_t>(i) * view.stride];
  }
  DSP::CDynamicAudioStreams output;
  output.SetSize(channels);
  // Room for the rounded-up length: 512 samples from 44100 to 48000 Hz come to about 557.3, so
  // 558.
  for (int c = 0; c < channels; ++c)
    output.GetItem(c).SetSize(static_cast<int>(converted));
  const int produced = m_resampler->Process(planar.GetStreams(), output, samples, ratio);
  for (int i = 0; i < midi.GetWritableEvents().GetCount(); ++i)
  {
    MIDI::IMIDIEvent* event = midi.GetWritableEvents().GetAt(i);
    // Events follow the audio: their times are scaled to the new rate and moved by the converter's
    // delay. Time 100 with ratio 2 and a latency of 16 becomes 216.
    event->SetTime(event->GetTime() * ratio + m_primingLatency);
  }
  m_buffer.SetResamplerLatency(m_primingLatency);
  DSP::FilterProcessRecord block;
  block.inputs = &output;
  // The block covers what the converter really gave, which may be less than the room made; a
  // negative result counts as nothing.
  block.samplesCount = std::max(produced, 0);
  block.midiInput = &midi.GetEvents();
  m_buffer.Push(block, startMs);
  return true;
}

// Tells the client only what differs from the last announcement, so most often a packet need not
// be answered. Version 1 clients can get the server name; latency and channel count need version
// 2.
bool ThreadedTCPAudioMIDIServer::SendStreamReply(httplib::Stream& replies)
{
  if (m_clientVersion < 1)
    return true;
  Serialization::CMemDataObject reply;
  const std::string serverName = m_buffer.GetServerName();
  bool written = false;
  if (serverName != m_lastServerName)
    written = reply.WriteString(Keys::kServer, serverName.c_str());
  // Until the buffer has started, the old value stands and no latency is announced.
  double latency = m_lastLatency;
  const int channels = m_buffer.GetChannelsCount();
  if (m_clientVersion >= 2)
  {
    if (m_buffer.IsStarted())
    {
      latency = ComputeLatencyMs();
      // The write stands left of `||` so that it runs even when an earlier entry has already set
      // the flag.
      if (latency != m_lastLatency)
        written = reply.WriteDouble(Keys::kServerLatency, latency) || written;
    }
    if (channels != m_lastChannelCount)
      written = reply.WriteInt(Keys::kChannelCount, channels) || written;
  }
  if (!written)
    return true;
  if (!SendObject(reply, replies))
    return false;
  // Updated only after a successful send, so a change that did not go out is not taken as known to
  // the client.
  m_lastServerName = serverName;
  m_lastLatency = latency;
  m_lastChannelCount = channels;
  return true;
}

} // namespace Korva::Audio::IO::TCPIO
