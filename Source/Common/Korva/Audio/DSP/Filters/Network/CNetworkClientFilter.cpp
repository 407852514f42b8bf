/*
 * Takes blocks on the audio thread and either queues them for a worker that sends them over the
 * network or, in the application scope, pushes them straight into a buffer shared within the
 * process. DoProcess and SetProperties hand blocks and values to m_exchange and wake the worker;
 * RunNetworkTask pulls them, applies the target, connects, sends and publishes the status.
 * Latencies and requests cross between the threads as atomics, while m_shared is only used or
 * swapped under m_lock. The worker has to be stopped before another thread touches the sender or
 * the target, as OnInitialize and the destructor do.
 */
#include "Korva/Audio/DSP/Filters/Network/CNetworkClientFilter.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Audio/DSP/Filters/Network/CApplicationStreamRegistry.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/System/Threads/CAudioWorkInterval.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffThreshold;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::kBoolean;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

constexpr const char* kLoopbackHost = "localhost";
// Serves as the smallest block the exchange is prepared for and as the largest packet ApplyTarget
// accepts.
constexpr int kMinExchangeBlock = 4096;
constexpr int kExchangeBlocks = 4;

// The values are read by index, so the order of the entries has to match the parameter constants.
// The table is built on first use and kept for the life of the process.
const CBaseCoreDSPFilter::CParamInfos& NetworkSendParams()
{
  static const auto* const table = NewParamTable({
      new CParamInfo(kBoolean, "Send", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0),
      new CParamInfo(kInteger, "Send Scope", "", "", new CEnumToText("Application;Local Machine;Network", 0, false),
                     0.0, 2.0, 0.0),
      new CParamInfo(kInteger, "Send Port", "", "", new CParamValueToText("%.0f", false, "{value}"), 0.0, 65535.0,
                     8080.0),
      new CParamInfo(kReal, "Send Packet", "", "",
                     new CParamValueToTextWithOffThreshold("%.0f", "auto", false, "{value}", 0.0), 0.0, 4096.0, 0.0),
      new CParamInfo(kBoolean, "Send Audio", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 1.0),
      new CParamInfo(kBoolean, "Send MIDI", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 1.0),
      new CParamInfo(kInteger, "Compression", "", "",
                     new CEnumToText("None;Lossless;Lossy UHD;Lossy HD;Lossy;Lossiest", 0, false), 0.0, 5.0, 1.0),
      new CParamInfo(kInteger, "Send Clock", "", "", new CEnumToText("Off;Unaltered;Ahead;Roundtrip", 0, false), 0.0,
                     3.0, 0.0),
      new CParamInfo(kBoolean, "Latency Comp", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0),
  });
  return *table;
}

const CBaseCoreDSPFilter::CParamInfos& NetworkSendPrivateParams()
{
  static const auto* const table = NewParamTable(
      {new CParamInfo(kBoolean, "Offline Support", "", "", new CEnumToText("Off;On", 0, false), 0.0, 1.0, 0.0)});
  return *table;
}

// A row too short for the index gives the fallback, so callers need no size check of their own.
double ParamOf(const IConstFilterProperties& properties, int index, double fallback)
{
  const auto& values = properties.GetInputParamsValues();
  return index < values.GetCount() ? values.GetValue(index) : fallback;
}

// Rounds to the nearest integer, so a choice stored as 1.9999 reads as 2 where a plain cast would
// give 1.
int RoundedParam(const IConstFilterProperties& properties, int index, double fallback)
{
  return static_cast<int>(std::lround(ParamOf(properties, index, fallback)));
}

// A missing or null string reads as an empty one, so the result can be passed on unchecked.
const char* TextOf(const IConstFilterProperties& properties, int index)
{
  const auto& strings = properties.GetInputStringsValues();
  const TextItem* item = index < strings.GetCount() ? strings.GetValue(index) : nullptr;
  return item != nullptr && item->Get() != nullptr ? item->Get() : "";
}

} // namespace

