/*
 * Checks how incoming MIDI messages move parameters and how parameter values, presets and banks go
 * back out as MIDI. The fixture joins a controller, which holds the settings, to the handler that
 * works by them. Incoming events go through Handle, and what the handler sends gathers in a buffer
 * that Sent reads and empties. Captures run out as samples are counted down, and program changes
 * and preset steps wait in the handler until they are taken. The free functions for NRPN steps and
 * for building messages are checked on their own with tables.
 */
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIInputHandler.h"
#include "Korva/Audio/Plugin/MIDI/MIDIParamMapping.h"
#include "Korva/Containers/IVector.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"

#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using DataModel::Objects::CCaptureParam;
using MIDI::CMIDIEvent;

// Channels count from 1 here, as in the settings, while the status byte counts from 0: channel 3
// gives 0xB2.
CMIDIEvent CC(int channel, int controller, int value)
{
  return CMIDIEvent::ChannelMessage(MIDI::kControlChange, channel, controller, value);
}

// Parameters 0..1 (default 0.5) as the MIDI handling sees them.
class CParams : public Containers::TPointersVectorView<CMIDIInputHandler::CParam, std::unique_ptr<CCaptureParam>>
{
public:
  explicit CParams(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      items.push_back(std::make_unique<CCaptureParam>());
      items.back()->GetWritableInfo() =
          DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "P", "", "", nullptr, 0.0, 1.0, 0.5);
      // The middle value lets a test tell an untouched parameter from one moved to either end,
      // since full and empty messages give 1.0 and 0.0.
      items.back()->SetValue(0.5);
    }
  }
  CCaptureParam& operator[](int index) { return *items[index]; }
};

struct MIDIHandlerFixture : ::testing::Test
{
  MIDIHandlerFixture() : controller(2, 1), handler(controller, 2, 1), params(2)
  {
    handler.SetInputParameters(&params);
    // The 100 is the hold in samples: a capture ends once that many have been counted down without
    // a new message.
    handler.Prepare(100);
    // Room is set aside up front because the allocation test needs a buffer that does not grow.
    // The largest burst sent here is 45 messages.
    output.Reserve(256);
  }
  // Input setting of parameter 1 (parameter 0 stands for "Bypass").
  IMIDICCSetting& Setting(int type, int number, int channel = 0)
  {
    IMIDICCSetting& setting = *controller.GetInputCCSettings().GetAt(1);
    // Type before number, since the number is clamped to the type's range and an NRPN number such
    // as 300 would not survive under a controller type. The default channel, 0, matches messages
    // on any channel.
    setting.SetType(static_cast<IMIDICCSetting::EEventTrigger>(type));
    setting.SetNumber(number);
    setting.SetChannel(channel);
    setting.SetMin(0.0);
    setting.SetMax(1.0);
    setting.SetMIDIEnabled(true);
    return setting;
  }
  bool Handle(const CMIDIEvent& event) { return handler.HandleMIDIInputEvent(event, last); }
  // Gives the messages as rows of three numbers and clears the buffer, so a call sees just what
  // was sent since the one before. A message of two bytes, such as a program change, gets -1 in
  // the third place.
  std::vector<std::vector<int>> Sent()
  {
    std::vector<std::vector<int>> bytes;
    const auto& events = output.GetEvents();
    for (int i = 0; i < events.GetCount(); ++i)
      bytes.push_back({events.GetAt(i)->GetData()[0], events.GetAt(i)->GetData()[1],
                       events.GetAt(i)->GetSize() > 2 ? events.GetAt(i)->GetData()[2] : -1});
    output.Clear();
    return bytes;
  }

  // The handler is built from the controller, so the controller has to be declared before it:
  // members are constructed in the order of their declaration.
  CMIDIController controller;
  CMIDIInputHandler handler;
  CParams params;
  CMIDIEvent last;
  MIDI::CBufferMIDITarget output;
};

