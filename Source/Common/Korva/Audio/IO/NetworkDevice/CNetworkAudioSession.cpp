/*
 * Drives the audio engine from a network stream: a TCP server fills a buffer, and arriving data
 * starts a run on the processing thread. A run pulls block after block until the buffer has no
 * more, gives each to the engine's callback and passes the output to a client filter that sends it
 * on. MIDI travels with the blocks, its times converted between sample offsets and session
 * seconds. Start builds server and client before the thread runs, and Stop ends the thread before
 * destroying them, because the thread uses both without a lock. The lock covers only the callback.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSession.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"
#include "Korva/Audio/DSP/Filters/Network/CNetworkClientFilter.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/NetworkDevice/CGatewayMappingTask.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDISession.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Korva::Audio::IO {

namespace {
using Filter = DSP::Filters::CNetworkClientFilter;
constexpr int kClientChannels = 32;
constexpr int kMinRingSize = 40960;
constexpr double kMaxFillFactor = 8.0;

// -1 asks for all channels; other counts are held to 0 to 32, so 40 gives 32 and -5 gives 0.
int ChannelsOf(int asked)
{
  return asked == -1 ? CNetworkAudioDevice::kChannelsCount : std::clamp(asked, 0, CNetworkAudioDevice::kChannelsCount);
}

void SetParam(DSP::CFilterProperties& properties, int index, double value)
{
  properties.GetInputParamsValues().SetValue(index, value);
  // The mark tells a value set here from those merely read from the filter; CreateClient clears
  // all marks before its first SetParam.
  properties.GetFlags(DSP::kInputParamsGroup).GetItem(index).SetDirty();
}

void SetText(DSP::CFilterProperties& properties, int index, const std::string& text)
{
  DSP::TextItem* item = DSP::CFilterProperties::CreateTextItem(text.c_str());
  properties.GetInputStringsValues().SetValue(index, item);
  // Gives up this function's own reference once the item is in the list.
  item->Release();
  properties.GetFlags(DSP::kInputStringsGroup).GetItem(index).SetDirty();
}
} // namespace

CNetworkAudioSession::CNetworkAudioSession(CNetworkAudioDevice& device, int bufferSize, int inputChannels,
                                           int outputChannels, double sampleRate)
    : m_device(device), m_fullBlockMode(device.IsFullBlockMode()), m_bufferSize(bufferSize),
      m_sampleRate(sampleRate), m_midi(16 * std::max(bufferSize, 0))
{
  // The processing thread fills it from each pull: a peer flooding MIDI
  // loses what does not fit instead of making that thread allocate.
  m_midi.SetFixedCapacity(true);
  m_inputs.SetSize(ChannelsOf(inputChannels));
  // With the client disabled there are no output channels, and Start then creates no client.
  m_outputs.SetSize(device.IsClientEnabled() ? ChannelsOf(outputChannels) : 0);
  SetStreamSizes(std::max(bufferSize, 0));
  // The thread only learns its command and work group here; it begins in Start.
  m_processingThread.SetCommand(&m_processCommand, false);
  m_processingThread.SetWorkGroup(m_workInterval.GetWorkGroup());
}

CNetworkAudioSession::~CNetworkAudioSession()
{
  // Stop leaves the gateway mapping alone, so it lasts across restarts and ends with the session.
  // The thread and the server are gone before it is removed.
  Stop();
  m_gatewayMapping.reset();
}

void CNetworkAudioSession::SetStreamSizes(int frames)
{
  for (int c = 0; c < m_inputs.GetCount(); ++c)
    m_inputs.GetItem(c).SetSize(frames);
  for (int c = 0; c < m_outputs.GetCount(); ++c)
    m_outputs.GetItem(c).SetSize(frames);
}

double CNetworkAudioSession::NowSeconds() const
{
  return m_clockWatch.TicksToMs(System::CPreciseCPUWatch::GetCurrentTime()) * 0.001;
}

// During a run this is the run's base time plus the time passed since its start: base 2.0 s and 5
// ms into the run gives 2.005. Between runs the clock stands at the last run's end. The values are
// read one by one without a lock, so end may not lie after start; the test keeps the unsigned
// difference from wrapping.
double CNetworkAudioSession::GetTime() const
{
  const uint64_t start = m_runStart.load();
  const uint64_t end = m_runActive.load() ? System::CPreciseCPUWatch::GetCurrentTime() : m_runStop.load();
  return m_baseTime.load() + (end > start ? m_clockWatch.TicksToMs(end - start) * 0.001 : 0.0);
}

void CNetworkAudioSession::SetIOCallback(IAudioIOCallback* callback)
{
  // ProcessBlock holds this lock while it calls the engine, so once this returns to another thread
  // the previous callback is no longer running.
  Core::CScopedLock lock(m_lock);
  m_callback = callback;
}

int CNetworkAudioSession::GetServerPort() const
{
  return m_server != nullptr ? m_server->GetBoundPort() : 0;
}

void CNetworkAudioSession::CreateClient()
{
  // With an audio work interval of its own, which its pool joins.
  m_client = std::make_unique<Filter>(kClientChannels, true);
  DSP::FilterInitRecord record;
  record.applyDefaults = true;
  record.maxBlockSize = m_bufferSize;
  record.variationReserve = 2;
  record.ioConfigurationIndex = -1;
  // What the session puts out is what the client takes in, hence the output count as the number of
  // inputs.
  record.inputsCount = m_outputs.GetCount();
  record.outputsCount = -1;
  m_client->Initialize(record, m_sampleRate);
  DSP::CFilterProperties properties;
  // Starts from the filter's own values, so that whatever is not set below keeps them.
  properties.InitFromFilter(*m_client);
  properties.ClearAllDirty();
  SetParam(properties, Filter::kSend, 1);
  SetParam(properties, Filter::kSendScope, m_device.IsLocalClient() ? Filter::kLocalMachine : Filter::kNetwork);
  SetParam(properties, Filter::kSendPort, m_device.GetClientPort());
  // The device's setter takes any number, so the range 0 to 5 is enforced again here.
  SetParam(properties, Filter::kCompression, std::clamp(m_device.GetClientAudioCompression(), 0, 5));
  SetText(properties, Filter::kNickname, m_device.GetDisplayName());
  SetText(properties, Filter::kHostname, m_device.GetClientHostName());
  m_client->SetProperties(properties);
}

bool CNetworkAudioSession::Start()
{
  // Starting a running session restarts it: the old server has to release its port before a new
  // one can listen on it.
  Stop();
  m_baseTime.store(0);
  m_streamTime = 0;
  // A server for this machine only needs no mapping on the gateway. An existing task is reused by
  // later starts, and nothing here waits for its search.
  if (m_device.IsServerUpnpEnabled() && !m_device.IsLocalServer())
  {
    m_gatewayRequested = true;
    if (m_gatewayMapping == nullptr)
      m_gatewayMapping = std::make_unique<CGatewayMappingTask>(m_device.GetServerPort(), m_device.GetDisplayName(),
                                                               m_device.GetMessageLog());
  }
  const char* host = m_device.IsLocalServer() ? CNetworkAudioDevice::GetLoopbackHost() : "";
  m_server = std::make_unique<TCPIO::ThreadedTCPAudioMIDIServer>(host, m_device.GetServerPort(), m_sampleRate);
  m_server->SetMessageLog(m_device.GetMessageLog());
  m_server->SetDriftCompensation(false);
  m_server->SetResamplerQuality(m_device.GetServerResamplingQuality());
  TCPIO::CNetworkStreamBuffer& buffer = *m_server->GetBuffer();
  // The three commands are attached before the server starts, so that no early notification is
  // missed.
  buffer.SetDataNotification(&m_wakeCommand);
  buffer.SetResetNotification(&m_resetCommand);
  buffer.SetFlushNotification(&m_flushCommand);
  if (m_outputs.GetCount() > 0 && m_device.IsClientEnabled())
    CreateClient();
  bool running = false;
  if (m_server->GetActiveBuffer() == nullptr && m_server->Start())
  {
    // The buffer gets its channels, size and rate before streaming is enabled. A block size of 512
    // still gives a ring of 40960.
    buffer.SetChannels(m_inputs.GetCount(), std::max(m_bufferSize, kMinRingSize));
    buffer.SetServerName(m_device.GetDisplayName().c_str());
    buffer.SetMaxFillFactor(kMaxFillFactor);
    buffer.Reset(m_sampleRate);
    // Cleared after the Reset above, so that a request noted during set-up does not reach the
    // client with the first block.
    m_resetPending.store(false);
    m_flushPending.store(false);
    m_server->EnableStreaming();
    running = true;
  }
  // Set before the thread starts, because ProcessArrivedAudio returns at once while the flag is
  // false.
  m_running.store(running);
  m_device.SetRunning(running);
  if (running)
  {
    m_processingThread.Start();
    ReportChosenPort();
  }
  else
    ReportServerRefused();
  return running;
}

// Port 0 lets the system choose: senders can only find the server by the
// port it got, which nothing else shows.
void CNetworkAudioSession::ReportChosenPort() const
{
  Core::IMessageLog* log = m_device.GetMessageLog();
  if (log == nullptr || m_device.GetServerPort() != 0)
    return;
  // The unqualified GetServerPort is the port actually bound; the device's getter would give the
  // setting, 0.
  const std::string text = "Network audio: the server listens on port " + std::to_string(GetServerPort()) +
                           ", chosen by the system for port 0.";
  log->AddMessage(Core::IMessageLog::kInfo, text.c_str(), 0);
}

// The engine only learns that the device did not start; the user needs the
// port, which another program (or another instance) usually holds.
void CNetworkAudioSession::ReportServerRefused() const
{
  Core::IMessageLog* log = m_device.GetMessageLog();
  if (log == nullptr)
    return;
  const std::string text = "Network audio: no server could listen on port " +
                           std::to_string(m_device.GetServerPort()) +
                           (m_device.IsLocalServer() ? " of this machine" : "") +
                           "; another program may be using it. Choose another port in the device's settings.";
  log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

bool CNetworkAudioSession::Stop()
{
  // The thread goes first: it uses the server and client destroyed below. Calling Stop on a
  // stopped session finds nothing to destroy and also answers true.
  m_processingThread.Stop();
  m_device.SetRunning(false);
  m_running.store(false);
  m_server.reset();
  m_client.reset();
  m_resetPending.store(false);
  m_flushPending.store(false);
  return true;
}

// The processing thread's command, run each time audio arrived.
void CNetworkAudioSession::ProcessArrivedAudio()
{
  if (!m_running.load() || m_sampleRate == 0 || m_server == nullptr)
    return;
  // The base and start are stored before the run is marked active, so GetTime counts from this
  // run's start and not from an older one.
  m_baseTime.store(m_streamTime);
  m_runStart.store(System::CPreciseCPUWatch::GetCurrentTime());
  m_runActive.store(true);
  m_extraLatencySent = false;
  TCPIO::CNetworkStreamBuffer* buffer = m_server->GetActiveBuffer();
  bool hasCallback = false;
  {
    // Only a first look, to avoid pulling audio nobody takes. The callback may still be removed
    // afterwards, so ProcessBlock tests it again.
    Core::CScopedLock lock(m_lock);
    hasCallback = m_callback != nullptr;
  }
  if (buffer != nullptr && hasCallback && m_bufferSize > 0)
  {
    // Started only if this thread has joined the work group; update and finish depend on that same
    // answer. The length is one block: 480 frames at 48000 Hz make 10 ms.
    const bool interval =
        m_workInterval.IsCurrentThreadJoined() && m_workInterval.StartInterval(m_bufferSize / m_sampleRate);
    for (;;)
    {
      DSP::FilterProcessRecord pull;
      pull.outputs = &m_inputs;
      pull.samplesCount = m_bufferSize;
      m_midi.Clear();
      pull.midiOutput = m_device.GetMIDIInputSession() != nullptr ? &m_midi : nullptr;
      int produced = 0;
      const double blockStartMs = NowSeconds() * 1000.0;
      // Full-block mode passes null and counts on m_bufferSize frames; otherwise the pull may give
      // fewer and reports how many.
      if (!buffer->Pull(pull, true, m_fullBlockMode ? nullptr : &produced))
        break;
      const int frames = m_fullBlockMode ? m_bufferSize : produced;
      if (interval)
        m_workInterval.UpdateInterval(frames / m_sampleRate);
      ProcessBlock(*buffer, frames, blockStartMs);
    }
    if (interval)
      m_workInterval.FinishInterval();
    HandOverClientTail();
  }
  m_runStop.store(System::CPreciseCPUWatch::GetCurrentTime());
  m_runActive.store(false);
}

// The engine runs only while audio arrives, so the send filter's last block
// of a burst may have met its busy worker and wait for a next block that may
// not come soon. After the run (no block is being processed, nothing waits
// on this thread), the hand-over is offered again for a few milliseconds at
// most, pausing between tries so that the worker can let go of its lock.
void CNetworkAudioSession::HandOverClientTail()
{
  if (m_client == nullptr)
    return;
  // At most 20 tries with 250 microseconds between them, about 5 ms in all; it ends as soon as the
  // filter answers that nothing is left to hand over.
  for (int attempt = 0; attempt < 20 && m_client->HandOverStaged(); ++attempt)
    std::this_thread::sleep_for(std::chrono::microseconds(250));
}

void CNetworkAudioSession::ProcessBlock(TCPIO::CNetworkStreamBuffer& buffer, int frames, double blockStartMs)
{
  SetStreamSizes(frames);
  // The audio is older than the stream position by the buffer's latency: at stream time 1.0 s, 480
  // samples at 48000 Hz give 0.99.
  const double inputTime = m_streamTime - buffer.GetLatency(false, 0) / m_sampleRate;
  if (MIDIIO::CNetworkMIDISession* input = m_device.GetMIDIInputSession())
  {
    auto& events = m_midi.GetWritableEvents();
    for (int i = 0; i < events.GetCount(); ++i)
    {
      MIDI::CMIDIEvent event(*events.GetAt(i));
      // Sample offsets become session seconds: offset 240 at 48000 Hz with an input time of 0.99
      // gives 0.995.
      event.SetTime(event.GetTime() / m_sampleRate + inputTime);
      input->Deliver(event);
    }
  }
  m_midi.Clear();
  const double referenceTime = inputTime + frames / m_sampleRate;
  bool goOn = false;
  {
    Core::CScopedLock lock(m_lock);
    if (m_callback != nullptr)
    {
      AudioIOTimeInfo times;
      times.inputTime = inputTime;
      times.currentTime = referenceTime;
      times.outputTime = referenceTime;
      goOn = m_callback->Process(m_inputs, m_outputs, frames, &times);
      buffer.SetOutputLatency(m_callback->GetLatency());
    }
  }
  // Sending happens outside the lock, so it does not hold up SetIOCallback. Without a callback
  // goOn stays false and nothing is sent.
  if (goOn && m_client != nullptr)
    SendOutput(frames, referenceTime, blockStartMs, buffer);
  // Back to the full size, since the next pull asks for m_bufferSize samples in these same
  // streams.
  SetStreamSizes(m_bufferSize);
  m_streamTime += frames / m_sampleRate;
}

void CNetworkAudioSession::SendOutput(int frames, double referenceTime, double blockStartMs,
                                      TCPIO::CNetworkStreamBuffer& buffer)
{
  // Reading and clearing are one step, so a request raised meanwhile stays for the next block.
  // While nothing is sent, requests wait.
  if (m_resetPending.exchange(false))
    m_client->RequestReset();
  if (m_flushPending.exchange(false))
    m_client->Reset();
  DSP::FilterProcessRecord send;
  send.inputs = &m_outputs;
  send.samplesCount = frames;
  m_midi.Clear();
  if (MIDIIO::CNetworkMIDISession* output = m_device.GetMIDIOutputSession())
  {
    // The engine stamps outgoing events in session seconds: offsets in this
    // block, 0 for those already due.
    auto& events = output->GetEvents().GetWritableEvents();
    for (int i = 0; i < events.GetCount(); ++i)
    {
      MIDI::CMIDIEvent event(*events.GetAt(i));
      // At 48000 Hz and a reference time of 1.0 s, an event at 1.005 gets offset 240, and one at
      // 0.9 gets 0.
      event.SetTime(std::max((event.GetTime() - referenceTime) * m_sampleRate, 0.0));
      m_midi.AddEvent(event);
    }
    // Called after the loop, which reads the MIDI session's own list.
    output->Drained();
    send.midiInput = &m_midi.GetEvents();
  }
  if (!m_extraLatencySent)
  {
    // What the first block of a run waited here, and how far the stream's
    // clock was ahead of the pulls: the client reports it as its delay.
    m_extraLatencySent = true;
    m_client->SetExtraLatency(NowSeconds() * 1000.0 - blockStartMs + buffer.GetClockPosition());
  }
  m_client->Process(send);
  // The send record points at this list, so it is emptied only after Process has returned.
  m_midi.Clear();
}

} // namespace Korva::Audio::IO
