/*
 * Tests the way between raw MIDI bytes and VST3 events in both directions. Bytes go through
 * AddEvents of a CVST3MIDITarget, which writes into the CVST3EventList given to it, and the tests
 * read types, positions and SysEx data back from that list. A SysEx message may come in pieces, so
 * the target carries state from one AddEvents call to the next and past EndBlock. The last test
 * goes the other way, with a table of single events through ConvertVST3EventToMIDI.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h"
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaExt::VST3Plugin::VST3Utils::ConvertVST3EventToMIDI;
using KorvaExt::VST3Plugin::VST3Utils::CVST3MIDITarget;
using Steinberg::Vst::Event;

// A refused event does not keep the ones after it from the plug-in.
TEST(CVST3MIDITarget, AddEventsGoesOnAfterARefusedEvent)
{
  TVST3Ptr<CVST3EventList> list(new CVST3EventList(16));
  CVST3MIDITarget target(list.Get());
  // A position is the first value plus the event's time times the second: the note on at time 4
  // lands at 8.0 + 4 * 0.5 = 10.0.
  target.SetTiming(8.0, 0.5);
  CTestMIDIEvents events;
  events.Add(0, {0x01, 0x02, 0xF7}); // the end of a message that never started
  events.Add(4, {0x90, 60, 100});
  events.Add(6, {0xF8});
  events.Add(7, {0x80, 60, 0});
  // False tells that something in the batch was refused, not that nothing arrived: both notes are
  // in the list. The 0xF8 clock byte leaves no event there, hence 2 and not 3.
  EXPECT_FALSE(target.AddEvents(events));
  ASSERT_EQ(list->getEventCount(), 2);
  EXPECT_EQ(list->GetAt(0).type, Event::kNoteOnEvent);
  EXPECT_DOUBLE_EQ(list->GetAt(0).ppqPosition, 10.0);
  EXPECT_EQ(list->GetAt(1).type, Event::kNoteOffEvent);
  CTestMIDIEvents none;
  EXPECT_TRUE(target.AddEvents(none));
}

TEST(CVST3MIDITarget, AnUnfinishedMessageWaitsForTheNextBlock)
{
  TVST3Ptr<CVST3EventList> list(new CVST3EventList(16));
  CVST3MIDITarget target(list.Get());
  CTestMIDIEvents first;
  first.Add(0, {0xF0, 0x10, 0x11});
  EXPECT_FALSE(target.AddEvents(first));
  // EndBlock must keep the open message, or the bytes of the next block would have nothing to
  // join.
  target.EndBlock();
  EXPECT_TRUE(target.IsInSysEx());
  CTestMIDIEvents second;
  second.Add(2, {0x12, 0xF7});
  EXPECT_TRUE(target.AddEvents(second));
  ASSERT_EQ(list->getEventCount(), 1);
  const Event& joined = list->GetAt(0);
  // F0 10 11 from the first block and 12 F7 from the second make 5 bytes, so index 3 is the first
  // byte of the second block. The offset is that of the closing piece, 2, not of the start.
  ASSERT_EQ(joined.data.size, 5u);
  EXPECT_EQ(joined.data.bytes[3], 0x12);
  EXPECT_EQ(joined.sampleOffset, 2);
}

// A SysEx message of totalBytes (F0 ... F7) in the 4-byte pieces the core
// sends, at time.
void AddSysEx(CTestMIDIEvents& events, int totalBytes, double time)
{
  // The bytes between the ends are filler. totalBytes must be at least 2, since with 1 the F7
  // would overwrite the F0.
  std::vector<uint8_t> message(static_cast<size_t>(totalBytes), 0x11);
  message.front() = 0xF0;
  message.back() = 0xF7;
  for (size_t at = 0; at < message.size(); at += 4)
  {
    const size_t end = std::min(message.size(), at + 4);
    Audio::MIDI::CMIDIEvent piece;
    piece.SetSize(static_cast<int>(end - at));
    std::copy(message.begin() + static_cast<std::ptrdiff_t>(at), message.begin() + static_cast<std::ptrdiff_t>(end),
              piece.GetWritableData());
    piece.SetTime(time);
    events.events.push_back(piece);
  }
}

// The target works inside the block on its reserve: a message past a
// buffer's room or past the block's buffers is dropped whole and counted,
// never allocated for, and the messages after it still arrive.
TEST(CVST3MIDITarget, MessagesPastTheReserveAreDroppedAndCounted)
{
  constexpr int kRoom = CVST3MIDITarget::kReservedBytes;
  struct SCase
  {
    const char* name;
    std::vector<int> sizes;
    int delivered;
    int dropped;
  } cases[] = {
      {"exactly the room", {kRoom}, 1, 0},
      {"one byte more, then a short one", {kRoom + 1, 6}, 1, 1},
      {"far past the room between two", {6, 3 * kRoom, 6}, 2, 1},
      {"one more than the buffers", std::vector<int>(CVST3MIDITarget::kReservedMessages + 1, 6),
       CVST3MIDITarget::kReservedMessages, 1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    TVST3Ptr<CVST3EventList> list(new CVST3EventList(256));
    CVST3MIDITarget target(list.Get());
    CTestMIDIEvents events;
    // Message i is sent at time i, so a delivered event's sampleOffset tells which entry of sizes
    // it came from.
    for (size_t i = 0; i < c.sizes.size(); ++i)
      AddSysEx(events, c.sizes[i], static_cast<double>(i));
    // Counting starts after the events are built, since building them may allocate.
    Testing::CAllocationCounter counter;
    (void)target.AddEvents(events);
    target.EndBlock();
    EXPECT_EQ(counter.GetAllocations(), 0);
    EXPECT_EQ(list->getEventCount(), c.delivered);
    EXPECT_EQ(target.GetDroppedSysExCount(), c.dropped);
    // A dropped message must also be followed to its F7, or the target would still count itself
    // inside it here.
    EXPECT_FALSE(target.IsInSysEx());
    for (int i = 0; i < list->getEventCount(); ++i)
    {
      const Event& event = list->GetAt(i);
      // For {6, 3 * kRoom, 6} the events have offsets 0 and 2, so both are compared with 6.
      EXPECT_EQ(event.data.size, static_cast<Steinberg::uint32>(c.sizes[static_cast<size_t>(event.sampleOffset)]));
      EXPECT_EQ(event.data.bytes[event.data.size - 1], 0xF7);
    }
  }
}

// A message too long for the room, spread over two blocks, is skipped to
// its end in the second block; the next one arrives whole.
TEST(CVST3MIDITarget, ALongMessageAcrossBlocksIsSkippedToItsEnd)
{
  TVST3Ptr<CVST3EventList> list(new CVST3EventList(16));
  CVST3MIDITarget target(list.Get());
  CTestMIDIEvents all;
  AddSysEx(all, CVST3MIDITarget::kReservedBytes + 400, 0.0);
  CTestMIDIEvents first;
  CTestMIDIEvents second;
  const size_t half = all.events.size() / 2;
  first.events.assign(all.events.begin(), all.events.begin() + static_cast<std::ptrdiff_t>(half));
  // The cut falls between pieces. The tail goes in before the 8-byte message, which keeps the
  // stream in order.
  second.events.assign(all.events.begin() + static_cast<std::ptrdiff_t>(half), all.events.end());
  AddSysEx(second, 8, 5.0);
  Testing::CAllocationCounter counter;
  (void)target.AddEvents(first);
  target.EndBlock();
  EXPECT_TRUE(target.IsInSysEx());
  (void)target.AddEvents(second);
  EXPECT_EQ(counter.GetAllocations(), 0);
  EXPECT_EQ(target.GetDroppedSysExCount(), 1);
  ASSERT_EQ(list->getEventCount(), 1);
  EXPECT_EQ(list->GetAt(0).data.size, 8u);
  EXPECT_EQ(list->GetAt(0).sampleOffset, 5);
}

TEST(ConvertVST3EventToMIDI, Table)
{
  auto noteOn = [](int channel, int pitch, float velocity) {
    Event event{};
    event.type = Event::kNoteOnEvent;
    event.noteOn.channel = static_cast<Steinberg::int16>(channel);
    event.noteOn.pitch = static_cast<Steinberg::int16>(pitch);
    event.noteOn.velocity = velocity;
    return event;
  };
  // The channel is fixed at 3, so the status bytes expected below end in 3.
  auto legacy = [](Steinberg::uint8 control, int value, int value2) {
    Event event{};
    event.type = Event::kLegacyMIDICCOutEvent;
    event.midiCCOut.channel = 3;
    event.midiCCOut.controlNumber = control;
    event.midiCCOut.value = static_cast<Steinberg::int8>(value);
    event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
    return event;
  };
  // A velocity of 0.5 gives 63.5 of 127 and becomes 64. Input out of range is brought into it:
  // channel 20 goes to channel 0, not wrapped to 4, and pitch 300 and velocity 2.0 go to 127.
  struct SCase
  {
    const char* name;
    Event event;
    bool converts;
    uint8_t bytes[3];
  } cases[] = {
      {"note on", noteOn(0, 60, 0.5f), true, {0x90, 60, 64}},
      {"loud note, high pitch, channel 16+", noteOn(20, 300, 2.0f), true, {0x90, 127, 127}},
      {"controller", legacy(7, 100, 0), true, {0xB3, 7, 100}},
      {"channel pressure", legacy(Steinberg::Vst::kAfterTouch, 50, 0), true, {0xD3, 50, 0}},
      {"pitch bend", legacy(Steinberg::Vst::kPitchBend, 1, 64), true, {0xE3, 1, 64}},
      {"program change", legacy(Steinberg::Vst::kCtrlProgramChange, 9, 0), true, {0xC3, 9, 0}},
      {"poly pressure", legacy(Steinberg::Vst::kCtrlPolyPressure, 60, 30), true, {0xA3, 60, 30}},
      {"beyond the controllers", legacy(132, 1, 1), false, {0, 0, 0}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Audio::MIDI::CMIDIEvent midi;
    ASSERT_EQ(ConvertVST3EventToMIDI(c.event, midi), c.converts);
    if (!c.converts)
      continue;
    // Program change and channel pressure are three bytes too, with 0 in the last, although MIDI
    // gives them one data byte.
    EXPECT_EQ(midi.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(midi.GetData()[i], c.bytes[i]) << i;
  }
}
} // namespace
} // namespace Korva::Testing::VST3
