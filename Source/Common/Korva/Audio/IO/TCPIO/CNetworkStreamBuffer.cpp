#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/ICommand.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::IO::TCPIO {

namespace {
constexpr const char* kNotConnected = "[NOT CONNECTED]";
// The largest ring: its size and every index stay within an int.
constexpr int kMaxRingSize = 1 << 30;

int RoundUpToPowerOfTwo(int size)
{
  int rounded = 1;
  while (rounded < size)
    rounded <<= 1;
  return rounded;
}

void Notify(Core::ICommand* command)
{
  if (command != nullptr)
    command->Execute();
}
} // namespace

CNetworkStreamBuffer::CNetworkStreamBuffer(int id) : m_id(id)
{
  Core::CScopedLock lock(m_nameLock);
  m_clientName = kNotConnected;
  m_serverName = kNotConnected;
}

CNetworkStreamBuffer::~CNetworkStreamBuffer() = default;

bool CNetworkStreamBuffer::SetChannels(int channels, int ringSize)
{
  channels = std::max(channels, 0);
  const bool sizeFits = ringSize >= 0 && ringSize <= kMaxRingSize;
  {
    Core::CScopedLock lock(m_dataLock);
    m_rings.resize(static_cast<size_t>(channels));
    m_ringSize = sizeFits ? RoundUpToPowerOfTwo(std::max(ringSize, 1)) : 0;
    for (Ring& ring : m_rings)
    {
      ring.samples.assign(static_cast<size_t>(m_ringSize), 0.0f);
      ring.mask = std::max(m_ringSize - 1, 0);
      ring.writeIndex = 0;
    }
    m_readIndex = 0;
    m_fill = 0;
    // Room for one event per sample of the ring, and no more: a peer
    // flooding MIDI must not make the buffer grow while the audio thread
    // waits for the lock; what does not fit is dropped (and counted).
    if (sizeFits)
    {
      m_midi.Reserve(ringSize);
      m_midi.SetFixedCapacity(true);
    }
  }
  Core::CScopedLock lock(m_nameLock);
  m_channelNames.assign(static_cast<size_t>(channels), std::string());
  m_channelNamesChanged = true;
  return sizeFits;
}

void CNetworkStreamBuffer::Reset(double sampleRate)
{
  {
    Core::CScopedLock lock(m_dataLock);
    m_readIndex = 0;
    m_fill = 0;
    m_latencyTarget = 0;
    m_extraLatency = 0;
    m_lastPushedSize = 0;
    m_pullBlockSize = 0;
    m_resamplerLatency = 0;
    m_firstArrivalDelay = 0;
    m_jitter = 0;
    m_clockPosition = 0;
    m_started = false;
    m_wasStarted = false;
    m_restarted = false;
    m_sampleRate = sampleRate;
    m_fillRatio.store(0);
    m_underrunCount.store(0);
    m_midiActivity.store(0);
  }
  Notify(m_resetNotification);
}

void CNetworkStreamBuffer::Flush()
{
  {
    Core::CScopedLock lock(m_dataLock);
    m_fill = 0;
    m_restarted = m_wasStarted;
    m_started = false;
    m_midi.Clear();
  }
  Notify(m_flushNotification);
}

bool CNetworkStreamBuffer::HasStorage() const
{
  return !m_rings.empty() && m_ringSize > 0;
}

double CNetworkStreamBuffer::ElapsedMs() const
{
  return m_watch.GetElapsedMs();
}

void CNetworkStreamBuffer::WriteChannel(Ring& ring, const DSP::IAudioStream& stream, int count)
{
  const DSP::AudioStreamView view = stream.GetReadView();
  if (view.silent || view.data == nullptr)
  {
    WriteSilence(ring, count);
    return;
  }
  const int available = std::min(count, view.size);
  for (int i = 0; i < available; ++i)
    ring.Write(view.data[static_cast<ptrdiff_t>(i) * view.stride]);
  WriteSilence(ring, count - available);
}

void CNetworkStreamBuffer::WriteSilence(Ring& ring, int count)
{
  for (int i = 0; i < count; ++i)
    ring.Write(0.0f);
}