TEST_F(MIDIHandlerFixture, ProgramChangesFollowTheChannelAndTheBankSelect)
{
  int bank = 0;
  int program = 0;
  int channel = 0;
  EXPECT_FALSE(Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 9, 3)));
  EXPECT_FALSE(handler.TakeProgramChange(bank, program, channel)) << "channel -1 takes no program change";

  // Channel 0 takes program changes from any channel, where 5 further down takes channel 5 alone.
  // The bank arrives in two halves on controllers 0 and 32, so 1 and 5 make 1 * 128 + 5 = 133.
  handler.SetProgramChangeChannel(0);
  EXPECT_TRUE(Handle(CC(9, 0, 1)));
  EXPECT_TRUE(Handle(CC(9, 32, 5)));
  // The answer is false although the change is accepted: it is kept for TakeProgramChange, which
  // hands it out once.
  EXPECT_FALSE(Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 9, 3)));
  ASSERT_TRUE(handler.TakeProgramChange(bank, program, channel));
  EXPECT_EQ((std::vector<int>{bank, program, channel}), (std::vector<int>{133, 3, 9}));
  EXPECT_FALSE(handler.TakeProgramChange(bank, program, channel)) << "taken once";

  Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 2, 4));
  ASSERT_TRUE(handler.TakeProgramChange(bank, program, channel));
  EXPECT_EQ(bank, 133) << "the bank stays until a new bank select";

  Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 2, 5));
  Handle(CC(2, 0, 7));
  EXPECT_FALSE(handler.TakeProgramChange(bank, program, channel)) << "a bank select cancels the pending change";

  handler.SetProgramChangeChannel(5);
  Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 4, 1));
  EXPECT_FALSE(handler.TakeProgramChange(bank, program, channel));
  Handle(CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 5, 1));
  EXPECT_TRUE(handler.TakeProgramChange(bank, program, channel));
}

TEST_F(MIDIHandlerFixture, ARunOfControllerMessagesIsOneGesture)
{
  Setting(IMIDICCSetting::kCC, 7);
  Testing::CEventCounter begins(params[1].GetBeginCaptureEvent());
  Testing::CEventCounter ends(params[1].GetEndCaptureEvent());
  for (int value : {10, 20, 127})
  {
    EXPECT_TRUE(Handle(CC(3, 7, value)));
    // Each message starts the hold of 100 samples afresh, and a block of 64 leaves 36 of it, so
    // the gesture lasts from one message to the next. After the last message a second block of 64
    // uses up the rest and ends the capture.
    handler.CountDownCaptures(64);
  }
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 1.0);
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 0);
  handler.CountDownCaptures(64);
  EXPECT_EQ(ends.Count(), 1) << "100 samples of hold end within the second block";
  EXPECT_EQ(MIDI::GetControllerValue(last), 127);
  EXPECT_DOUBLE_EQ(params[0].GetValue(), 0.5) << "other parameters are untouched";
}

TEST_F(MIDIHandlerFixture, FourteenBitControllersSetTheHighAndLowBytes)
{
  Setting(IMIDICCSetting::kCC14Bit, 7);
  // The setting's number stands for the high byte, and the low byte arrives at number + 32, here
  // 39. Either half replaces its own seven bits of the current value and keeps the others: 0.5 is
  // 8192 = 64 * 128 + 0, so a high byte of 127 gives 127 * 128 + 0 = 16256.
  Handle(CC(1, 7, 127));
  const double high = params[1].GetValue();
  EXPECT_NEAR(high, (127 * 128 + 0) / 16383.0, 1e-9) << "the low byte of 0.5 (8192) is 0";
  Handle(CC(1, 39, 127));
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 1.0);
  Handle(CC(1, 8, 0));
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 1.0) << "controller 8 is another setting's";
}