// A count below 1 becomes 1. m_processInfo is built from m_channelsCount, so the count has to stay
// declared before it.
CNetworkClientFilter::CNetworkClientFilter(int channelsCount, bool withWorkInterval)
    : m_channelsCount(std::max(channelsCount, 1)), m_processInfo(CProcessInfo::InputOnly{}, m_channelsCount),
      m_workInterval(withWorkInterval ? std::make_unique<System::CAudioWorkInterval>() : nullptr),
      m_pool(std::make_unique<System::CWorkerThreadsPool>(1, 1.0f))
{
  // The pool's thread has to join the interval's group, because StartPacketInterval declines on a
  // thread that has not joined.
  if (m_workInterval != nullptr)
    m_pool->SetWorkGroup(m_workInterval->GetWorkGroup());
  InstallInfos();
}

// A copy gets its own work interval and worker pool. The source's connection, queue and shared
// buffer are not taken over, so the copy needs its own initialisation before it can send.
CNetworkClientFilter::CNetworkClientFilter(const CNetworkClientFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_channelsCount(source.m_channelsCount),
      m_processInfo(source.m_processInfo),
      m_workInterval(source.m_workInterval != nullptr ? std::make_unique<System::CAudioWorkInterval>() : nullptr),
      m_pool(std::make_unique<System::CWorkerThreadsPool>(1, 1.0f))
{
  if (m_workInterval != nullptr)
    m_pool->SetWorkGroup(m_workInterval->GetWorkGroup());
  InstallInfos();
}

CNetworkClientFilter::~CNetworkClientFilter()
{
  // The worker goes first: while it runs it could still use the sender or acquire a new shared
  // buffer after the release.
  m_exchange.StopWorkerTask();
  ReleaseSharedBuffer();
}

void CNetworkClientFilter::InstallInfos()
{
  SetInputParamsInfo(NetworkSendParams());
  m_privateInputParams.SetSize(1);
  m_privateInputParams.GetItem(0) = CParamInfo(*NetworkSendPrivateParams().GetAt(0));
  // The channel names follow the fixed strings, so two channels add "Ch1 Name" at
  // kFirstChannelName and "Ch2 Name" right after it.
  m_inputStrings.SetSize(kFirstChannelName + m_channelsCount);
  m_inputStrings.GetItem(kNickname) = CStringInfo("Nickname", "", "Anonymous");
  m_inputStrings.GetItem(kHostname) = CStringInfo("Hostname", "", kLoopbackHost);
  for (int channel = 0; channel < m_channelsCount; ++channel)
  {
    const std::string name = "Ch" + std::to_string(channel + 1) + " Name";
    m_inputStrings.GetItem(kFirstChannelName + channel) = CStringInfo(name.c_str(), "", "");
  }
  m_outputStrings.SetSize(1);
  m_outputStrings.GetItem(0) = CStringInfo("Sending To");
  m_stringsDirty.SetSize(1);
}

const IConstFilterProductInfo& CNetworkClientFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "ZevArur Ovuzoz", "0.2", kCopyright, "Network Send", 12);
  return info;
}

// Keeps the audio thread's own copies of the values it needs. The worker reads its values from the
// exchange instead, so the two sides share none of these members.
void CNetworkClientFilter::ReadAudioThreadParameters(const IConstFilterProperties& properties)
{
  const auto& privateValues = properties.GetPrivateInputParamsValues();
  if (privateValues.GetCount() > kOfflineSupport)
  {
    m_offlineSupport = privateValues.GetValue(kOfflineSupport) > 0.5;
    // The exchange waits for the worker only while it is told offline.
    (void)m_exchange.SetOffline(m_offline && m_offlineSupport);
  }
  // A short row leaves the values below as they were; the private value above has been taken by
  // then.
  if (properties.GetInputParamsValues().GetCount() < kParamsCount)
    return;
  m_sendAudio = ParamOf(properties, kSendAudio, 1) > 0.5;
  m_sendMIDI = ParamOf(properties, kSendMIDI, 1) > 0.5;
  const bool send = ParamOf(properties, kSend, 0) > 0.5;
  // Only the change from Off to On clears the block. This also runs for each block with
  // variations, where a repeated On must not drop audio.
  if (send && !m_send)
    m_exchange.ClearWorkerBlock();
  m_send = send;
  m_applicationScope = RoundedParam(properties, kSendScope, 0) == kApplication;
  m_latencyCompensation = ParamOf(properties, kLatencyComp, 0) > 0.5;
  const int clock = std::clamp(RoundedParam(properties, kSendClock, 0), 0, 3);
  // The generators restart only when the clock goes off. A change between the running modes keeps
  // their state and merely alters the offset.
  if (clock == kClockOff && m_clockMode != kClockOff)
  {
    m_clockGenerator.Reset();
    m_timeCodeGenerator.Reset();
  }
  m_clockMode = clock;
}

