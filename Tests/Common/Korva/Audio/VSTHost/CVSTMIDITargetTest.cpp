#include "Korva/Audio/VSTHost/CVSTMIDITarget.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Support/CountingAllocator.h"
#include "Support/MIDIEventOf.h"

#include <gtest/gtest.h>

namespace Korva::Audio::VSTHost {
namespace {

MIDI::CMIDIEvent Note(int key, double time)
{
  return Testing::MIDIEventOf({0x90, static_cast<uint8_t>(key), 0x40}, time);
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

// A SysEx message of the given length in pieces of up to four bytes, as
// hosts deliver them: F0, data bytes, F7.
void AddSysEx(CVSTMIDITarget& target, int length, double time)
{
  for (int written = 0; written < length;)
  {
    MIDI::CMIDIEvent piece = Testing::MIDIEventOf({}, time);
    int size = 0;
    for (; size < 4 && written < length; ++size, ++written)
      piece.GetWritableData()[size] = written == 0 ? 0xF0 : written == length - 1 ? 0xF7 : 0x11;
    piece.SetSize(size);
    (void)target.AddEvent(piece);
  }
}

int SysExRecords(CVSTMIDITarget& target)
{
  int records = 0;
  for (int i = 0; i < target.GetCount(); ++i)
    records += VST2::EventList(*target.GetEvents())[i]->type == VST2::kVstSysExType ? 1 : 0;
  return records;
}

// What a block brings beyond the target's room is dropped whole and counted,
// never allocated for: SysEx messages past the reserved buffers or longer
// than a buffer, and events past the block's records (a SysEx message that
// ends in a full block counts once, however many pieces it came in). Room
// freed by a dropped message serves the next one.
TEST(CVSTMIDITargetTest, WhatABlockBringsBeyondTheRoomIsDroppedWholeCountedAndNeverAllocatedFor)
{
  struct SCase
  {
    const char* what;
    int events;          // records in a block
    int buffers;         // SysEx buffers
    int notesBefore;     // short events first
    int sysExLengths[4]; // then these messages (0: none)
    int recordsAfter;    // records in the block
    int sysExAfter;      // SysEx records among them
    int dropped;
  };
  const int kLong = CVSTMIDITarget::kPreparedSysExSize + 1;
  const SCase cases[] = {
      {"within the room", 8, 2, 1, {6, 10, 0, 0}, 3, 2, 0},
      {"a third message for two buffers", 8, 2, 0, {6, 6, 6, 0}, 2, 2, 1},
      {"a message longer than a buffer, then one that fits", 8, 1, 0, {kLong, 6, 0, 0}, 1, 1, 1},
      {"a message of exactly a buffer's size", 8, 1, 0, {kLong - 1, 0, 0, 0}, 1, 1, 0},
      {"notes past the block's records", 2, 1, 5, {0, 0, 0, 0}, 2, 0, 3},
      {"a long message ending in a full block", 2, 1, 2, {40, 0, 0, 0}, 2, 0, 1},
  };
  for (const SCase& test : cases)
  {
    CVSTMIDITarget target(test.events, test.buffers);
    Testing::CAllocationCounter counter;
    for (int note = 0; note < test.notesBefore; ++note)
      (void)target.AddEvent(Note(note, note));
    for (int length : test.sysExLengths)
      if (length > 0)
        AddSysEx(target, length, 3.0);
    EXPECT_EQ(counter.GetThreadAllocations(), 0) << test.what;
    EXPECT_EQ(target.GetCount(), test.recordsAfter) << test.what;
    EXPECT_EQ(SysExRecords(target), test.sysExAfter) << test.what;
    EXPECT_EQ(target.GetDroppedCount(), test.dropped) << test.what;
    for (int i = 0; i < target.GetCount(); ++i)
    {
      const auto* record = VST2::EventList(*target.GetEvents())[i];
      if (record->type != VST2::kVstSysExType)
        continue;
      const auto* sysEx = reinterpret_cast<const VST2::VstMidiSysexEvent*>(record);
      EXPECT_EQ(static_cast<unsigned char>(sysEx->sysexDump[0]), 0xF0) << test.what;
      EXPECT_EQ(static_cast<unsigned char>(sysEx->sysexDump[sysEx->dumpBytes - 1]), 0xF7) << test.what;
    }
    // The next block has the whole room again.
    target.EndBlock();
    AddSysEx(target, 6, 0.0);
    EXPECT_EQ(SysExRecords(target), 1) << test.what;
    EXPECT_EQ(target.GetDroppedCount(), test.dropped) << test.what;
  }
}

// A message still being skipped when its block ends (no buffer was free)
// ends in the next block, counted once, and the next block's messages get
// their buffers.
TEST(CVSTMIDITargetTest, AMessageSkippedAcrossABlockEndIsCountedOnceAndLeavesTheNextBlockItsBuffers)
{
  CVSTMIDITarget target(8, 1);
  AddSysEx(target, 6, 0.0);
  (void)target.AddEvent(Testing::MIDIEventOf({0xF0, 0x11, 0x11, 0x11}, 1.0));
  target.EndBlock();
  (void)target.AddEvent(Testing::MIDIEventOf({0x11, 0xF7}, 0.0));
  EXPECT_EQ(target.GetDroppedCount(), 1);
  AddSysEx(target, 6, 1.0);
  EXPECT_EQ(SysExRecords(target), 1);
  EXPECT_EQ(target.GetDroppedCount(), 1);
}

} // namespace
} // namespace Korva::Audio::VSTHost