TEST_F(MIDIHandlerFixture, NRPNMovesOnlyTheSelectedNumberAndItsStepsCarry)
{
  Setting(IMIDICCSetting::kNRPN, 300);
  Handle(CC(1, 6, 64));
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 0.5) << "no NRPN number selected yet";
  // Controllers 99 and 98 select the number in two halves, 2 * 128 + 44 = 300. From then on 6 and
  // 38 set the high and low byte of the value, and 96 and 97 step it up and down.
  Handle(CC(1, 99, 2));
  Handle(CC(1, 98, 44));
  EXPECT_EQ(handler.GetNRPNNumber(), 300);
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 0.5) << "selecting the number moves nothing";
  Handle(CC(1, 6, 10));
  Handle(CC(1, 38, 127));
  EXPECT_NEAR(params[1].GetValue(), (10 * 128 + 127) / 16383.0, 1e-12);
  Handle(CC(1, 96, 1));
  EXPECT_NEAR(params[1].GetValue(), (11 * 128 + 0) / 16383.0, 1e-12) << "127 + 1 carries into the high byte";
  Handle(CC(1, 97, 1));
  EXPECT_NEAR(params[1].GetValue(), (10 * 128 + 127) / 16383.0, 1e-12);
  // A registered parameter number (here the pitch bend range) takes the
  // data entry that follows, whichever of its two numbers comes.
  for (const int rpnController : {101, 100})
  {
    SCOPED_TRACE(rpnController);
    // The number is selected anew in both rounds, so that each of the two controllers is shown to
    // drop it by itself. With no number selected, neither the data entry nor the step may move the
    // value left from before.
    Handle(CC(1, 99, 2));
    Handle(CC(1, 98, 44));
    Handle(CC(1, rpnController, 0));
    EXPECT_EQ(handler.GetNRPNNumber(), -1);
    Handle(CC(1, 6, 2));
    Handle(CC(1, 96, 1));
    EXPECT_NEAR(params[1].GetValue(), (10 * 128 + 127) / 16383.0, 1e-12);
  }
}

TEST(ApplyNRPNDataEntry, StepsCarryAtOneHundredTwentyEightAndStopAtTheEnds)
{
  struct SCase
  {
    int current, controller, value, expected;
  };
  // Values are 14-bit, with 128 steps to the high byte. Controllers 6 and 38 replace one half; 96
  // and 97 add or subtract the message's value: 200 + 127 = 327, 3 - 10 stops at 0, and 16356 +
  // 100 stops at 16383. Controller 5 is no data entry and leaves 1000 alone.
  const SCase cases[] = {
      {0, 6, 64, 64 * 128},  {5 * 128 + 3, 38, 9, 5 * 128 + 9}, {127, 96, 1, 128}, {200, 96, 127, 327},
      {16383, 96, 1, 16383}, {127 * 128 + 100, 96, 100, 16383}, {128, 97, 1, 127}, {3, 97, 10, 0},
      {1000, 5, 77, 1000},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(ApplyNRPNDataEntry(c.current, c.controller, c.value), c.expected)
        << c.current << " cc" << c.controller << "=" << c.value;
}

TEST_F(MIDIHandlerFixture, NoteAndPressureTypesMapTheirMessages)
{
  struct SCase
  {
    int settingType, number;
    CMIDIEvent event;
    double expected;
  };
  // An expected 0.5 is the starting value and means that the message did not match: a note off
  // does not move a velocity setting, and pressure on note 60 misses a setting for 61. A note on
  // with velocity 0 counts as a release. Pitch bend carries its low byte first, so 0 and 64 make
  // 64 * 128 = 8192.
  const SCase cases[] = {
      {IMIDICCSetting::kNoteOnOff, 60, CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, 60, 100), 1.0},
      {IMIDICCSetting::kNoteOnOff, 60, CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, 60, 0), 0.0},
      {IMIDICCSetting::kVelocity, 60, CMIDIEvent::ChannelMessage(MIDI::kNoteOff, 1, 60, 127), 0.5},
      {IMIDICCSetting::kVelocity, 60, CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, 60, 127), 1.0},
      {IMIDICCSetting::kNote, 60, CMIDIEvent::ChannelMessage(MIDI::kNoteOff, 1, 60, 90), 0.0},
      {IMIDICCSetting::kPitchBend, 0, CMIDIEvent::ChannelMessage(MIDI::kPitchBend, 11, 0, 64), 8192 / 16383.0},
      {IMIDICCSetting::kChannelTouch, 0, CMIDIEvent::ChannelMessage(MIDI::kChannelPressure, 2, 127), 1.0},
      {IMIDICCSetting::kPolyTouch, 61, CMIDIEvent::ChannelMessage(MIDI::kPolyPressure, 2, 60, 127), 0.5},
  };
  for (const SCase& c : cases)
  {
    // The row before has left its own value behind; without this, 0.5 could not stand for
    // "untouched".
    params[1].SetValue(0.5);
    Setting(c.settingType, c.number);
    if (c.event.GetData()[0] >> 4 == 0xD)
      const_cast<CMIDIEvent&>(c.event).SetSize(2);
    Handle(c.event);
    EXPECT_NEAR(params[1].GetValue(), c.expected, 1e-12) << "type " << c.settingType;
  }
}

