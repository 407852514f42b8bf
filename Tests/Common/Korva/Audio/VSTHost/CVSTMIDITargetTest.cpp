#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

namespace Korva::Audio::VSTHost {
namespace {

MIDI::CMIDIEvent Note(int key, double time)
{
  MIDI::CMIDIEvent note;
  note.GetWritableData()[0] = 0x90;
  note.GetWritableData()[1] = static_cast<uint8_t>(key);
  note.GetWritableData()[2] = 0x40;
  note.SetSize(3);
  note.SetTime(time);
  return note;
}

int KeyAt(CVSTMIDITarget& target, int index)
{
  return reinterpret_cast<const VST2::VstMidiEvent*>(VST2::EventList(*target.GetEvents())[index])->midiData[1];
}

// A target sized for a block (our VST2 plug-in's MIDI out) holds what it was
// given room for, refuses more rather than allocating, and grows between
// blocks with the block's events so far kept.
TEST(CVSTMIDITargetTest, ABlockHoldsWhatTheTargetHasRoomForAndRoomGrowsBetweenBlocks)
{
  CVSTMIDITarget target(4, 1);
  EXPECT_EQ(target.GetCapacity(), 4);
  Testing::CAllocationCounter counter;
  for (int key = 0; key < 4; ++key)
    EXPECT_TRUE(target.AddEvent(Note(key, key)));
  EXPECT_FALSE(target.AddEvent(Note(9, 5.0))) << "the fifth of a block for four";
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(target.GetCount(), 4);

  target.Reserve(6);
  target.Reserve(2); // never less
  EXPECT_EQ(target.GetCapacity(), 6);
  ASSERT_EQ(target.GetCount(), 4);
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(KeyAt(target, index), index);
  EXPECT_TRUE(target.AddEvent(Note(4, 6.0)));
  EXPECT_TRUE(target.AddEvent(Note(5, 7.0)));
  EXPECT_FALSE(target.AddEvent(Note(6, 8.0)));
  EXPECT_EQ(KeyAt(target, 5), 5);
  EXPECT_EQ(VST2::EventList(*target.GetEvents())[5]->deltaFrames, 7);
  target.EndBlock();
  EXPECT_EQ(target.GetCount(), 0);
}

} // namespace
} // namespace Korva::Audio::VSTHost