double CNetworkClientFilter::ClockOffsetSeconds(int mode, double serverLatencyMs, double roundTripMs)
{
  switch (mode)
  {
  case kClockAhead:
    return serverLatencyMs / 1000.0;
  case kClockRoundtrip:
    return (serverLatencyMs + roundTripMs) / 1000.0;
  default:
    return 0.0;
  }
}

// Returns either record itself or copy, so both have to outlive the result. The copy's MIDI points
// into m_outgoingMIDI and holds until the next call clears it.
const FilterProcessRecord& CNetworkClientFilter::WithClock(const FilterProcessRecord& record,
                                                           FilterProcessRecord& copy)
{
  if (record.transport == nullptr || m_clockMode == kClockOff)
    return record;
  const double offset = ClockOffsetSeconds(m_clockMode, m_serverLatencyMs.load(), m_roundTripMs.load());
  m_outgoingMIDI.Clear();
  m_timeCodeGenerator.Process(&m_outgoingMIDI, record.transport, record.samplesCount, m_sampleRate, offset);
  m_clockGenerator.Process(&m_outgoingMIDI, record.transport, record.samplesCount, m_sampleRate, offset);
  if (m_sendMIDI && record.midiInput != nullptr)
    m_outgoingMIDI.AddEvents(*record.midiInput);
  // Time code, clock and input events were appended one group after the other, so they have to be
  // sorted into a single sequence.
  m_outgoingMIDI.SortEvents();
  copy = record;
  copy.midiInput = &m_outgoingMIDI.GetEvents();
  return copy;
}

void CNetworkClientFilter::SetProperties(const IConstFilterProperties& properties)
{
  CBaseCoreDSPFilter::SetProperties(properties);
  ReadAudioThreadParameters(properties);
  // Without a sample rate the exchange is not prepared yet; OnInitialize passes the current values
  // on through InitProperties.
  if (m_sampleRate != 0)
    Wake(m_exchange.UpdateProperties(properties));
}

int CNetworkClientFilter::GetLatency() const
{
  return m_latencyCompensation ? static_cast<int>(std::lround(m_latency.load())) : 0;
}

// In the application scope the next DoProcess that gets hold of the buffer resets it. Otherwise
// the worker disconnects and opens a new session while sending is on.
void CNetworkClientFilter::RequestReset()
{
  if (m_applicationScope)
    m_sharedResetRequested.store(true);
  else
    m_reconnectRequested.store(true);
  Wake(true);
}

// True means that audio is still staged after this offer, so the caller has to try again.
bool CNetworkClientFilter::HandOverStaged()
{
  (void)m_exchange.OfferStaged();
  Wake(true);
  return m_exchange.HasStagedAudio();
}

void CNetworkClientFilter::Wake(bool changed)
{
  if (changed && m_exchange.HasWorkerTask())
    m_exchange.WakeWorkerTask();
}

void CNetworkClientFilter::OnInitialize(const FilterInitRecord& record, bool changed)
{
  if (changed)
  {
    // Everything below belongs to the worker, so it must not be running while the sender, the
    // target and the queue are rebuilt.
    m_exchange.StopWorkerTask();
    m_sender.Disconnect();
    m_connected.store(false);
    m_reconnectRequested.store(false);
    ReleaseSharedBuffer();
    m_latency.store(0);
    // Back at the default, the target differs from the one in use, so the next ApplyTarget hands
    // that one to the sender again.
    m_target = Target();
    // A host block of 512 is raised to 4096, while one of 8192 stays as it is.
    const int block = std::max(record.maxBlockSize, kMinExchangeBlock);
    m_exchange.Prepare(m_channelsCount, block, kExchangeBlocks);
    m_exchange.ReserveMIDI(block);
    m_outgoingMIDI.Reserve(block);
    m_exchange.InitProperties(*this);
  }
  else if (record.offline && !m_offline)
  {
    // An offline render starts with no realtime run of the worker left.
    m_exchange.StopWorkerTask();
  }
  m_offline = record.offline;
  m_renderingOffline.store(m_offline);
  (void)m_exchange.SetOffline(m_offline && m_offlineSupport);
  // After a stop above, or on the first call, the worker starts here. Its sample rate is written
  // only while no task runs, so the worker can read it without a lock.
  if (!m_exchange.HasWorkerTask())
  {
    m_workerSampleRate = GetSampleRate();
    m_exchange.StartWorkerTask(&m_work, m_pool.get());
  }
}

