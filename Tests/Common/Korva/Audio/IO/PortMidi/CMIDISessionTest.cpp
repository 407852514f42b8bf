// PortMidi sessions over a stand-in stream (the test's read and write calls):
// the conversion of messages and times, the chunks through the staging
// array, and what is refused. The machine's ports are checked in
// CMIDISystemTest.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "Korva/Audio/IO/PortMidi/CMIDISession.h"
#include "Korva/Audio/IO/PortMidi/PortMidiEvents.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

namespace {
using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::MIDIIO::CMIDISession;
using Korva::Audio::MIDIIO::PortMidiStreamCalls;

// The stand-in stream: what PortMidi would deliver, and what was written.
struct CFakeStream
{
  // Oldest first: FakeRead takes events from the front, and what it does not take waits for the
  // next call.
  std::deque<PmEvent> pending;
  // One entry for each write call, so a test can see how events were split into chunks.
  std::vector<std::vector<PmEvent>> writes;
  // The lengths asked for, not the counts delivered; calls answered with an overflow are recorded
  // as well.
  std::vector<int> readSizes;
  // The next reads answer pmBufferOverflow, as PortMidi does once after it
  // flushed a full buffer.
  int overflowAnswers = 0;
  bool closed = false;
};
CFakeStream* g_stream = nullptr;

// Follows Pm_Read: the result is the number of events read, zero when nothing waits, or a negative
// error code.
int FakeRead(PortMidiStream*, PmEvent* buffer, int32_t length)
{
  g_stream->readSizes.push_back(length);
  if (g_stream->overflowAnswers > 0)
  {
    --g_stream->overflowAnswers;
    return pmBufferOverflow;
  }
  int count = 0;
  for (; count < length && !g_stream->pending.empty(); ++count)
  {
    buffer[count] = g_stream->pending.front();
    g_stream->pending.pop_front();
  }
  return count;
}
PmError FakeWrite(PortMidiStream*, PmEvent* buffer, int32_t length)
{
  // Copies the events, as the caller may reuse its buffer for the next chunk.
  g_stream->writes.emplace_back(buffer, buffer + length);
  return pmNoError;
}
PmError FakePoll(PortMidiStream*)
{
  return g_stream->pending.empty() ? pmNoError : pmGotData;
}
PmError FakeClose(PortMidiStream*)
{
  g_stream->closed = true;
  return pmNoError;
}

class CMIDISessionTest : public ::testing::Test
{
protected:
  CMIDISessionTest() { g_stream = &m_stream; }
  ~CMIDISessionTest() override { g_stream = nullptr; }
  CMIDISession* MakeSession(int bufferSize)
  {
    PortMidiStreamCalls calls{&FakeRead, &FakeWrite, &FakePoll, &FakeClose};
    return new CMIDISession(reinterpret_cast<PortMidiStream*>(&m_stream), bufferSize, nullptr, calls);
  }
  CFakeStream m_stream;
};

// The size is set before the bytes are written into the event's data. The time is in seconds.
CMIDIEvent MakeEvent(std::initializer_list<uint8_t> bytes, double time)
{
  CMIDIEvent event;
  event.SetSize(static_cast<int>(bytes.size()));
  int at = 0;
  for (uint8_t byte : bytes)
    event.GetWritableData()[at++] = byte;
  event.SetTime(time);
  return event;
}

TEST_F(CMIDISessionTest, ReadMessagesKeepTheirBytesAndSizeAndTimeInSeconds)
{
  // PortMidi packs the first byte into the lowest bits: 0x00403C90 reads as 90 3C 40. Time stamps
  // are milliseconds, so 1500 becomes 1.5 seconds. SysEx words carry four bytes, the others here
  // are given a size of three, even the one-byte clock.
  struct Case
  {
    PmMessage message;
    PmTimestamp stamp;
    int size;
    uint8_t bytes[4];
    double time;
  } cases[] = {
      {static_cast<PmMessage>(0x00403C90), 1500, 3, {0x90, 0x3C, 0x40, 0x00}, 1.5},  // note-on
      {static_cast<PmMessage>(0x030201F0), 0, 4, {0xF0, 0x01, 0x02, 0x03}, 0.0},     // SysEx start with data
      {static_cast<PmMessage>(0xF7050403), 2, 4, {0x03, 0x04, 0x05, 0xF7}, 0.002},   // SysEx end
      {static_cast<PmMessage>(0x000000F8), 10, 3, {0xF8, 0x00, 0x00, 0x00}, 0.010},  // clock
  };
  for (const Case& test : cases)
    m_stream.pending.push_back({test.message, test.stamp});
  std::unique_ptr<CMIDISession> session(MakeSession(0));
  for (const Case& test : cases)
  {
    CMIDIEvent event;
    ASSERT_TRUE(session->ReadEvent(event));
    EXPECT_EQ(event.GetSize(), test.size);
    // All four bytes are compared even for a size of three, so the unused one has to be zero.
    for (int byte = 0; byte < 4; ++byte)
      EXPECT_EQ(event.GetData()[byte], test.bytes[byte]) << byte;
    EXPECT_DOUBLE_EQ(event.GetTime(), test.time);
  }
  CMIDIEvent none;
  EXPECT_FALSE(session->ReadEvent(none));
  // PortMidi's sense: nothing waits.
  EXPECT_TRUE(session->Poll());
  // Deleting the session has to close its stream; m_stream belongs to the fixture and is still
  // there to be asked.
  session.reset();
  EXPECT_TRUE(m_stream.closed);
}

TEST_F(CMIDISessionTest, ReadingManyGoesThroughTheStagingArrayInChunksUpToTheRoomGiven)
{
  // The note number goes into the second byte, so GetData()[1] tells which of the seven events
  // landed in a slot.
  for (int note = 0; note < 7; ++note)
    m_stream.pending.push_back({static_cast<PmMessage>(0x7F0090 | (note << 8)), note});
  std::unique_ptr<CMIDISession> session(MakeSession(3));
  // The events put in here are only slots to be overwritten: their number is the room that
  // ReadEvents may fill.
  CBufferMIDITarget room(5);
  for (int slot = 0; slot < 5; ++slot)
    room.AddEvent(CMIDIEvent());
  EXPECT_EQ(session->ReadEvents(room.GetWritableEvents()), 5);
  // Five slots through a staging array of three take one read of 3 and one of 2. The second asks
  // for no more than the room left, otherwise an event would be taken from the stream and lost.
  EXPECT_EQ(m_stream.readSizes, (std::vector<int>{3, 2}));
  EXPECT_EQ(room.GetEvents().GetAt(4)->GetData()[1], 4);
  // The rest stays pending for the next read.
  EXPECT_EQ(session->ReadEvents(room.GetWritableEvents()), 2);
  // The two remaining events, notes 5 and 6, overwrite slots 0 and 1.
  EXPECT_EQ(room.GetEvents().GetAt(1)->GetData()[1], 6);
}

TEST_F(CMIDISessionTest, AnOverflowAnswerIsCountedAndReadingGoesOnAfterIt)
{
  // Covers a session made with a buffer size of 0 as well as one with room for all four slots.
  for (const int bufferSize : {0, 4})
  {
    SCOPED_TRACE(bufferSize);
    std::unique_ptr<CMIDISession> session(MakeSession(bufferSize));
    CBufferMIDITarget room(4);
    for (int slot = 0; slot < 4; ++slot)
      room.AddEvent(CMIDIEvent());
    m_stream.pending = {{0x7F3C90, 0}};
    m_stream.overflowAnswers = 1;
    EXPECT_EQ(session->GetOverflowCount(), 0);
    // An overflow reads as zero events, not as a negative count; only the counter tells it from an
    // empty stream.
    EXPECT_EQ(session->ReadEvents(room.GetWritableEvents()), 0);
    EXPECT_EQ(session->GetOverflowCount(), 1);
    // What arrived after the flush is read as usual, and counts nothing.
    EXPECT_EQ(session->ReadEvents(room.GetWritableEvents()), 1);
    EXPECT_EQ(session->ReadEvents(room.GetWritableEvents()), 0);
    m_stream.overflowAnswers = 1;
    CMIDIEvent one;
    // Reading a single event counts overflows on the same counter, which keeps running: the one
    // before and this one make 2.
    EXPECT_FALSE(session->ReadEvent(one));
    EXPECT_EQ(session->GetOverflowCount(), 2);
  }
}

TEST_F(CMIDISessionTest, SendingWritesChunksAndRefusesSysExLongerThanOneWord)
{
  std::unique_ptr<CMIDISession> session(MakeSession(2));
  CBufferMIDITarget events(8);
  // Five events in chunks of two give writes of 2, 2 and 1. The last is note 4 at 0.25 * 4 = 1
  // second: bytes 90 04 40 pack to 0x400490, with a time stamp of 1000 milliseconds.
  for (int note = 0; note < 5; ++note)
    events.AddEvent(MakeEvent({0x90, static_cast<uint8_t>(note), 0x40}, 0.25 * note));
  ASSERT_TRUE(session->AddEvents(events.GetEvents()));
  ASSERT_EQ(m_stream.writes.size(), 3u);
  EXPECT_EQ(m_stream.writes[0].size(), 2u);
  EXPECT_EQ(m_stream.writes[2].size(), 1u);
  EXPECT_EQ(m_stream.writes[2][0].message, static_cast<PmMessage>(0x400490));
  EXPECT_EQ(m_stream.writes[2][0].timestamp, 1000);

  m_stream.writes.clear();
  // Six bytes do not fit into the four of one PortMidi message.
  const CMIDIEvent longSysEx = MakeEvent({0xF0, 1, 2, 3, 4, 0xF7}, 0.0);
  EXPECT_FALSE(session->AddEvent(longSysEx));
  // The sendable event comes first on purpose: the whole list has to be refused before anything is
  // written, not cut off at the SysEx.
  CBufferMIDITarget mixed(4);
  mixed.AddEvent(MakeEvent({0x80, 1, 0}, 0.0));
  mixed.AddEvent(longSysEx);
  EXPECT_FALSE(session->AddEvents(mixed.GetEvents()));
  EXPECT_TRUE(m_stream.writes.empty());
}

TEST(PortMidiEventsTest, PortNamesBecomeValidUTF8AndValidOnesStayByteForByte)
{
  EXPECT_EQ(Korva::Audio::MIDIIO::MakeValidUTF8("Midi Through Port-0"), "Midi Through Port-0");
  EXPECT_EQ(Korva::Audio::MIDIIO::MakeValidUTF8("Caf\xc3\xa9 \xe2\x86\x92"), "Caf\xc3\xa9 \xe2\x86\x92");
  // The byte FF never occurs in UTF-8 and is replaced by U+FFFD, encoded as EF BF BD. The two- and
  // three-byte characters above are valid and stay.
  EXPECT_EQ(Korva::Audio::MIDIIO::MakeValidUTF8("Synth \xff"), "Synth \xef\xbf\xbd");
}
} // namespace
