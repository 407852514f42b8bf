/*
 * Checks how a MIDI buffer is stored in a data object as a "count" integer and an "events" block
 * of 12-byte records, and how it is read back. The tests fill a buffer, serialize it, then inspect
 * the raw bytes or read them into a second buffer. The last test skips the writer and builds the
 * object by hand, so count and block can disagree.
 */
#include "Korva/Audio/MIDI/CMIDIDataSerializer.h"

#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;
using Korva::Serialization::CMemDataObject;

// A negative size means as many bytes as were given; an explicit size can be smaller than the
// bytes stored.
CMIDIEvent MakeEvent(std::initializer_list<int> bytes, double time, int size = -1)
{
  CMIDIEvent event;
  int index = 0;
  for (int byte : bytes)
    event.GetWritableData()[index++] = static_cast<uint8_t>(byte);
  event.SetSize(size < 0 ? index : size);
  event.SetTime(time);
  // Differs from the -1 expected after reading, which shows that the port is not carried over.
  event.SetPort(5);
  return event;
}

// ReadData hands over an array that the caller must release with delete[]. A missing entry and an
// empty one both give an empty vector here.
std::vector<uint8_t> EventsBlock(const CMemDataObject& object)
{
  void* data = nullptr;
  uint64_t size = 0;
  if (!object.ReadData("events", data, size))
    return {};
  std::vector<uint8_t> block(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  delete[] static_cast<uint8_t*>(data);
  return block;
}

TEST(CMIDIDataSerializerTest, EmptyBufferWritesOnlyTheCount)
{
  CBufferMIDITarget buffer(4);
  CMemDataObject object;
  EXPECT_TRUE(CMIDIDataSerializer(buffer).SerializeTo(object));
  EXPECT_EQ(object.GetCount(), 1);
  int count = -1;
  EXPECT_TRUE(object.ReadInt("count", count));
  EXPECT_EQ(count, 0);

  // This event must be gone after reading a count of 0, which succeeds even without an "events"
  // entry.
  buffer.AddEvent(MakeEvent({0x90, 1, 2}, 1));
  EXPECT_TRUE(CMIDIDataSerializer(buffer).DeSerializeFrom(object));
  EXPECT_EQ(buffer.GetStoredCount(), 0);
}

TEST(CMIDIDataSerializerTest, RecordIsFourStoredBytesAndALittleEndianTime)
{
  CBufferMIDITarget buffer(4);
  CMIDIEvent note = MakeEvent({0x90, 0x3C, 0x64, 0xAB}, 12.5, 3);
  buffer.AddEvent(note);
  CMemDataObject object;
  ASSERT_TRUE(CMIDIDataSerializer(buffer).SerializeTo(object));
  // 12.5 is the double 0x4029000000000000, so its low zero bytes come first and 0x29, 0x40 last.
  // The fourth data byte, 0xAB, is stored although the size is 3.
  const std::vector<uint8_t> expected = {0x90, 0x3C, 0x64, 0xAB, 0, 0, 0, 0, 0, 0, 0x29, 0x40};
  EXPECT_EQ(EventsBlock(object), expected);

  CBufferMIDITarget read(0);
  ASSERT_TRUE(CMIDIDataSerializer(read).DeSerializeFrom(object));
  ASSERT_EQ(read.GetStoredCount(), 1);
  const IConstMIDIEvent& event = *read.GetEvents().GetAt(0);
  EXPECT_EQ(event.GetSize(), 3);
  EXPECT_EQ(event.GetTime(), 12.5);
  EXPECT_EQ(event.GetPort(), -1);
  EXPECT_EQ(std::memcmp(event.GetData(), note.GetData(), 4), 0);
}

TEST(CMIDIDataSerializerTest, RoundTripOfEveryStoredEventWithSizesRederived)
{
  CBufferMIDITarget buffer(8);
  buffer.AddEvent(MakeEvent({0xF0, 0x7E, 0x7F, 0x09}, 3.0));
  buffer.AddEvent(MakeEvent({0xC0, 0x05}, 1.0));
  buffer.AddEvent(MakeEvent({0x01, 0x02, 0xF7}, 3.0));
  buffer.AddEvent(MakeEvent({0xB0, 0x07, 0x7F}, 700.25));
  // The limit of the read view does not limit what is written.
  buffer.SeekTime(2.0);
  ASSERT_EQ(buffer.GetEvents().GetCount(), 1);
  CMemDataObject object;
  ASSERT_TRUE(CMIDIDataSerializer(buffer).SerializeTo(object));

  CBufferMIDITarget read(0);
  ASSERT_TRUE(CMIDIDataSerializer(read).DeSerializeFrom(object));
  // In time order: the 0xC0 event set to 2 bytes returns as 3, and the one ending in 0xF7 grows
  // from 3 to 4, since sizes come from the bytes.
  const int expectedSizes[] = {3, 4, 4, 3};
  ASSERT_EQ(read.GetStoredCount(), 4);
  for (int index = 0; index < 4; ++index)
  {
    const IConstMIDIEvent& original = *buffer.GetWritableEvents().GetAt(index);
    const IConstMIDIEvent& copy = *read.GetEvents().GetAt(index);
    EXPECT_EQ(copy.GetSize(), expectedSizes[index]);
    EXPECT_EQ(copy.GetTime(), original.GetTime());
    EXPECT_EQ(std::memcmp(copy.GetData(), original.GetData(), 4), 0);
  }
}

struct SHostileCase
{
  const char* name;
  bool writeCount;
  int count;
  bool writeEvents;
  int blockBytes;
  bool result;
  int events;
};

// What the network can send: counts that lie, blocks that are cut.
TEST(CMIDIDataSerializerTest, HostileBlocksReadNothingPastTheBlock)
{
  // A block must be a multiple of 12 bytes, and the smaller of count and whole records is read:
  // count 5 with 24 bytes gives 2, while 30 bytes fail outright.
  const SHostileCase cases[] = {
      {"no count", false, 0, true, 24, false, 0},
      {"count 0 ignores the block", true, 0, true, 24, true, 0},
      {"count without events", true, 2, false, 0, false, 0},
      {"exact", true, 2, true, 24, true, 2},
      {"count above the records", true, 5, true, 24, true, 2},
      {"huge count", true, 0x7FFFFFFF, true, 36, true, 3},
      {"count below the records", true, 1, true, 36, true, 1},
      {"negative count", true, -1, true, 24, false, 0},
      {"most negative count", true, -2147483647 - 1, true, 24, false, 0},
      {"block cut inside a record", true, 5, true, 30, false, 0},
      {"block shorter than a record", true, 1, true, 11, false, 0},
      {"empty block", true, 3, true, 0, true, 0},
  };
  for (const SHostileCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CMemDataObject object;
    if (test.writeCount)
      object.WriteInt("count", test.count);
    if (test.writeEvents)
    {
      std::vector<uint8_t> block(std::size_t(test.blockBytes), 0);
      for (std::size_t offset = 0; offset + 12 <= block.size(); offset += 12)
        block[offset] = 0x90;
      // With blockBytes 0 the entry exists but is empty, which succeeds; leaving it out with a
      // count of 2 fails.
      object.WriteData("events", block.data(), block.size());
    }
    CBufferMIDITarget buffer(2);
    // Failed reads must remove this earlier event too.
    buffer.AddEvent(MakeEvent({0x80, 1, 1}, 1));
    EXPECT_EQ(CMIDIDataSerializer(buffer).DeSerializeFrom(object), test.result);
    EXPECT_EQ(buffer.GetStoredCount(), test.events);
    // Room must follow the records present, not the claimed count: 0x7FFFFFFF with 36 bytes may
    // reserve at most 3.
    EXPECT_LE(buffer.GetCapacity(), std::max(2, test.events));
  }
}

} // namespace