void CNetworkClientFilter::OnReset()
{
  m_exchange.ClearWorkerBlock();
  // The worker consumes this flag once it has a session and flushes the server before sending its
  // next packet.
  m_flushRequested.store(true);
  Wake(true);
  if (m_applicationScope)
  {
    Core::CScopedLock lock(m_lock);
    m_latency.store(m_shared != nullptr ? m_shared->GetLatency(false, 0) : 0);
  }
  else
    m_latency.store(m_serverLatencyMs.load() * 0.001 * m_sampleRate);
}

void CNetworkClientFilter::DoProcess(const FilterProcessRecord& record)
{
  bool changed = false;
  if (record.variations != nullptr)
  {
    // The flags of the block's end apply to the whole block.
    ReadAudioThreadParameters(record.variations->GetEndProperties());
    // Start and end are offered in this order so that the worker finishes on the end values. The
    // call stands left of "|| changed" so that it runs even when changed is already true.
    changed = m_exchange.UpdateProperties(record.variations->GetStartProperties());
    changed = m_exchange.UpdateProperties(record.variations->GetEndProperties()) || changed;
  }
  if (record.offline != m_offline)
  {
    m_offline = record.offline;
    m_renderingOffline.store(m_offline);
    changed = m_exchange.SetOffline(m_offline && m_offlineSupport) || changed;
    // A render that waits for the network starts from a flushed server.
    if (m_offline && m_offlineSupport && !m_applicationScope)
      OnReset();
  }
  if (m_applicationScope)
  {
    // No block goes through the exchange in this scope, so values whose
    // hand-over met the worker holding it are offered again each block
    // (else the worker might never learn the target and take the buffer).
    if (m_exchange.OfferStaged())
      changed = true;
    // Only tried: the worker holds m_lock just to swap the pointer, and a
    // block that meets it is treated as one without buffer (the worker is
    // woken). The buffer's own data lock is the stream buffer's contract.
    if (m_lock.TryLock())
    {
      if (m_shared != nullptr)
      {
        // The exchange takes the request exactly once, and ahead of the push, so that this block
        // is not lost to the reset.
        if (m_sharedResetRequested.exchange(false))
          m_shared->Reset(m_sampleRate);
        m_shared->SetAudioEnabled(m_sendAudio);
        m_shared->SetMIDIEnabled(m_sendMIDI);
        m_shared->Push(record, 0);
        m_latency.store(m_shared->GetLatency(false, 0));
      }
      else
        changed = true;
      m_lock.Unlock();
    }
    else
      changed = true;
    Wake(changed);
    return;
  }
  // Declared out here because queued may point into it until PushBlock has taken the block.
  FilterProcessRecord clocked;
  if (m_send)
  {
    const FilterProcessRecord* queued = &WithClock(record, clocked);
    // The exchange waits for the worker on offline blocks: without
    // "Offline Support" they are queued as realtime ones.
    FilterProcessRecord unwaited;
    // The flag is changed on a copy, as the caller's record is const.
    if (queued->offline && !m_offlineSupport)
    {
      unwaited = *queued;
      unwaited.offline = false;
      queued = &unwaited;
    }
    changed = m_exchange.PushBlock(*queued) || changed;
  }
  m_latency.store(m_serverLatencyMs.load() * 0.001 * m_sampleRate);
  Wake(changed);
}

