/*
 * Packs a buffer's events into one byte block for a stream and rebuilds them from it. Writing
 * builds the whole block in memory first, so the stream gets at most two values however many
 * events there are. Reading checks the count and the block size before it adds an event to the
 * buffer. WriteRecord and ReadRecord undo each other, so a change to the layout must be made in
 * both.
 */
#include "Korva/Audio/MIDI/CMIDIDataSerializer.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Korva::Audio::MIDI {

namespace {

constexpr const char* kCountKey = "count";
constexpr const char* kEventsKey = "events";

void WriteRecord(const IConstMIDIEvent& event, uint8_t* record)
{
  std::memcpy(record, event.GetData(), 4);
  // Shifting the bits out lowest byte first gives the same record on any host: a time of 1.0 is
  // 0x3FF0000000000000, so record[10] becomes 0xF0 and record[11] 0x3F.
  const uint64_t bits = std::bit_cast<uint64_t>(event.GetTime());
  for (int byte = 0; byte < 8; ++byte)
    record[4 + byte] = static_cast<uint8_t>(bits >> (8 * byte));
}

CMIDIEvent ReadRecord(const uint8_t* record)
{
  CMIDIEvent event;
  std::memcpy(event.GetWritableData(), record, 4);
  // A piece of a System Exclusive message carries four bytes; every other
  // message reads as three.
  if (IsSysExData(event))
    event.SetSize(4);
  uint64_t bits = 0;
  for (int byte = 0; byte < 8; ++byte)
    bits |= uint64_t(record[4 + byte]) << (8 * byte);
  event.SetTime(std::bit_cast<double>(bits));
  return event;
}

} // namespace

bool CMIDIDataSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  const Containers::IVector<IMIDIEvent>& events = m_buffer.GetWritableEvents();
  const int count = events.GetCount();
  const bool countWritten = stream.WriteInt(kCountKey, count);
  if (count == 0)
    return countWritten;
  std::vector<uint8_t> block;
  try
  {
    block.resize(std::size_t(count) * kRecordSize);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  for (int index = 0; index < count; ++index)
    WriteRecord(*events.GetAt(index), block.data() + std::size_t(index) * kRecordSize);
  const bool eventsWritten = stream.WriteData(kEventsKey, block.data(), block.size());
  return countWritten && eventsWritten;
}

bool CMIDIDataSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // Cleared first, so no return below leaves old events behind.
  m_buffer.Clear();
  int count = 0;
  if (!stream.ReadInt(kCountKey, count))
    return false;
  // SerializeTo writes no events block for an empty buffer, so asking for one here would fail a
  // valid stream.
  if (count == 0)
    return true;
  if (count < 0)
    return false;

  void* data = nullptr;
  uint64_t size = 0;
  if (!stream.ReadData(kEventsKey, data, size))
    return false;
  // Owns the block from here on, so each return below frees it.
  const std::unique_ptr<uint8_t[]> block(static_cast<uint8_t*>(data));
  if (size % kRecordSize != 0)
    return false;

  // Only the records the block holds are read, whatever the count says.
  const uint64_t records = std::min<uint64_t>(uint64_t(count), size / kRecordSize);
  // A count of 5 with a block of 24 bytes gives min(5, 24 / 12) = 2; the result never exceeds
  // count, so it fits an int.
  const int n = static_cast<int>(records);
  try
  {
    m_buffer.Reserve(n);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  for (int index = 0; index < n; ++index)
    m_buffer.AddEvent(ReadRecord(block.get() + std::size_t(index) * kRecordSize));
  return true;
}

} // namespace Korva::Audio::MIDI