TEST_F(MIDIHandlerFixture, ABlockMatchesOnlyWhatWasEnabledWhenItBegan)
{
  // The other tests that call Setting never begin a block, and there a new setting works at once.
  // After BeginBlock the enabled settings stay fixed until the next BeginBlock, so the first
  // message finds no match.
  handler.BeginBlock();
  Setting(IMIDICCSetting::kCC, 7);
  Handle(CC(1, 7, 127));
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 0.5) << "enabled after the block began";
  handler.BeginBlock();
  Handle(CC(1, 7, 127));
  EXPECT_DOUBLE_EQ(params[1].GetValue(), 1.0);
}

TEST_F(MIDIHandlerFixture, TriggersAddToThePresetAndBankSteps)
{
  controller.GetNextPresetTrigger().SetMIDIEnabled(true);
  controller.GetNextPresetTrigger().SetNumber(20);
  controller.GetPrevBankTrigger().SetMIDIEnabled(true);
  controller.GetPrevBankTrigger().SetNumber(20);
  handler.BeginBlock();
  // Both triggers listen for controller 20, so one message moves both counts: press and release
  // each add 1 to the preset step and take 1 from the bank step. Taking a step sets its count back
  // to 0.
  Handle(CC(4, 20, 127));
  Handle(CC(4, 20, 0));
  EXPECT_EQ(handler.TakePresetStep(), 2) << "press and release both fire";
  EXPECT_EQ(handler.TakeBankStep(), -2);
  EXPECT_EQ(handler.TakePresetStep(), 0);
}

TEST_F(MIDIHandlerFixture, EchoSkipsTheChannelTheValueCameFrom)
{
  Setting(IMIDICCSetting::kCC14Bit, 7);
  controller.SetMIDIOutForInputParamsEnabled(true);
  // The setting's channel is 0, so the value goes to all 16 channels, two messages each. 0.5 is
  // sent as 8192: high byte 64 on controller 7, low byte 0 on controller 39.
  handler.SendInputParamsMIDI(output);
  const auto first = Sent();
  ASSERT_EQ(first.size(), 32u) << "MSB and LSB on every channel";
  EXPECT_EQ(first[0], (std::vector<int>{0xB0, 7, 64}));
  EXPECT_EQ(first[1], (std::vector<int>{0xB0, 39, 0}));
  handler.SendInputParamsMIDI(output);
  EXPECT_TRUE(Sent().empty()) << "unchanged values are not sent again";

  // The new value has to go out, but not to the channel it came from: 15 channels with two
  // messages each make 30.
  Handle(CC(3, 7, 100));
  handler.SendInputParamsMIDI(output);
  const auto echoed = Sent();
  EXPECT_EQ(echoed.size(), 30u);
  for (const auto& bytes : echoed)
    EXPECT_NE(bytes[0], 0xB2) << "nothing back on channel 3";
}