bool CNetworkClientFilter::UpdateOutputData()
{
  {
    // Waits for the lock, unlike DoProcess. It is held while the name is read so that the worker
    // cannot release the buffer meanwhile.
    Core::CScopedLock lock(m_lock);
    if (m_applicationScope && m_shared != nullptr)
    {
      const std::string name = m_shared->GetServerName();
      if (!m_strings.SetValue(0, name.c_str()))
        return false;
      m_stringsDirty.GetItem(0).SetDirty();
      return true;
    }
  }
  // When the worker is just publishing, this gives up. m_statusChanged stays set, so a later call
  // picks the text up.
  if (!m_exchange.GetOutputLock().TryLock())
    return false;
  const bool changed = m_statusChanged && m_strings.SetValue(0, m_status.c_str());
  m_statusChanged = false;
  m_exchange.GetOutputLock().Unlock();
  if (changed)
    m_stringsDirty.GetItem(0).SetDirty();
  return changed;
}

// Runs on the worker at each pass with a full row. The sender's settings are passed on every time,
// whereas the buffer and the connection are touched only when the target differs.
void CNetworkClientFilter::ApplyTarget(const IConstFilterProperties& properties)
{
  Target target;
  target.send = ParamOf(properties, kSend, 0) > 0.5;
  target.scope = std::clamp(RoundedParam(properties, kSendScope, 0), 0, 2);
  target.port = std::clamp(RoundedParam(properties, kSendPort, 8080), 0, 65535);
  target.host = target.scope == kNetwork ? TextOf(properties, kHostname) : kLoopbackHost;
  const int packet = std::clamp(RoundedParam(properties, kSendPacket, 0), 0, kMinExchangeBlock);
  // A new packet size needs a new session. RunNetworkTask has already checked the request in this
  // pass, so it takes effect in the next one.
  if (packet != m_packetSize)
  {
    m_packetSize = packet;
    m_reconnectRequested.store(true);
  }
  m_sender.SetCompression(RoundedParam(properties, kCompression, 1));
  m_sender.SetOffline(m_renderingOffline.load());
  m_sender.SetNickname(TextOf(properties, kNickname));
  for (int channel = 0; channel < m_channelsCount; ++channel)
    m_sender.SetChannelName(channel, TextOf(properties, kFirstChannelName + channel));
  if (target == m_target)
    return;
  m_target = target;
  // The old buffer is given back first, so that its port is free and AcquireSharedBuffer does not
  // stop at a pointer to the former port.
  ReleaseSharedBuffer();
  // With sending off or in the application scope the sender gets an empty host, as neither uses a
  // network session.
  if (target.send && target.scope != kApplication)
    m_sender.SetTarget(target.host.c_str(), target.port, target.scope == kLocalMachine);
  else
    m_sender.SetTarget("", target.port, true);
  m_connected.store(false);
}

void CNetworkClientFilter::AcquireSharedBuffer(const IConstFilterProperties& properties)
{
  {
    Core::CScopedLock lock(m_lock);
    if (m_shared != nullptr)
      return;
  }
  // Null means that another filter holds the port. DoProcess wakes the worker on each block
  // without a buffer, so the attempt is repeated until the port is free.
  IO::TCPIO::CNetworkStreamBuffer* buffer = CApplicationStreamRegistry::Get().Acquire(m_target.port);
  if (buffer == nullptr)
    return;
  // Four blocks of 4096 are 16384 samples, so the floor of 40960 decides. The buffer is set up
  // completely before m_shared publishes it to the audio thread.
  buffer->SetChannels(m_channelsCount, std::max(kMinExchangeBlock * kExchangeBlocks, 40960));
  buffer->Reset(m_workerSampleRate);
  buffer->SetClientName(TextOf(properties, kNickname));
  Core::CScopedLock lock(m_lock);
  m_shared = buffer;
}

void CNetworkClientFilter::ReleaseSharedBuffer()
{
  IO::TCPIO::CNetworkStreamBuffer* released = nullptr;
  {
    Core::CScopedLock lock(m_lock);
    released = m_shared;
    m_shared = nullptr;
  }
  // Outside m_lock, so that destroying the buffer does not hold up the audio thread. Nobody can
  // still be using it, since its users reach it through m_shared with the lock held.
  CApplicationStreamRegistry::Get().Release(released);
}

