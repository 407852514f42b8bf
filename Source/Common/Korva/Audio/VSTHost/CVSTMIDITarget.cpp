#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::VSTHost {

namespace {
constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kSysExEnd = 0xF7;
} // namespace

CVSTMIDITarget::CVSTMIDITarget(int maxEvents, int sysExBuffers)
{
  Reserve(std::max(maxEvents, 1));
  m_sysExBuffers.resize(static_cast<size_t>(std::max(sysExBuffers, 0)));
  for (auto& buffer : m_sysExBuffers)
    buffer.reserve(kPreparedSysExSize);
}

void CVSTMIDITarget::Reserve(int maxEvents)
{
  if (maxEvents <= m_capacity)
    return;
  const size_t count = static_cast<size_t>(maxEvents);
  std::unique_ptr<char[]> storage(new char[sizeof(VST2::VstEvents) + sizeof(VST2::VstEvent*) * count]());
  std::unique_ptr<unsigned char[]> records(new unsigned char[static_cast<size_t>(kRecordSize) * count]());
  auto* events = reinterpret_cast<VST2::VstEvents*>(storage.get());
  VST2::VstEvent** pointers = VST2::EventList(*events);
  for (size_t i = 0; i < count; ++i)
    pointers[i] = reinterpret_cast<VST2::VstEvent*>(records.get() + i * kRecordSize);
  if (m_events != nullptr)
  {
    // The block's records so far move along (a SysEx record still points
    // at its buffer, which stays).
    events->numEvents = m_events->numEvents;
    std::memcpy(records.get(), m_records.get(), static_cast<size_t>(m_events->numEvents) * kRecordSize);
  }
  m_eventsStorage = std::move(storage);
  m_records = std::move(records);
  m_events = events;
  m_capacity = maxEvents;
}

CVSTMIDITarget::~CVSTMIDITarget() = default;

void* CVSTMIDITarget::NextRecord()
{
  if (m_events->numEvents >= m_capacity)
    return nullptr;
  void* record = VST2::EventList(*m_events)[m_events->numEvents];
  std::memset(record, 0, kRecordSize);
  return record;
}

bool CVSTMIDITarget::AddShort(const uint8_t* data, int size, int32_t delta)
{
  auto* record = static_cast<VST2::VstMidiEvent*>(NextRecord());
  if (record == nullptr)
  {
    CountDropped();
    return false;
  }
  record->type = VST2::kVstMidiType;
  record->byteSize = sizeof(VST2::VstMidiEvent);
  record->deltaFrames = delta;
  std::memcpy(record->midiData, data, static_cast<size_t>(size));
  ++m_events->numEvents;
  return true;
}

void CVSTMIDITarget::BeginSysEx()
{
  if (m_assembling && !m_dropping)
  {
    // The unfinished message is dropped; the new one takes its buffer.
    m_sysExBuffers[static_cast<size_t>(m_usedBuffers - 1)].clear();
    return;
  }
  // A message skipped for want of room ends here.
  if (m_dropping)
    CountDropped();
  m_assembling = true;
  // Only the buffers reserved up front: one more would allocate.
  m_dropping = m_usedBuffers == static_cast<int>(m_sysExBuffers.size());
  if (!m_dropping)
    m_sysExBuffers[static_cast<size_t>(m_usedBuffers++)].clear();
}

bool CVSTMIDITarget::AddSysExPiece(const uint8_t* data, int size, int32_t delta)
{
  if (data[0] == kSysExStart)
    BeginSysEx();
  if (!m_assembling)
    return true; // a continuation without its start
  int end = size;
  bool finished = false;
  for (int i = 0; i < size; ++i)
    if (data[i] == kSysExEnd)
    {
      end = i + 1;
      finished = true;
      break;
    }
  if (!m_dropping)
  {
    std::vector<unsigned char>& message = m_sysExBuffers[static_cast<size_t>(m_usedBuffers - 1)];
    // Within the reserved size the buffer never grows; a longer message is
    // skipped to its end, and its buffer (the last one taken) is free again.
    if (message.size() + static_cast<size_t>(end) > kPreparedSysExSize)
    {
      message.clear();
      --m_usedBuffers;
      m_dropping = true;
    }
    else
      message.insert(message.end(), data, data + end);
  }
  if (!finished)
    return true;
  m_assembling = false;
  if (m_dropping)
  {
    m_dropping = false;
    CountDropped();
    return false;
  }
  return EndSysEx(delta);
}

// The finished message, the last buffer taken, as one record; without room
// in the block its buffer stays taken until the block ends.
bool CVSTMIDITarget::EndSysEx(int32_t delta)
{
  auto* record = static_cast<VST2::VstMidiSysexEvent*>(NextRecord());
  if (record == nullptr)
  {
    CountDropped();
    return false;
  }
  std::vector<unsigned char>& message = m_sysExBuffers[static_cast<size_t>(m_usedBuffers - 1)];
  record->type = VST2::kVstSysExType;
  record->byteSize = sizeof(VST2::VstMidiSysexEvent);
  record->deltaFrames = delta;
  record->dumpBytes = static_cast<int32_t>(message.size());
  record->sysexDump = reinterpret_cast<char*>(message.data());
  ++m_events->numEvents;
  return true;
}

bool CVSTMIDITarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
  return AddEventAt(event, 0.0);
}

bool CVSTMIDITarget::AddEventAt(const MIDI::IConstMIDIEvent& event, double offset)
{
  const int size = event.GetSize();
  // A full block still takes a SysEx message's pieces: the message is
  // counted once, when it ends without a record.
  if (size <= 0 || size > MIDI::CMIDIEvent::kDataCapacity)
    return false;
  const uint8_t* data = event.GetData();
  const double time = event.GetTime() - offset;
  const auto delta = time > 0.0 ? static_cast<int32_t>(time) : 0;
  // A channel message starts with its status byte (0x80 to 0xEF), which is
  // never SysEx data: the common case needs no look at the other bytes.
  const bool channelMessage = data[0] >= 0x80 && data[0] < kSysExStart;
  if (channelMessage || !MIDI::IsSysExData(event))
    return size <= 3 && AddShort(data, size, delta);
  return AddSysExPiece(data, size, delta);
}

bool CVSTMIDITarget::AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events)
{
  bool all = true;
  const int count = events.GetCount();
  for (int i = 0; i < count; ++i)
    all = AddEvent(*events.GetAt(i)) && all;
  return all;
}

void CVSTMIDITarget::ReleaseSysExBuffers()
{
  // The message being assembled keeps its buffer, moved to the front (one
  // being skipped has none).
  if (HoldsAssemblingBuffer())
  {
    std::swap(m_sysExBuffers[0], m_sysExBuffers[static_cast<size_t>(m_usedBuffers - 1)]);
    m_usedBuffers = 1;
  }
  else
    m_usedBuffers = 0;
}

} // namespace Korva::Audio::VSTHost
