/*
 * Checks that CHeldNotes remembers which notes and pedals a run of messages has left down, and can
 * end them later. Three-byte messages go in through Note or Follow, and what ReleaseAll writes
 * into a CBufferMIDITarget is read back and compared. Releasing empties the held state, so a test
 * that wants to know whether something is held has to ask before it releases.
 */
#include "Korva/Audio/MIDI/CHeldNotes.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {
using namespace Korva::Audio::MIDI;
using Bytes = std::array<int, 3>;

CMIDIEvent Message(const Bytes& bytes)
{
  CMIDIEvent event;
  event.SetSize(3);
  for (int index = 0; index < 3; ++index)
    event.GetWritableData()[index] = static_cast<uint8_t>(bytes[static_cast<size_t>(index)]);
  return event;
}

// Releasing changes held, so a second call in a row returns an empty list. The 64 events of room
// exceed what a caller here releases, and ReleaseAll must return true even when nothing is held.
std::vector<Bytes> Released(CHeldNotes& held, double time = 0.0)
{
  CBufferMIDITarget target(64);
  EXPECT_TRUE(held.ReleaseAll(target, time));
  std::vector<Bytes> bytes;
  const auto& events = target.GetEvents();
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const uint8_t* data = events.GetAt(index)->GetData();
    EXPECT_EQ(events.GetAt(index)->GetSize(), 3);
    EXPECT_EQ(events.GetAt(index)->GetTime(), time);
    bytes.push_back({data[0], data[1], data[2]});
  }
  return bytes;
}

TEST(CHeldNotes, ReleasesWhatTheMessagesLeftDownAndThenNothing)
{
  struct SCase
  {
    const char* name;
    std::vector<Bytes> messages;
    std::vector<Bytes> released;
  };
  // A release keeps the channel of its note on: 0x92 with note 61 comes back as 0x82, 61, 0. In
  // the pedal row the notes of both channels go out first, so the pedal on 0xB2, though pressed
  // before them, is lifted last.
  const SCase cases[] = {
      {"a held note", {{0x90, 60, 100}}, {{0x80, 60, 0}}},
      {"a note off ends it", {{0x90, 60, 100}, {0x80, 60, 64}}, {}},
      {"so does a note on of velocity 0", {{0x93, 60, 100}, {0x93, 60, 0}}, {}},
      {"the off of another channel does not", {{0x90, 60, 100}, {0x81, 60, 0}}, {{0x80, 60, 0}}},
      {"a note struck twice is ended once", {{0x90, 60, 100}, {0x90, 60, 90}}, {{0x80, 60, 0}}},
      {"the pedal comes up after the notes",
       {{0xB2, 64, 127}, {0x92, 61, 1}, {0x9F, 127, 1}},
       {{0x82, 61, 0}, {0x8F, 127, 0}, {0xB2, 64, 0}}},
      {"a pedal already up is left alone", {{0xB2, 64, 127}, {0xB2, 64, 63}}, {}},
      {"all notes off and all sound off end a channel's notes",
       {{0x90, 60, 100}, {0x91, 62, 100}, {0x92, 63, 100}, {0xB0, 123, 0}, {0xB1, 120, 0}},
       {{0x82, 63, 0}}},
      {"other messages hold nothing", {{0xE0, 0, 127}, {0xC0, 5, 0}, {0xF8, 0, 0}, {0xF0, 0x7E, 0x7F}}, {}},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CHeldNotes held;
    for (const Bytes& message : test.messages)
      held.Note(Message(message));
    EXPECT_EQ(held.IsEmpty(), test.released.empty());
    EXPECT_EQ(Released(held, 7.0), test.released);
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_TRUE(Released(held).empty());
  }
}

TEST(CHeldNotes, ATargetThatRefusesIsNotAskedAgain)
{
  CHeldNotes held;
  for (int note = 0; note < 8; ++note)
    held.Note(Message({0x90, note, 100}));
  CBufferMIDITarget small(2);
  small.SetFixedCapacity(true);
  // Two of the eight note offs fit. The held state is emptied all the same, so after a false
  // result the other six are gone, not kept for another try.
  EXPECT_FALSE(held.ReleaseAll(small, 0.0));
  EXPECT_EQ(small.GetStoredCount(), 2);
  EXPECT_TRUE(held.IsEmpty());
}
// A follower hands on the releases ahead of the block's own events when
// asked to, and follows that block's events too: a note struck in the very
// block that releases the old ones is held, so the next release ends it.
TEST(CHeldNotes, AFollowedBlockWithItsReleasesIsFollowedToo)
{
  CHeldNotes held;
  CBufferMIDITarget room(16);
  CBufferMIDITarget block(4);
  (void)block.AddEvent(Message({0x90, 60, 100}));
  EXPECT_EQ(held.Follow(&block.GetEvents(), true, &room), &block.GetEvents()) << "nothing held: the block as it is";
  block.Clear();
  (void)block.AddEvent(Message({0x90, 64, 100}));
  // The first Follow took in note 60 although it handed the block back untouched. Its release now
  // goes into room ahead of note 64.
  const auto* handed = held.Follow(&block.GetEvents(), true, &room);
  ASSERT_EQ(handed, &room.GetEvents());
  ASSERT_EQ(handed->GetCount(), 2);
  EXPECT_EQ(handed->GetAt(0)->GetData()[0], 0x80);
  EXPECT_EQ(handed->GetAt(0)->GetData()[1], 60);
  EXPECT_EQ(handed->GetAt(1)->GetData()[1], 64);
  EXPECT_EQ(Released(held), (std::vector<Bytes>{{0x80, 64, 0}}));
  EXPECT_EQ(held.Follow(nullptr, true, nullptr), nullptr) << "without room the releases wait";
}
} // namespace
