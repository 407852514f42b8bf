/*
 * Checks the free functions that read and write the bytes of a MIDI event. Events come from a
 * helper that takes literal bytes, or from a stub whose data pointer is null. The expectations fix
 * two limits on every access: the event's own size and the four bytes of its store. Getters fall
 * back to a neutral value when their byte is out of reach, and setters then write nothing. Time
 * and port travel beside the bytes and follow rules of their own in copies and comparisons.
 */
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using namespace Korva::Audio::MIDI;

// The size becomes the length of the list, which may hold four bytes at most because the loop
// writes without a check. Bytes not listed keep the default zero.
CMIDIEvent MakeEvent(std::initializer_list<int> bytes, double time = 0.0, int port = -1)
{
  CMIDIEvent event;
  int index = 0;
  for (int byte : bytes)
    event.GetWritableData()[index++] = static_cast<uint8_t>(byte);
  event.SetSize(index);
  event.SetTime(time);
  event.SetPort(port);
  return event;
}

// An implementation without a data store, as the interface allows.
class CDatalessEvent : public IMIDIEvent
{
public:
  // Claims three bytes while the data pointer is null, so an accessor that checks the size alone
  // would dereference null.
  int GetSize() const override { return 3; }
  const uint8_t* GetData() const override { return nullptr; }
  double GetTime() const override { return 7.0; }
  int GetPort() const override { return 2; }
  void SetSize(int) override {}
  uint8_t* GetWritableData() override { return nullptr; }
  void SetTime(double) override {}
  void SetPort(int) override {}
};

TEST(MIDIEventTest, DefaultEventIsThreeZeroBytesOnNoPort)
{
  const CMIDIEvent event;
  EXPECT_EQ(event.GetSize(), 3);
  EXPECT_EQ(event.GetTime(), 0.0);
  EXPECT_EQ(event.GetPort(), -1);
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(event.GetData()[index], 0);
  // A first byte of 0 has no status bit, so it reads as the inside of a System Exclusive message:
  // unknown kind, yet SysEx data. Channels count from 1, which leaves 0 for "none".
  EXPECT_EQ(GetMessageType(event), kUnknown);
  EXPECT_EQ(GetChannel(event), 0);
  EXPECT_TRUE(IsSysExData(event));
  EXPECT_EQ(GetNoteNumber(event), 0);
}

TEST(MIDIEventTest, ConstructionFromAnInterfaceTakesAllFourBytesAndThePort)
{
  CMIDIEvent source = MakeEvent({0xF0, 0x7E, 0x7F, 0x09}, 12.5, 4);
  // Shrinking the size leaves the later bytes in the store, so finding 0x09 in the copy shows that
  // construction takes the whole store and not just the sized part.
  source.SetSize(1);
  const CMIDIEvent copy(static_cast<const IConstMIDIEvent&>(source));
  EXPECT_EQ(copy.GetSize(), 1);
  EXPECT_EQ(copy.GetTime(), 12.5);
  EXPECT_EQ(copy.GetPort(), 4);
  EXPECT_EQ(copy.GetData()[3], 0x09);

  const CMIDIEvent fromDataless{CDatalessEvent()};
  EXPECT_EQ(fromDataless.GetPort(), 2);
  EXPECT_EQ(fromDataless.GetData()[0], 0);
}

struct SKindCase
{
  // Refers to an array it does not own; that array lives as long as the braced table below, so a
  // case must not outlive the table.
  std::initializer_list<int> bytes;
  int kind;
  // The low four bits plus one, so 0x83 gives 4 and 0x9F gives 16. Among the system statuses 0xF1,
  // 0xF2 and 0xF9 follow the same sum, while the others in the table give 0.
  int channel;
  bool sysExData;
};