TEST_F(MIDIHandlerFixture, OutputParametersSendFourNRPNControllersOnChange)
{
  IMIDICCSetting& setting = *controller.GetOutputCCSettings().GetAt(0);
  setting.SetType(IMIDICCSetting::kNRPN);
  setting.SetNumber(300);
  setting.SetChannel(2);
  setting.SetMin(0.0);
  setting.SetMax(1.0);
  setting.SetMIDIEnabled(true);
  DataModel::Objects::CParamInfo info(DataModel::Objects::kReal, "Out", "", "", nullptr, 0.0, 1.0, 0.0);
  // A list with a single entry, to match the one output parameter the handler was made for. It
  // hands out a pointer to info, which has to live through both sends.
  struct SInfos : Containers::IConstVector<DataModel::Objects::IConstParamInfo>
  {
    const DataModel::Objects::IConstParamInfo* item;
    int GetCount() const override { return 1; }
    const DataModel::Objects::IConstParamInfo* GetAt(int) const override { return item; }
  } infos;
  infos.item = &info;
  double value = 1.0;
  DSP::CParamsValues values(1, &value);
  // The number goes out before the value, since a receiver must know which parameter the data
  // belongs to: 300 as 2 and 44, then 1.0 = 16383 as 127 and 127. Channel 2 gives the status 0xB1.
  handler.SendOutputParamsMIDI(output, infos, values);
  EXPECT_EQ(Sent(), (std::vector<std::vector<int>>{{0xB1, 99, 2}, {0xB1, 98, 44}, {0xB1, 6, 127}, {0xB1, 38, 127}}));
  handler.SendOutputParamsMIDI(output, infos, values);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(MIDIHandlerFixture, ProgramChangeOutputOnEveryChannelWhoseLastValueDiffers)
{
  controller.SetMIDIOutForProgramChangeEnabled(true);
  controller.SetMIDIOutForBankSelectEnabled(true);
  handler.SetProgramChangeChannel(0);
  ASSERT_TRUE(handler.IsProgramChangeOutEnabled());
  // Channel 2 is noted as already having program 4 of bank 130, so it drops out of all three kinds
  // of message. Bank 130 = 1 * 128 + 2 is sent as 1 on controller 0 and 2 on controller 32.
  handler.RecordSentProgram(2, 4, 130);
  handler.SetCurrentPreset(130, 4);
  auto sendAll = [&] {
    CMIDIEvent event;
    // The kinds run in the order bank high, bank low, program, because a receiver applies the bank
    // when the program change arrives. Building a message also notes it as sent, which is why the
    // second sendAll finds nothing to do.
    for (int kind = 0; kind < 3; ++kind)
      for (int i = 0; handler.BuildProgramChangeOutMessage(kind, event, i); ++i)
        output.AddEvent(event);
  };
  sendAll();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 15u * 3u) << "channel 2 has bank and program already";
  EXPECT_EQ(sent[0], (std::vector<int>{0xB0, 0, 1}));
  EXPECT_EQ(sent[15], (std::vector<int>{0xB0, 32, 2}));
  EXPECT_EQ(sent[30], (std::vector<int>{0xC0, 4, -1}));
  EXPECT_EQ(sent[31][0], 0xC2) << "channel 2 is skipped";
  sendAll();
  EXPECT_TRUE(Sent().empty());

  handler.SetCurrentPreset(130, 200);
  sendAll();
  EXPECT_TRUE(Sent().empty()) << "a program above 127 is never sent";
}

TEST_F(MIDIHandlerFixture, QueuedEventsArriveOnceInTheBlockOfTheirTime)
{
  MIDI::CBufferMIDITarget queue(16);
  // Times are samples counted from the start of the next block, and the events need not be queued
  // in order. The first merge of 64 samples takes the event at 10; the one at 100 then stands at
  // 100 - 64 = 36 and arrives with the second merge. The third has nothing left and answers false.
  queue.AddEvent(CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, 60, 100, 100.0));
  queue.AddEvent(CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, 61, 100, 10.0));
  Core::Array<CMIDIEvent> block;
  block.SetCapacity(16);
  EXPECT_TRUE(handler.MergeQueuedMIDIInput(queue, nullptr, block, 64));
  ASSERT_EQ(block.GetSize(), 1);
  EXPECT_EQ(MIDI::GetNoteNumber(block[0]), 61);
  block.SetSize(0);
  EXPECT_TRUE(handler.MergeQueuedMIDIInput(queue, nullptr, block, 64));
  ASSERT_EQ(block.GetSize(), 1);
  EXPECT_DOUBLE_EQ(block[0].GetTime(), 36.0);
  block.SetSize(0);
  EXPECT_FALSE(handler.MergeQueuedMIDIInput(queue, nullptr, block, 64));
}