void CNetworkStreamBuffer::Push(const DSP::FilterProcessRecord& block, double arrivalDelayMs)
{
  {
    Core::CScopedLock lock(m_dataLock);
    const int count = std::max(block.samplesCount, 0);
    if (!m_started && m_fill == 0)
    {
      m_firstArrivalDelay = arrivalDelayMs;
      m_watch.Start();
    }
    if (block.midiInput != nullptr && m_midiEnabled)
    {
      for (int i = 0; i < block.midiInput->GetCount(); ++i)
      {
        MIDI::CMIDIEvent event(*block.midiInput->GetAt(i));
        event.SetTime(event.GetTime() + m_fill);
        // An event stamped past everything the ring can hold (a peer's
        // nonsense time) would never come due and hold its slot for good.
        if (HasStorage() && !(event.GetTime() < m_ringSize))
          continue;
        m_midi.AddEvent(event);
      }
    }
    const bool withAudio = block.inputs != nullptr && block.inputs->GetCount() > 0 && m_audioEnabled;
    if (HasStorage())
    {
      if (!withAudio)
      {
        m_lastPushedChannels = 0;
        for (Ring& ring : m_rings)
          WriteSilence(ring, count);
      }
      else
      {
        const int blockChannels = block.inputs->GetCount();
        m_lastPushedChannels = blockChannels;
        const int ringCount = static_cast<int>(m_rings.size());
        for (int c = 0; c < ringCount; ++c)
        {
          if (c < blockChannels)
            WriteChannel(m_rings[static_cast<size_t>(c)], *block.inputs->GetAt(c), count);
          else if (blockChannels == 1)
            WriteChannel(m_rings[static_cast<size_t>(c)], *block.inputs->GetAt(0), count);
          else
            WriteSilence(m_rings[static_cast<size_t>(c)], count);
        }
      }
    }
    m_fill += count;
    if (!m_rings.empty())
      m_fill = std::min(m_fill, m_ringSize);
    m_lastPushedSize = count;
  }
  Notify(m_dataNotification);
}

void CNetworkStreamBuffer::StartPlayout(int pulled, int target, bool live, bool withProduced)
{
  m_started = true;
  m_wasStarted = true;
  m_watch.Stop();
  const int excess = m_fill - target;
  m_midi.RemoveEventsBefore(excess);
  m_fill = target;
  m_readIndex = (m_rings[0].writeIndex - target + 1) & m_rings[0].mask;
  m_latencyTarget = target;
  if (live)
  {
    // The backlog beyond the target was just dropped: what waits is what
    // stays buffered after this pull.
    m_pullBlockSize = std::min(pulled, m_lastPushedSize);
    m_extraLatency = std::max(target - pulled, 0) + (withProduced ? 0 : pulled - m_pullBlockSize);
    return;
  }
  m_extraLatency = std::max(target - pulled, 0);
  m_pullBlockSize = pulled;
  if (!m_restarted && m_sampleRate != 0)
  {
    const double blockMs = pulled * 1000.0 / m_sampleRate;
    const double measured = ElapsedMs() - (m_extraLatency + excess) * 1000.0 / m_sampleRate;
    m_jitter = std::max(std::min(measured, blockMs), 0.0) + m_firstArrivalDelay;
  }
  else if (m_sampleRate == 0)
    m_jitter = 0;
}

void CNetworkStreamBuffer::CopyToOutputs(DSP::IAudioStreams& outputs, int count, int available)
{
  const int outputCount = outputs.GetCount();
  const int ringCount = static_cast<int>(m_rings.size());
  for (int c = 0; c < outputCount; ++c)
  {
    DSP::IAudioStream& output = *outputs.GetAt(c);
    const int size = std::min(count, output.GetSize());
    if (available <= 0 || (c >= ringCount && ringCount != 1) || size <= 0)
    {
      DSP::ClearStream(output, count);
      continue;
    }
    const Ring& ring = m_rings[static_cast<size_t>(c < ringCount ? c : 0)];
    float* data = output.GetWriteData();
    if (data == nullptr)
      continue;
    const int stride = output.GetStride();
    const int copied = std::min(available, size);
    for (int i = 0; i < copied; ++i)
      data[static_cast<ptrdiff_t>(i) * stride] = ring.samples[static_cast<size_t>((m_readIndex + i) & ring.mask)];
    for (int i = copied; i < size; ++i)
      data[static_cast<ptrdiff_t>(i) * stride] = 0.0f;
  }
}

void CNetworkStreamBuffer::DeliverMIDI(MIDI::IMIDITarget& target, int count)
{
  m_midi.SeekTime(count);
  const auto& events = m_midi.GetEvents();
  if (m_midiEnabled && events.GetCount() > 0)
  {
    m_midiActivity.store(1.0);
    target.AddEvents(events);
  }
  else
  {
    const double decay = m_activityDecayLength > 0 ? count / m_activityDecayLength : 1.0;
    m_midiActivity.store(std::max(m_midiActivity.load() - decay, 0.0));
  }
  m_midi.SeekTime(-1);
}

void CNetworkStreamBuffer::StopPlayout()
{
  m_started = false;
  m_restarted = true;
  m_underrunCount.fetch_add(1);
}