TEST(MIDIEventTest, KindChannelAndSysExDataByStatusByte)
{
  const SKindCase cases[] = {
      {{0x83, 0x3C, 0x00}, kNoteOff, 4, false},
      {{0x9F, 0x3C, 0x64}, kNoteOn, 16, false},
      {{0xA0, 0x3C, 0x10}, kPolyPressure, 1, false},
      {{0xB1, 0x07, 0x7F}, kControlChange, 2, false},
      {{0xC0, 0x05}, kProgramChange, 1, false},
      {{0xD2, 0x40}, kChannelPressure, 3, false},
      {{0xE0, 0x00, 0x40}, kPitchBend, 1, false},
      {{0xF0, 0x7E, 0x7F, 0x09}, kSysExStart, 0, true},
      {{0xF1, 0x21}, kQuarterFrame, 2, false},
      {{0xF2, 0x10, 0x20}, kSongPosition, 3, false},
      {{0xF7}, kSysExEnd, 0, true},
      {{0xF8}, kClock, 0, false},
      {{0xFA}, kStart, 0, false},
      {{0xFB}, kContinue, 0, false},
      {{0xFC}, kStop, 0, false},
      {{0xFE}, kUnknown, 0, false},
      {{0xF9}, kUnknown, 10, false},
      // The last piece of a split System Exclusive message, and a middle one.
      {{0x01, 0x02, 0xF7, 0x00}, kSysExEnd, 0, true},
      {{0x01, 0x02, 0x03, 0x04}, kUnknown, 0, true},
      // An empty event.
      {{}, kUnknown, 0, false},
  };
  for (const SKindCase& test : cases)
  {
    const CMIDIEvent event = MakeEvent(test.bytes);
    // The cast to int makes the status print as a number; a uint8_t would print as a character.
    SCOPED_TRACE(testing::Message() << "status " << int(event.GetData()[0]) << " size " << event.GetSize());
    EXPECT_EQ(GetMessageType(event), test.kind);
    EXPECT_EQ(GetChannel(event), test.channel);
    EXPECT_EQ(IsSysExData(event), test.sysExData);
  }
}

TEST(MIDIEventTest, SettingTheKindKeepsChannelBitsAndSize)
{
  CMIDIEvent event = MakeEvent({0x83, 0x3C, 0x40});
  SetMessageType(event, kNoteOn);
  EXPECT_EQ(event.GetData()[0], 0x93);
  // A system kind replaces the whole byte, so channel bits 3 are gone after this, unlike the step
  // from 0x83 to 0x93.
  SetMessageType(event, kClock);
  EXPECT_EQ(event.GetData()[0], 0xF8);
  EXPECT_EQ(event.GetSize(), 3);
  // Kinds outside the known range are ignored, and the byte stays 0xF8.
  SetMessageType(event, 15);
  SetMessageType(event, -1);
  EXPECT_EQ(event.GetData()[0], 0xF8);
  for (int kind = 0; kind <= kQuarterFrame; ++kind)
  {
    CMIDIEvent probe = MakeEvent({0x85, 0x00, 0x00});
    SetMessageType(probe, kind);
    EXPECT_EQ(GetMessageType(probe), kind);
  }
}

TEST(MIDIEventTest, SetChannelWritesTheLowFourBits)
{
  CMIDIEvent event = MakeEvent({0x93, 0x3C, 0x40});
  // 17 - 1 is 0x10, whose low four bits are 0, so the status becomes 0x90.
  SetChannel(event, 17);
  EXPECT_EQ(event.GetData()[0], 0x90);
  SetChannel(event, 16);
  EXPECT_EQ(GetChannel(event), 16);
  SetChannel(event, 0);
  // Shows that channels below 1 are ignored: masking -3 - 1 would give 0x9C. Channel 0 alone could
  // not show it, since -1 masks to the 0xF already there.
  SetChannel(event, -3);
  EXPECT_EQ(event.GetData()[0], 0x9F);
}

TEST(MIDIEventTest, DataAccessorsNeedTheSizeToCoverTheirByte)
{
  CMIDIEvent three = MakeEvent({0xB0, 0xC7, 0xFF});
  // Data bytes are read through a seven-bit mask: 0xC7 becomes 0x47 and 0xFF becomes 0x7F.
  EXPECT_EQ(GetControllerNumber(three), 0x47);
  EXPECT_EQ(GetControllerValue(three), 0x7F);
  EXPECT_EQ(GetNoteNumber(three), 0x47);
  EXPECT_EQ(GetNoteVelocity(three), 0x7F);
  EXPECT_EQ(GetPolyPressure(three), 0x7F);

  CMIDIEvent two = MakeEvent({0xC0, 0x05});
  EXPECT_EQ(GetProgramNumber(two), 5);
  EXPECT_EQ(GetChannelPressure(two), 5);
  EXPECT_EQ(GetControllerValue(two), -1);
  // Pitch bend answers 0, the centre, where other getters answer -1, because -1 is a valid bend.
  EXPECT_EQ(GetPitchBend(two), 0);
  EXPECT_EQ(GetSongPosition(two), -1);
  SetNoteVelocity(two, 99);
  // Needs both data bytes, so with size 2 it leaves even the covered byte 1 alone.
  SetPitchBend(two, 100);
  EXPECT_EQ(two.GetData()[1], 5);
  EXPECT_EQ(two.GetData()[2], 0);

  SetNoteNumber(three, 0x1FF);
  SetNoteVelocity(three, 0x80);
  EXPECT_EQ(three.GetData()[1], 0x7F);
  EXPECT_EQ(three.GetData()[2], 0x00);

  CDatalessEvent dataless;
  EXPECT_EQ(GetNoteNumber(dataless), -1);
  EXPECT_EQ(GetPitchBend(dataless), 0);
  EXPECT_EQ(GetMessageType(dataless), kUnknown);
  EXPECT_EQ(GetChannel(dataless), 0);
  // Nothing to compare here: the three calls pass by returning without touching the null pointer.
  SetChannel(dataless, 3);
  SetMessageType(dataless, kNoteOn);
  ClearData(dataless);
}