// The block's events never grow past their room: queued events that would
// not fit wait, all of them, for a later block.
TEST_F(MIDIHandlerFixture, QueuedEventsThatWouldNotFitWaitForALaterBlock)
{
  MIDI::CBufferMIDITarget queue(16);
  for (int note = 60; note < 63; ++note)
    queue.AddEvent(CMIDIEvent::ChannelMessage(MIDI::kNoteOn, 1, note, 100, 1.0));
  Core::Array<CMIDIEvent> block;
  block.SetCapacity(4);
  // The room is the capacity less what is reserved: 4 - 2 = 2 is too little for three events, so
  // not even the first two go in. With 1 reserved the three fit exactly. A capacity still at 4
  // shows that the array was not made larger.
  EXPECT_FALSE(handler.MergeQueuedMIDIInput(queue, nullptr, block, 64, /*reserved=*/2));
  EXPECT_EQ(block.GetSize(), 0);
  EXPECT_EQ(block.GetCapacity(), 4);
  EXPECT_TRUE(handler.MergeQueuedMIDIInput(queue, nullptr, block, 64, /*reserved=*/1));
  EXPECT_EQ(block.GetSize(), 3);
}

TEST_F(MIDIHandlerFixture, HandlingAndSendingAllocateNothing)
{
  Setting(IMIDICCSetting::kCC14Bit, 7);
  controller.SetMIDIOutForInputParamsEnabled(true);
  handler.SetProgramChangeChannel(0);
  // These cover both halves of the 14-bit controller, a bank select, a program change, and a pitch
  // bend that no setting asks for.
  const CMIDIEvent events[] = {CC(1, 7, 5), CC(1, 39, 6), CC(1, 0, 1),
                               CMIDIEvent::ChannelMessage(MIDI::kProgramChange, 1, 2),
                               CMIDIEvent::ChannelMessage(MIDI::kPitchBend, 1, 0, 64)};
  // Counting begins after the settings and events are made, so their allocations do not enter the
  // result.
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 4; ++block)
  {
    for (const CMIDIEvent& event : events)
      Handle(event);
    handler.CountDownCaptures(64);
    handler.SendInputParamsMIDI(output);
    // Emptied in each block, so the messages stay within the room the fixture reserved.
    output.Clear();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}
} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {
TEST(BuildMIDIMessagePart, EachTypeSendsItsParts)
{
  struct SCase
  {
    int type, number, value;
    std::vector<std::vector<int>> parts;
  };
  // Wide values are split into 7-bit halves: 8193 = 64 * 128 + 1 goes out as 64 and 1. Pitch bend
  // holds both halves in one message, low byte first, so 8321 = 65 * 128 + 1 gives 1 and 65. The
  // on/off type switches at 64: 63 sends a note off and 64 a note on.
  const SCase cases[] = {
      {IMIDICCSetting::kCC, 7, 100, {{0xB0, 7, 100}}},
      {IMIDICCSetting::kCC14Bit, 7, 8193, {{0xB0, 7, 64}, {0xB0, 39, 1}}},
      {IMIDICCSetting::kNRPN, 300, 129, {{0xB0, 99, 2}, {0xB0, 98, 44}, {0xB0, 6, 1}, {0xB0, 38, 1}}},
      {IMIDICCSetting::kVelocity, 60, 90, {{0x90, 60, 90}}},
      {IMIDICCSetting::kNoteOnOff, 60, 63, {{0x80, 60, 127}}},
      {IMIDICCSetting::kNoteOnOff, 60, 64, {{0x90, 60, 127}}},
      {IMIDICCSetting::kNote, 60, 0, {{0x80, 60, 0}}},
      {IMIDICCSetting::kPolyTouch, 60, 5, {{0xA0, 60, 5}}},
      {IMIDICCSetting::kPitchBend, 0, 8192 + 129, {{0xE0, 1, 65}}},
      {IMIDICCSetting::kChannelTouch, 0, 77, {{0xD0, 77}}},
  };
  for (const SCase& c : cases)
  {
    CMIDICCSetting setting;
    setting.SetType(static_cast<IMIDICCSetting::EEventTrigger>(c.type));
    setting.SetNumber(c.number);
    MIDI::CMIDIEvent event;
    std::vector<std::vector<int>> parts;
    // Parts are asked for until the answer is false, so comparing the whole list finds a part too
    // many as well as one that is missing.
    for (int part = 0; BuildMIDIMessagePart(setting, c.value, event, part); ++part)
    {
      std::vector<int> bytes;
      for (int i = 0; i < event.GetSize(); ++i)
        bytes.push_back(event.GetData()[i]);
      parts.push_back(bytes);
    }
    EXPECT_EQ(parts, c.parts) << "type " << c.type;
  }
}
} // namespace
} // namespace Korva::Audio::Plugin