void CNetworkClientFilter::SendTaken()
{
  const CBackgroundProcessBuffer::Block& block = m_exchange.GetWorkerBlock();
  if (block.samplesCount <= 0 || !m_sender.IsConnected())
    return;
  // The packet only points at the worker block's channels and events, so it has to be sent before
  // the next PullBlock.
  IO::TCPIO::CNetworkStreamSender::Packet packet;
  packet.channels = &block.channels;
  packet.samplesCount = block.samplesCount;
  packet.sampleRate = m_workerSampleRate;
  packet.midi = &block.midi;
  packet.sendAudio = ParamOf(m_exchange.GetWorkerProperties(), kSendAudio, 1) > 0.5;
  // Generated clock events travel also with "Send MIDI" off.
  packet.sendMIDI = ParamOf(m_exchange.GetWorkerProperties(), kSendMIDI, 1) > 0.5 ||
                    RoundedParam(m_exchange.GetWorkerProperties(), kSendClock, 0) != kClockOff;
  // The first packet after connecting tells the server how long its oldest
  // sample waited here.
  m_sender.SetQueuedSamples(block.samplesCount);
  (void)m_sender.SendPacket(packet);
}

void CNetworkClientFilter::PublishStatus()
{
  // UpdateOutputData reads the text and its flag under this same lock.
  Core::CScopedLock lock(&m_exchange.GetOutputLock());
  if (m_status != m_sender.GetStatus())
  {
    m_status = m_sender.GetStatus();
    m_statusChanged = true;
  }
}

bool CNetworkClientFilter::StartPacketInterval()
{
  // An automatic packet size (0) has no fixed duration to announce, so it runs without an
  // interval.
  if (m_workInterval == nullptr || m_packetSize <= 0 || m_workerSampleRate <= 0 || !m_sender.IsConnected() ||
      !m_workInterval->IsCurrentThreadJoined())
    return false;
  // The interval lasts as long as one packet: 480 samples at 48000 Hz make 0.01 s.
  return m_workInterval->StartInterval(m_packetSize / m_workerSampleRate);
}

// One run drains what is queued, a packet at a time.
void CNetworkClientFilter::RunNetworkTask()
{
  const bool inInterval = StartPacketInterval();
  m_exchange.PullBlock(m_packetSize);
  // The first pass runs even with nothing queued, so that a changed target, a reconnect or a new
  // status gets through without audio. Later passes need a block.
  for (int packets = 0;; ++packets)
  {
    const CFilterProperties& properties = m_exchange.GetWorkerProperties();
    // Disconnecting ahead of EnsureSession lets the same pass open the new session.
    if (m_reconnectRequested.exchange(false))
      m_sender.Disconnect();
    if (properties.GetInputParamsValues().GetCount() >= kParamsCount)
      ApplyTarget(properties);
    if (m_target.send && m_target.scope == kApplication)
      AcquireSharedBuffer(properties);
    else if (m_target.send)
    {
      m_sender.SetExtraLatency(m_extraLatencyMs.load());
      if (!m_sender.IsConnected())
        (void)m_sender.EnsureSession(m_workerSampleRate);
      // The flush precedes SendTaken, so that it cannot discard the packet of this pass.
      if (m_flushRequested.exchange(false))
        (void)m_sender.Flush();
      SendTaken();
    }
    m_connected.store(m_sender.IsConnected());
    PublishStatus();
    const bool taken = m_exchange.GetWorkerBlock().samplesCount > 0;
    m_exchange.ReleaseWorkerPropertyReferences();
    m_exchange.DispatchNotifications();
    // The limit ends a run after 66 passes at the latest (packets 0 to 65), even if blocks arrive
    // as fast as they are sent.
    if (!taken || packets > 64)
      break;
    m_exchange.PullBlock(m_packetSize);
    if (m_exchange.GetWorkerBlock().samplesCount <= 0)
      break;
    // The pulled block may differ in length from the packet size, so the interval is adjusted to
    // its actual duration.
    if (inInterval)
      (void)m_workInterval->UpdateInterval(m_exchange.GetWorkerBlock().samplesCount / m_workerSampleRate);
  }
  if (m_sender.IsConnected())
  {
    // Replies are read once per run, after the sending. The audio thread uses the stored times for
    // its latency and clock offset.
    m_sender.ReadReplies();
    m_serverLatencyMs.store(m_sender.GetServerLatency());
    m_roundTripMs.store(m_sender.GetRoundTrip());
  }
  if (inInterval)
    (void)m_workInterval->FinishInterval();
}

} // namespace Korva::Audio::DSP::Filters