TEST(MIDIEventTest, PitchBendAndSongPositionRoundTrip)
{
  // The value is low + 128 * high - 8192, so 0x00, 0x40 gives 8192 - 8192 = 0.
  EXPECT_EQ(GetPitchBend(MakeEvent({0xE0, 0x00, 0x40})), 0);
  EXPECT_EQ(GetPitchBend(MakeEvent({0xE0, 0x00, 0x00})), -8192);
  EXPECT_EQ(GetPitchBend(MakeEvent({0xE0, 0x7F, 0x7F})), 8191);
  CMIDIEvent bend = MakeEvent({0xE0, 0x00, 0x00});
  for (int value = -8192; value <= 8191; ++value)
  {
    SetPitchBend(bend, value);
    ASSERT_EQ(GetPitchBend(bend), value);
  }
  SetPitchBend(bend, -8192);
  EXPECT_EQ(bend.GetData()[1], 0x00);
  EXPECT_EQ(bend.GetData()[2], 0x00);

  CMIDIEvent position = MakeEvent({0xF2, 0x00, 0x00});
  // Steps of 7 end at 16380 and, sharing no factor with 128, still take the low byte through all
  // its values.
  for (int value = 0; value <= 16383; value += 7)
  {
    SetSongPosition(position, value);
    ASSERT_EQ(GetSongPosition(position), value);
  }
}

TEST(MIDIEventTest, SameMessageComparesSizeAndBytesOnly)
{
  EXPECT_TRUE(IsSameMessage(MakeEvent({0x90, 0x3C, 0x64}, 0, 0), MakeEvent({0x90, 0x3C, 0x64}, 10, 1)));
  EXPECT_FALSE(IsSameMessage(MakeEvent({0x90, 0x3C, 0x64}), MakeEvent({0x90, 0x3C, 0x65})));
  EXPECT_FALSE(IsSameMessage(MakeEvent({0x90, 0x3C}), MakeEvent({0x90, 0x3C, 0x64})));
  EXPECT_TRUE(IsSameMessage(MakeEvent({}), MakeEvent({})));
  // Bytes beyond the size do not count.
  CMIDIEvent a = MakeEvent({0xC0, 0x05, 0x11});
  CMIDIEvent b = MakeEvent({0xC0, 0x05, 0x22});
  a.SetSize(2);
  b.SetSize(2);
  EXPECT_TRUE(IsSameMessage(a, b));
}

TEST(MIDIEventTest, SizesBeyondTheStoreReadOnlyItsFourBytes)
{
  // The end byte sits in the last place of the store, so it is found only if the claimed size of
  // 1000 is cut to four.
  CMIDIEvent event = MakeEvent({0x01, 0x02, 0x03, 0xF7});
  event.SetSize(1000);
  EXPECT_EQ(GetMessageType(event), kSysExEnd);
  EXPECT_TRUE(IsSysExData(event));
  EXPECT_TRUE(IsSameMessage(event, event));
  ClearData(event);
  EXPECT_EQ(event.GetData()[3], 0);
  CMIDIEvent copy;
  CopyMIDIEvent(event, copy);
  EXPECT_EQ(copy.GetSize(), 1000);
}

TEST(MIDIEventTest, CopyKeepsTheDestinationPort)
{
  const CMIDIEvent source = MakeEvent({0x90, 0x3C, 0x64}, 5.5, 1);
  CMIDIEvent destination = MakeEvent({0x80, 0x00, 0x00, 0x33}, 0, 3);
  CopyMIDIEvent(source, destination);
  EXPECT_EQ(destination.GetPort(), 3);
  EXPECT_EQ(destination.GetTime(), 5.5);
  EXPECT_TRUE(IsSameMessage(source, destination));
  // The source covers three bytes, so the fourth byte of the destination survives.
  EXPECT_EQ(destination.GetData()[3], 0x33);

  CMIDIEvent cleared = MakeEvent({0x90, 0x3C});
  // Written beyond the size of 2, to show that clearing stops at the size.
  cleared.GetWritableData()[2] = 0x55;
  ClearData(cleared);
  EXPECT_EQ(cleared.GetData()[1], 0);
  EXPECT_EQ(cleared.GetData()[2], 0x55);
}

} // namespace