bool CNetworkStreamBuffer::Pull(DSP::FilterProcessRecord& block, bool live, int* produced)
{
  Core::CScopedLock lock(m_dataLock);
  int count = block.samplesCount;
  if (produced != nullptr)
  {
    count = std::min(block.samplesCount, m_fill);
    *produced = std::max(count, 0);
  }
  if (count < 1)
    return false;
  if (live && !m_started && m_fill != 0)
  {
    m_watch.Stop();
    m_clockPosition = ElapsedMs() + m_firstArrivalDelay;
  }
  const int target = std::max(count, m_lastPushedSize);
  if (!m_started && m_fill >= target && HasStorage())
    StartPlayout(count, target, live, produced != nullptr);

  m_fillRatio.store(m_latencyTarget != 0 ? std::max(m_fill, 0) / static_cast<double>(m_latencyTarget) : 0.0);
  const int fillBefore = m_fill;
  const double maxFill = m_latencyTarget * m_maxFillFactor;

  if (block.outputs != nullptr)
  {
    const int available = (m_started && m_audioEnabled) ? std::min(count, m_fill) : 0;
    CopyToOutputs(*block.outputs, count, available);
  }
  if (!m_started)
    return false;
  if (block.midiOutput != nullptr)
    DeliverMIDI(*block.midiOutput, count);

  const bool short_ = fillBefore < count;
  if (!HasStorage() || (short_ && live && fillBefore <= maxFill))
    return !short_;
  m_midi.RemoveEventsBefore(count);
  if (short_)
  {
    m_fill = 0;
    StopPlayout();
    return false;
  }
  m_readIndex = (m_readIndex + count) & m_rings[0].mask;
  m_fill -= count;
  if (fillBefore <= maxFill)
    return true;
  StopPlayout();
  return false;
}

double CNetworkStreamBuffer::GetLatency(bool offline, double networkDelayMs)
{
  Core::CScopedLock lock(m_dataLock);
  double network = 0;
  if (m_pullBlockSize != 0 && !offline)
  {
    const double delay = (networkDelayMs + m_jitter) * m_sampleRate * 0.001;
    network = std::ceil(std::max(delay, 0.0) / m_pullBlockSize - 0.4) * m_pullBlockSize;
  }
  return std::max(m_extraLatency + m_resamplerLatency + m_outputLatency + network, 0.0);
}

void CNetworkStreamBuffer::SetServerName(const char* name)
{
  Core::CScopedLock lock(m_nameLock);
  m_serverName = name != nullptr ? name : "";
}

void CNetworkStreamBuffer::SetClientName(const char* name)
{
  Core::CScopedLock lock(m_nameLock);
  m_clientName = name != nullptr ? name : "";
}

std::string CNetworkStreamBuffer::GetServerName() const
{
  Core::CScopedLock lock(m_nameLock);
  return m_serverName;
}

std::string CNetworkStreamBuffer::GetClientName() const
{
  Core::CScopedLock lock(m_nameLock);
  return m_clientName;
}

bool CNetworkStreamBuffer::SetChannelName(int channel, const char* name)
{
  Core::CScopedLock lock(m_nameLock);
  if (channel < 0 || channel >= static_cast<int>(m_channelNames.size()) || name == nullptr)
    return false;
  std::string& stored = m_channelNames[static_cast<size_t>(channel)];
  if (stored == name)
    return false;
  stored = name;
  m_channelNamesChanged = true;
  return true;
}

std::string CNetworkStreamBuffer::GetChannelName(int channel) const
{
  Core::CScopedLock lock(m_nameLock);
  if (channel < 0 || channel >= static_cast<int>(m_channelNames.size()))
    return {};
  return m_channelNames[static_cast<size_t>(channel)];
}

bool CNetworkStreamBuffer::TakeChannelNamesChanged()
{
  Core::CScopedLock lock(m_nameLock);
  const bool changed = m_channelNamesChanged;
  m_channelNamesChanged = false;
  return changed;
}

double CNetworkStreamBuffer::GetClockPosition()
{
  Core::CScopedLock lock(m_dataLock);
  return m_clockPosition;
}

int CNetworkStreamBuffer::GetChannelsCount()
{
  Core::CScopedLock lock(m_dataLock);
  return static_cast<int>(m_rings.size());
}

int CNetworkStreamBuffer::GetRingSize()
{
  Core::CScopedLock lock(m_dataLock);
  return m_ringSize;
}

int CNetworkStreamBuffer::GetFill()
{
  Core::CScopedLock lock(m_dataLock);
  return m_fill;
}

bool CNetworkStreamBuffer::IsStarted()
{
  Core::CScopedLock lock(m_dataLock);
  return m_started;
}

double CNetworkStreamBuffer::GetJitter()
{
  Core::CScopedLock lock(m_dataLock);
  return m_jitter;
}

void CNetworkStreamBuffer::SetResamplerLatency(double samples)
{
  Core::CScopedLock lock(m_dataLock);
  m_resamplerLatency = samples;
}

void CNetworkStreamBuffer::SetOutputLatency(double samples)
{
  Core::CScopedLock lock(m_dataLock);
  m_outputLatency = samples;
}

void CNetworkStreamBuffer::SetMaxFillFactor(double factor)
{
  Core::CScopedLock lock(m_dataLock);
  m_maxFillFactor = factor;
}

void CNetworkStreamBuffer::SetAudioEnabled(bool enabled)
{
  Core::CScopedLock lock(m_dataLock);
  m_audioEnabled = enabled;
}

void CNetworkStreamBuffer::SetMIDIEnabled(bool enabled)
{
  Core::CScopedLock lock(m_dataLock);
  m_midiEnabled = enabled;
}

void CNetworkStreamBuffer::SetActivityDecayLength(double samples)
{
  Core::CScopedLock lock(m_dataLock);
  m_activityDecayLength = samples;
}

} // namespace Korva::Audio::IO::TCPIO
