// The AU unit as a fake host drives it through the AU base's dispatch:
// formats and initialisation, render with the host's buffers, MIDI in and
// out, parameters, gestures, bypass, state and presets, extension requests.
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Platform/AudioUnit/AUEvents.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace KorvaExt::AUPlugin;
using namespace AU;

namespace {
namespace Definition = PluginsFilters::TrellionDefinition;
using PluginsFilters::EDeliverable;

// Builds a real product unit without the platform's component loading: the record carries the
// core, its infos and its options, the description the type under test. The default host path does
// not name Live, so a test of the channel-layout properties must pass its own path.
std::unique_ptr<CAUPlug> MakeUnit(uint32_t type, EDeliverable deliverable,
                                  const std::string& host = "/usr/bin/ardour")
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = Definition::CreateCore(deliverable);
  record.productInfo = &Definition::GetProductInfo(deliverable);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(deliverable);
  AudioComponentDescription description;
  description.componentType = type;
  description.componentSubType = FourCC("1kh1");
  description.componentManufacturer = FourCC("vtrl");
  return std::make_unique<CAUPlug>(description, record, false, host);
}

// An effect unit over a test core, with the product's package.
std::unique_ptr<CAUPlug> MakeTestCoreUnit(Korva::Audio::DSP::IFilter* core)
{
  // The record gets no product info and no options here; those fields keep the record's defaults.
  // Tests hold on to the raw core pointer to steer the core while the unit runs, and do not delete
  // it themselves.
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = core;
  record.packageInfo = &Definition::GetPackageInfo();
  AudioComponentDescription description;
  description.componentType = kAudioUnitType_Effect;
  description.componentSubType = FourCC("test");
  description.componentManufacturer = FourCC("vtrl");
  return std::make_unique<CAUPlug>(description, record, false);
}

// Sets rate and channel count of one element and leaves the other format fields at their defaults.
// A failed ASSERT in a helper returns from the helper alone: the test is marked as failed but goes
// on to its next line.
void SetChannels(CAUBase& unit, AudioUnitScope scope, AudioUnitElement element, uint32_t channels)
{
  AudioStreamBasicDescription format;
  format.mSampleRate = 48000.0;
  format.mChannelsPerFrame = channels;
  ASSERT_EQ(unit.DispatchSetProperty(kAudioUnitProperty_StreamFormat, scope, element, &format, sizeof(format)), noErr);
}

// The host's input: a constant per channel, through the render callback.
struct SInputSource
{
  float level = 0.5f;
  int calls = 0;
  static OSStatus Render(void* ref, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t frames,
                         AudioBufferList* data)
  {
    auto& source = *static_cast<SInputSource*>(ref);
    // Counting the calls lets a test tell a block that pulled new input from one answered out of
    // an earlier render.
    ++source.calls;
    // The unit supplies the buffers, and this writes frames floats into each one, so the data
    // pointers must be set and have that much room.
    for (uint32_t b = 0; b < data->mNumberBuffers; ++b)
      for (uint32_t f = 0; f < frames; ++f)
        static_cast<float*>(data->mBuffers[b].mData)[f] = source.level;
    return noErr;
  }
};

// Host buffers of one output bus: channels non-interleaved buffers.
struct SHostBuffers
{
  // The filling value 9 differs from silence (0) and from the source's level (0.5), so a test can
  // tell a buffer nobody wrote from one that was zeroed or rendered.
  SHostBuffers(uint32_t channels, uint32_t frames) : storage(channels, std::vector<float>(frames, 9.0f))
  {
    list.mNumberBuffers = channels;
    // One channel per buffer, four bytes per float sample: 64 frames give 256 bytes. The pointers
    // lead into storage, so its vectors must not be resized, and a copy of this struct would still
    // point at the buffers of the one it was copied from.
    for (uint32_t c = 0; c < channels; ++c)
      list.mBuffers[c] = {1, frames * 4, storage[c].data()};
  }
  std::vector<std::vector<float>> storage;
  AudioBufferList list;
};

class CAUPlugHost : public ::testing::Test
{
protected:
  // Leaves a stereo effect connected to the source but not initialised, so that a test can still
  // change formats and properties, or check what happens before DispatchInitialize.
  void MakeEffect()
  {
    unit = MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect);
    SetChannels(*unit, kAudioUnitScope_Input, 0, 2);
    SetChannels(*unit, kAudioUnitScope_Output, 0, 2);
    // The callback carries the address of the fixture's own source, which is why source.calls can
    // be read after a render.
    AURenderCallbackStruct callback{&SInputSource::Render, &source};
    ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                        sizeof(callback)),
              noErr);
  }

  // Renders one bus for one cycle. The sample time tells cycles apart: a repeated time counts as
  // the same cycle, so a test that wants a new block must move it on by the frame count. The
  // default of 64 frames matches the buffers the tests make.
  OSStatus Render(double sampleTime, uint32_t bus, AudioBufferList& list, AudioUnitRenderActionFlags& flags,
                  uint32_t frames = 64)
  {
    AudioTimeStamp time;
    time.mSampleTime = sampleTime;
    // Marks the sample time as the valid field of the stamp; the others are left as constructed.
    time.mFlags = kAudioTimeStampSampleTimeValid;
    return unit->DispatchRender(&flags, &time, bus, frames, &list);
  }

  std::unique_ptr<CAUPlug> unit;
  SInputSource source;
};

// Time zero is the edge case here: a unit that remembered its last rendered time as 0 from the
// start would take the first block for one already done.
TEST_F(CAUPlugHost, EffectProcessesFromTheFirstBlockAtTimeZeroAndOncePerCycle)
{
  MakeEffect();
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  EXPECT_EQ(unit->GetPreparationCount(), 1);
  SHostBuffers out(2, 64);
  // The flag starts set, so finding it clear afterwards shows that the render itself cleared it.
  AudioUnitRenderActionFlags flags = kAudioUnitRenderAction_OutputIsSilence;
  ASSERT_EQ(Render(0.0, 0, out.list, flags), noErr);
  EXPECT_EQ(unit->GetProcessedBlocks(), 1);
  EXPECT_EQ(source.calls, 1);
  EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
  // The same time again (another bus of the same cycle) does not process.
  ASSERT_EQ(Render(0.0, 0, out.list, flags), noErr);
  EXPECT_EQ(unit->GetProcessedBlocks(), 1);
  // The input is not pulled a second time either; a second pull within one cycle would make the
  // host's source run ahead.
  EXPECT_EQ(source.calls, 1);
  // The empty grid passes the host's input once the processor runs.
  ASSERT_EQ(Render(64.0, 0, out.list, flags), noErr);
  EXPECT_EQ(unit->GetProcessedBlocks(), 2);
  // The last frame of one channel and the first of the other are sampled, so a block filled only
  // in part or on one channel would show.
  EXPECT_FLOAT_EQ(out.storage[0][63], 0.5f);
  EXPECT_FLOAT_EQ(out.storage[1][0], 0.5f);
}

TEST_F(CAUPlugHost, SurplusHostChannelsReturnZeros)
{
  MakeEffect();
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  // Three buffers on a stereo bus: the third comes back silent.
  SHostBuffers out(3, 64);
  // Two blocks are rendered because the passed-through input is expected from the second one on,
  // as in the test above.
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(Render(0.0, 0, out.list, flags), noErr);
  ASSERT_EQ(Render(64.0, 0, out.list, flags), noErr);
  EXPECT_FLOAT_EQ(out.storage[0][10], 0.5f);
  // The buffer held 9 before, so a zero means that the unit cleared it and did not merely leave it
  // alone.
  EXPECT_FLOAT_EQ(out.storage[2][10], 0.0f);
}

// Refusal comes at two points: a channel count that no layout has is turned down when the format
// is set, while a pair of counts that are fine one by one can be judged only at initialisation,
// when both sides are known.
TEST_F(CAUPlugHost, InitializeRefusesFormatsNoLayoutOffers)
{
  unit = MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect);
  AudioStreamBasicDescription format;
  format.mChannelsPerFrame = 13;
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                                      sizeof(format)),
            kAudioUnitErr_FormatNotSupported);
  // Listed counts, but no entry pairs 1 in with 8 out.
  SetChannels(*unit, kAudioUnitScope_Input, 0, 1);
  SetChannels(*unit, kAudioUnitScope_Output, 0, 8);
  EXPECT_EQ(unit->DispatchInitialize(), kAudioUnitErr_FormatNotSupported);
  // The layout is checked before the processor is prepared, so a refused initialisation costs no
  // preparation.
  EXPECT_EQ(unit->GetPreparationCount(), 0);
  // One in and two out is an offered pair. The same unit then initialises, so the earlier refusal
  // left nothing behind that blocks a second try.
  SetChannels(*unit, kAudioUnitScope_Output, 0, 2);
  EXPECT_EQ(unit->DispatchInitialize(), noErr);
}

TEST_F(CAUPlugHost, InstrumentRendersItsBusesAsTheLayoutTheElementsChose)
{
  unit = MakeUnit(kAudioUnitType_MusicDevice, EDeliverable::kAUInstrument);
  uint32_t count = 0;
  uint32_t size = sizeof(count);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, &count, &size), noErr);
  // Eight output elements: element 0, followed by the auxiliaries 1 to 7, which carry their own
  // element number in their names.
  EXPECT_EQ(count, 8u);
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  std::string name;
  // The size goes in as the room available and is passed by pointer, so it is set anew before a
  // get of another type.
  size = sizeof(name);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 3, &name, &size), noErr);
  EXPECT_EQ(name, "TR Aux 3");
  SHostBuffers out(2, 64);
  AudioUnitRenderActionFlags flags = 0;
  // Bus 5 is the first one asked for in this cycle. Rendering must not depend on bus 0 coming
  // first, since a host may pull the buses in its own order.
  ASSERT_EQ(Render(0.0, 5, out.list, flags), noErr);
  EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);

  // Mono auxiliary elements choose layout 17 (seven mono auxiliaries), whose
  // last bus is rendered with its one channel and the rest of a wider host
  // buffer list zeroed.
  auto mono = MakeUnit(kAudioUnitType_MusicDevice, EDeliverable::kAUInstrument);
  // Elements 1 to 7 become mono while element 0 keeps its default format. The layout follows from
  // the element formats together, so they are set before initialisation.
  for (uint32_t b = 1; b < 8; ++b)
    SetChannels(*mono, kAudioUnitScope_Output, b, 1);
  // Replaces, and thereby destroys, the stereo instrument; the fixture's Render then drives the
  // mono one.
  unit = std::move(mono);
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  size = sizeof(name);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 7, &name, &size), noErr);
  EXPECT_EQ(name, "TR Aux 7");
  SHostBuffers wide(2, 64);
  flags = kAudioUnitRenderAction_OutputIsSilence;
  ASSERT_EQ(Render(0.0, 7, wide.list, flags), noErr);
  EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
  // Bus 7 has one channel but the host passed two buffers; the second goes from 9 to 0.
  EXPECT_FLOAT_EQ(wide.storage[1][5], 0.0f);
}

// The unit still has to run its block, since MIDI is produced there, but it has no audio to
// deliver.
TEST_F(CAUPlugHost, MIDIProcessorTouchesNoHostBuffer)
{
  unit = MakeUnit(kAudioUnitType_MIDIProcessor, EDeliverable::kAUMIDIEffect);
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  SHostBuffers out(2, 64);
  AudioUnitRenderActionFlags flags = kAudioUnitRenderAction_OutputIsSilence;
  ASSERT_EQ(Render(0.0, 0, out.list, flags), noErr);
  EXPECT_EQ(unit->GetProcessedBlocks(), 1);
  // Still the filling value: the buffer was neither rendered into nor zeroed.
  EXPECT_FLOAT_EQ(out.storage[0][0], 9.0f);
  EXPECT_EQ(flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
}

// ---- MIDI ----

struct SMIDISink
{
  std::vector<std::vector<uint8_t>> packets;
  std::vector<double> times;
  static OSStatus Receive(void* user, const AudioTimeStamp* time, uint32_t, const MIDIPacketList* list)
  {
    auto& sink = *static_cast<SMIDISink*>(user);
    // Takes the first packet of a list and copies its bytes, so packets and times stay in step,
    // one entry in both for each call.
    const MIDIPacket& packet = list->packet[0];
    sink.packets.emplace_back(packet.data, packet.data + packet.length);
    sink.times.push_back(time->mSampleTime);
    return noErr;
  }
};

// The callback struct is read as a whole, so a size that does not match it has to be refused
// before anything is stored.
TEST_F(CAUPlugHost, MIDIOutputCallbackIsStoredOnlyWithItsSize)
{
  MakeEffect();
  SMIDISink sink;
  AUMIDIOutputCallbackStruct callback{&SMIDISink::Receive, &sink};
  // Eight bytes would cover just the function pointer on a 64-bit system, not the user pointer
  // that follows it.
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback, 8),
            kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback,
                                      sizeof(callback)),
            noErr);
  std::vector<std::string> names;
  uint32_t size = sizeof(names);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global, 0, &names,
                                      &size),
            noErr);
  // The host is offered a single MIDI output by name.
  EXPECT_EQ(names, std::vector<std::string>{"MIDI Out"});
}

// The core's MIDI out the host does not get (past the block's reserve, or
// from a refusal of its callback on) is only counted on the render thread;
// the timer tells the log, once per growth.
TEST_F(CAUPlugHost, MIDIOutTheHostDoesNotGetIsToldToTheLogOnceItGrows)
{
  // Takes events until room is reached, then refuses further ones without counting them, so taken
  // is the exact number delivered.
  struct SRefusingSink
  {
    int taken = 0;
    int room = 0;
    static OSStatus Receive(void* user, const AudioTimeStamp*, uint32_t, const MIDIPacketList*)
    {
      auto& sink = *static_cast<SRefusingSink*>(user);
      if (sink.taken == sink.room)
        return -1;
      ++sink.taken;
      return noErr;
    }
  };
  Korva::CoreUtilities::CMemMessageLog log;
  // The log is attached to this thread, and OnTimer is called on this thread below, so its lines
  // arrive here.
  Korva::System::SetThreadMessageLog(&log);
  // Messages already in the log are skipped by starting the later search at this count.
  const int from = log.GetMessageCount();
  auto* core = new KorvaExt::VSTPlugin::Testing::CVSTTestCore();
  unit = MakeTestCoreUnit(core);
  SetChannels(*unit, kAudioUnitScope_Input, 0, 2);
  SetChannels(*unit, kAudioUnitScope_Output, 0, 2);
  AURenderCallbackStruct input{&SInputSource::Render, &source};
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &input,
                                      sizeof(input)),
            noErr);
  SRefusingSink sink;
  // The sink has ten places more than the block's reserve, so in the first block the limit reached
  // is the unit's and not the sink's.
  sink.room = CAUPlug::kReservedEvents + 10;
  AUMIDIOutputCallbackStruct callback{&SRefusingSink::Receive, &sink};
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback,
                                      sizeof(callback)),
            noErr);
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  SHostBuffers out(2, 64);
  AudioUnitRenderActionFlags flags = 0;
  // Two notes more than the reserve holds: the sink gets exactly the reserve and two are counted
  // as dropped.
  core->extraOutputNotes = CAUPlug::kReservedEvents + 2;
  ASSERT_EQ(Render(0.0, 0, out.list, flags), noErr);
  EXPECT_EQ(sink.taken, CAUPlug::kReservedEvents);
  // The first tick writes the line for the two dropped events. The second finds the count
  // unchanged and must stay silent, or the log would grow with every tick.
  unit->OnTimer();
  unit->OnTimer();
  sink.taken = 0;
  // Now the sink is the limit: of four notes the first is taken, the second refused, and the rest
  // of the block counts as lost with it, which gives three dropped.
  sink.room = 1;
  core->extraOutputNotes = 4;
  ASSERT_EQ(Render(64.0, 0, out.list, flags), noErr);
  EXPECT_EQ(sink.taken, 1);
  unit->OnTimer();
  const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, from, "MIDI:");
  // The second line reports three, not five: a line gives the growth since the last report and not
  // the running total.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "MIDI: 2 events dropped on the way to the host (a block held more than its room)",
                       "MIDI: 3 events dropped on the way to the host (a block held more than its room)"}));
  // The unit is a fixture member and would outlive the sink and the log, which are locals of this
  // test. It is destroyed first, while both still exist, and only then is the log detached.
  unit.reset();
  Korva::System::SetThreadMessageLog(nullptr);
}

TEST_F(CAUPlugHost, HostMIDIIsAcceptedBetweenRenders)
{
  MakeEffect();
  ASSERT_EQ(unit->DispatchInitialize(), noErr);
  // Note-on for the fourth channel, note 60 at velocity 100, placed five frames into the coming
  // block.
  EXPECT_EQ(unit->DispatchMIDIEvent(0x93, 60, 100, 5), noErr);
  // A complete system exclusive message with its start and end bytes.
  const uint8_t sysex[] = {0xF0, 0x7D, 1, 2, 3, 0xF7};
  EXPECT_EQ(unit->DispatchSysEx(sysex, sizeof(sysex)), noErr);
  // A null pointer with a length is answered with noErr, so the length alone must not lead the
  // unit to read the data.
  EXPECT_EQ(unit->DispatchSysEx(nullptr, 4), noErr);
  SHostBuffers out(2, 64);
  AudioUnitRenderActionFlags flags = 0;
  // The events waiting from the calls above are taken up by this block, which must still succeed.
  EXPECT_EQ(Render(0.0, 0, out.list, flags), noErr);
}

// ---- Parameters ----

struct SEventLog
{
  std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> events;
  // The value is left out on purpose of the comparison: the tests look at the kind and order of
  // the events and at the parameter they name.
  static void Hear(void* user, const AudioUnitEvent& event, float)
  {
    static_cast<SEventLog*>(user)->events.emplace_back(event.mEventType, event.mParameter.mParameterID);
  }
};

// Parameter numbers run through the inputs first and the outputs after them. With n inputs and m
// outputs, n is the first output and n + m the first number that is refused.
TEST_F(CAUPlugHost, ParameterInfoNamesInputsAndPrefixedOutputs)
{
  MakeEffect();
  const int inputs = unit->GetInputParameterCount();
  const int outputs = unit->GetOutputParameterCount();
  ASSERT_GT(inputs, 1);
  AudioUnitParameterInfo info;
  ASSERT_EQ(unit->GetParameterInfo(kAudioUnitScope_Global, 0, info), noErr);
  EXPECT_EQ(info.cfNameString, "Bypass");
  EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Boolean);
  EXPECT_EQ(info.maxValue, 1.0f);
  // Comparing with the whole mask requires all of its bits; a plain test against zero would pass
  // with one of them.
  EXPECT_EQ(info.flags & 0x42A00000u, 0x42A00000u);
  EXPECT_NE(info.flags & kAudioUnitParameterFlag_IsWritable, 0u);
  // A core need not have outputs, and without them the number tested here would already be out of
  // range.
  if (outputs > 0)
  {
    ASSERT_EQ(unit->GetParameterInfo(kAudioUnitScope_Global, static_cast<AudioUnitParameterID>(inputs), info), noErr);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix and not a mere occurrence.
    EXPECT_EQ(info.cfNameString.rfind("OUT:", 0), 0u);
    EXPECT_NE(info.flags & kAudioUnitParameterFlag_IsElementMeta, 0u);
  }
  EXPECT_EQ(unit->GetParameterInfo(kAudioUnitScope_Global, static_cast<AudioUnitParameterID>(inputs + outputs), info),
            kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(unit->GetParameterInfo(kAudioUnitScope_Input, 0, info), kAudioUnitErr_InvalidParameter);
  uint32_t size = 0;
  // The element argument stands for the parameter here, so a number past the end is reported as a
  // bad element and not as a bad parameter.
  EXPECT_EQ(unit->DispatchGetPropertyInfo(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global,
                                          static_cast<uint32_t>(inputs + outputs), &size, nullptr),
            kAudioUnitErr_InvalidElement);
}

// The text is made for the value in the request and not for the parameter's current one: the
// parameter is never set to 1 here, yet the text for 1 parses back to 1.
TEST_F(CAUPlugHost, ValueStringsFormatTheGivenValueAndParseBack)
{
  MakeEffect();
  AudioUnitParameterStringFromValue request;
  request.inParamID = 0;
  const float on = 1.0f;
  // The request holds a pointer to the value, so the variable must live until the get has
  // returned.
  request.inValue = &on;
  uint32_t size = sizeof(request);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &request,
                                      &size),
            noErr);
  ASSERT_TRUE(request.hasString);
  AudioUnitParameterValueFromString back;
  back.inParamID = 0;
  // Points into the string of the first request, which therefore has to stay alive and unchanged
  // during the parse.
  back.inString = request.outString.c_str();
  size = sizeof(back);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, &back,
                                      &size),
            noErr);
  EXPECT_EQ(back.outValue, 1.0f);
  // Without a text there is nothing to parse, and this is reported as a bad value, not as an
  // unknown property.
  back.inString = nullptr;
  EXPECT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0, &back,
                                      &size),
            kAudioUnitErr_InvalidPropertyValue);
}

// Bypass can be reached in two ways, by the property and by parameter 0. A change made through one
// must be seen through the other, and a change of the parameter has to notify those who listen to
// the property.
TEST_F(CAUPlugHost, BypassPropertyAndParameterZeroFollowEachOther)
{
  MakeEffect();
  int notified = 0;
  // The lambda captures nothing, so it converts to the plain function pointer the listener
  // interface takes; the counter travels as user data.
  const auto listener = [](void* user, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
    ++*static_cast<int*>(user);
  };
  ASSERT_EQ(unit->AddPropertyListener(kAudioUnitProperty_BypassEffect, listener, &notified), noErr);
  // The parameter takes a fraction but the property is a switch: 0.7 reads back as 1.
  ASSERT_EQ(unit->DispatchSetParameter(0, kAudioUnitScope_Global, 0, 0.7f, 0), noErr);
  uint32_t bypass = 0;
  uint32_t size = sizeof(bypass);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass, &size), noErr);
  EXPECT_EQ(bypass, 1u);
  EXPECT_EQ(notified, 1);
  // Either sign will do, as no block has been rendered since the change: the processor's own
  // bypass state or the parameter's value.
  EXPECT_TRUE(unit->GetProcessor().IsBypassed() || unit->GetProcessor().GetParameters().GetAt(0)->GetValue() > 0.5);

  bypass = 0;
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass,
                                      sizeof(bypass)),
            noErr);
  // Starts at 1, so a get that wrote nothing would fail the check.
  float value = 1.0f;
  ASSERT_EQ(unit->GetParameter(0, kAudioUnitScope_Global, 0, value), noErr);
  EXPECT_EQ(value, 0.0f);
}

TEST_F(CAUPlugHost, PluginGesturesReachTheEventListenersFromTheTimerOnly)
{
  MakeEffect();
  SEventLog log;
  // The listener is registered with a pointer to a local, so it has to be removed again before the
  // test ends.
  AUEventListenerAdd(&SEventLog::Hear, &log);
  auto& param = *unit->GetProcessor().GetParameters().GetAt(0);
  // Outside a gesture: stored, no event.
  param.SetValue(1.0);
  // A tick outside a gesture publishes nothing, yet the value read back below is the new one:
  // storing does not wait for the timer, only the events do.
  unit->OnTimer();
  float value = 0.0f;
  ASSERT_EQ(unit->GetParameter(0, kAudioUnitScope_Global, 0, value), noErr);
  EXPECT_EQ(value, 1.0f);
  EXPECT_TRUE(log.events.empty());
  // Two begins, one change, one end.
  param.BeginCapture();
  // A second begin before the end adds no second event, so the host sees one gesture however often
  // the plug-in announces it.
  param.BeginCapture();
  param.SetValue(0.0);
  param.EndCapture();
  EXPECT_TRUE(log.events.empty()); // nothing before the tick
  // The tick sends what was gathered, in the order a host needs for recording: begin, value, end.
  unit->OnTimer();
  AUEventListenerRemove(&SEventLog::Hear, &log);
  using E = std::pair<AudioUnitEventType, AudioUnitParameterID>;
  EXPECT_EQ(log.events, (std::vector<E>{{kAudioUnitEvent_BeginParameterChangeGesture, 0},
                                        {kAudioUnitEvent_ParameterValueChange, 0},
                                        {kAudioUnitEvent_EndParameterChangeGesture, 0}}));
}

// ---- State and presets ----

TEST_F(CAUPlugHost, StateRoundTripsThroughTheClassInfoDictionary)
{
  MakeEffect();
  // Moves the bypass away from its starting value of 0; otherwise a restore that did nothing would
  // look the same.
  unit->GetProcessor().GetParameters().GetAt(0)->SetValue(1.0);
  CAUDictionary saved;
  uint32_t size = sizeof(saved);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size), noErr);
  // A pointer into saved, which is therefore left unmodified for the rest of the test.
  const CAUDictionary::CData* state = saved.GetData(CAUPlug::kStateKey);
  ASSERT_NE(state, nullptr);
  ASSERT_FALSE(state->empty());
  EXPECT_EQ(state->back(), 0); // the NUL is counted

  auto other = MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect);
  // A fresh unit starts at 0, so the 1 found after the restore can only come from the dictionary.
  EXPECT_EQ(other->GetProcessor().GetParameters().GetAt(0)->GetValue(), 0.0);
  ASSERT_EQ(other->DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, sizeof(saved)),
            noErr);
  EXPECT_EQ(other->GetProcessor().GetParameters().GetAt(0)->GetValue(), 1.0);
  CAUDictionary again;
  size = sizeof(again);
  ASSERT_EQ(other->DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &again, &size), noErr);
  // Saving right after restoring gives the same bytes, so the document does not pick up changes on
  // its way through a unit.
  EXPECT_EQ(*again.GetData(CAUPlug::kStateKey), *state);
}

// A dictionary has two parts: the SDK's own keys and the plug-in's document under its state key.
// If the first were applied before the second was judged, a refused state would leave the unit
// half changed.
TEST_F(CAUPlugHost, ARefusedStateIsReportedAndChangesNothing)
{
  MakeEffect();
  CAUDictionary saved;
  uint32_t size = sizeof(saved);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size), noErr);
  // The parameter values of the SDK's part say "bypassed"; the document is
  // no XML: nothing is applied.
  CAUDictionary hostile = saved;
  CAUDictionary::CData values = *saved.GetData("data");
  const float on = 1.0f;
  // Writes a float 1 into the copied values, four bytes from their start, and leaves the remaining
  // bytes as saved.
  std::memcpy(values.data() + 4, &on, 4);
  hostile.SetData("data", values);
  const char junk[] = "<Preset><unclosed";
  // The array's size includes its closing NUL, as in a saved state, so the broken markup is the
  // reason for the refusal and not a missing end.
  hostile.SetData(CAUPlug::kStateKey, CAUDictionary::CData(junk, junk + sizeof(junk)));
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &hostile,
                                      sizeof(hostile)),
            kAudioUnitErr_InvalidPropertyValue);
  // Still 0 although the dictionary carried the altered value: the refusal came before the values
  // took effect.
  EXPECT_EQ(unit->GetProcessor().GetParameters().GetAt(0)->GetValue(), 0.0);
  // Another unit's dictionary is refused by the base.
  CAUDictionary foreign = saved;
  // A subtype other than the unit's own marks the dictionary as belonging to a different
  // component.
  foreign.SetNumber("subtype", 1);
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &foreign,
                                      sizeof(foreign)),
            kAudioUnitErr_InvalidPropertyValue);
  // The SDK's keys alone restore fine.
  saved.Remove(CAUPlug::kStateKey);
  // A dictionary without the plug-in's document is accepted, unlike one whose document is broken.
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, sizeof(saved)),
            noErr);
}

TEST_F(CAUPlugHost, FactoryPresetsAreNumberedInOrderAndSelectable)
{
  MakeEffect();
  std::vector<AUPreset> presets;
  uint32_t size = sizeof(presets);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets, &size),
            noErr);
  for (size_t i = 0; i < presets.size(); ++i)
    EXPECT_EQ(presets[i].presetNumber, static_cast<int32_t>(i));
  // The number just past the last preset; with an empty list this is 0, which must be refused as
  // well.
  AUPreset past{static_cast<int32_t>(presets.size()), ""};
  EXPECT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &past, sizeof(past)),
            kAudioUnitErr_InvalidProperty);
  // A product may come without factory presets, and then there is nothing to select.
  if (presets.empty())
    return;
  AUPreset first{0, ""};
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &first, sizeof(first)),
            noErr);
  // The request carried an empty name, so the number alone selects and the name is taken from the
  // unit's own list.
  EXPECT_EQ(unit->GetCurrentPreset().presetName, presets[0].presetName);
}

// ---- Properties ----

TEST_F(CAUPlugHost, ExtensionRequestsAndOfflineRender)
{
  MakeEffect();
  uint32_t value = 0;
  uint32_t size = sizeof(value);
  ASSERT_EQ(unit->DispatchGetProperty(CAUPlug::kExtensionIdentification, kAudioUnitScope_Global, 0, &value, &size),
            noErr);
  EXPECT_EQ(value, 0x07EAFFFFu);
  ASSERT_EQ(unit->DispatchGetProperty(0x07EA0000, kAudioUnitScope_Global, 0, &value, &size), noErr);
  EXPECT_EQ(value, 2u);
  // A number in the same range that the unit does not know is refused like any unknown property.
  EXPECT_EQ(unit->DispatchGetPropertyInfo(0x07EA0006, kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  // These requests carry no value: setting the property is itself the message, so null data of
  // size 0 is accepted.
  EXPECT_EQ(unit->DispatchSetProperty(0x07EA0002, kAudioUnitScope_Global, 0, nullptr, 0), noErr);
  EXPECT_EQ(unit->DispatchSetProperty(0x07EA0003, kAudioUnitScope_Global, 0, nullptr, 0), noErr);

  // Offline: the same value does not prepare; a change prepares even
  // before initialisation.
  uint32_t offline = 0;
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, &offline, 4), noErr);
  // Preparing is costly and resets the processing, so setting the mode it already has must not
  // trigger it.
  EXPECT_EQ(unit->GetPreparationCount(), 0);
  offline = 1;
  ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, &offline, 4), noErr);
  EXPECT_EQ(unit->GetPreparationCount(), 1);
  EXPECT_EQ(unit->Version(), 0x00020709u);
  double tail = 0.0;
  size = sizeof(tail);
  // The status is checked here, not the length of the tail.
  EXPECT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &tail, &size), noErr);
}
} // namespace

namespace {
// The parameter information notifications a unit sends its listeners.
void RecordParameterInfo(void* userData, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
                         AudioUnitElement element)
{
  // The element of this notification holds the parameter's number, so collecting it shows which
  // parameters the host was told about.
  if (id == kAudioUnitProperty_ParameterInfo && scope == kAudioUnitScope_Global)
    static_cast<std::vector<AudioUnitElement>*>(userData)->push_back(element);
}

// A new name is visible to a host that asks at once, while the notice to ask again waits for the
// timer.
TEST(CAUPlugRenames, ARenamedParameterGetsItsNewNameAndHostsAreToldToReadTheInformationAgain)
{
  auto* core = new KorvaExt::VSTPlugin::Testing::CVSTNamedTestCore();
  std::unique_ptr<CAUPlug> made = MakeTestCoreUnit(core);
  CAUPlug& unit = *made;
  std::vector<AudioUnitElement> notified;
  ASSERT_EQ(unit.AddPropertyListener(kAudioUnitProperty_ParameterInfo, &RecordParameterInfo, &notified), noErr);
  AudioUnitParameterInfo info;
  ASSERT_EQ(unit.GetParameterInfo(kAudioUnitScope_Global, 1, info), noErr);
  EXPECT_EQ(info.cfNameString, "Gain");
  // Lets the unit send whatever is due from its start, then empties the list, so that what follows
  // stems from the rename alone.
  unit.OnTimer();
  notified.clear();
  core->Rename("Drive");
  // Asked before the next tick: the name is read from the core at the time of the query and not
  // from a copy made earlier.
  ASSERT_EQ(unit.GetParameterInfo(kAudioUnitScope_Global, 1, info), noErr);
  EXPECT_EQ(info.cfNameString, "Drive");
  unit.OnTimer();
  EXPECT_EQ(notified, (std::vector<AudioUnitElement>{1})) << "every parameter but the bypass";
  // With no further rename the tick must be silent, or hosts would read the information again and
  // again.
  unit.OnTimer();
  EXPECT_EQ(notified.size(), 1u) << "told once";
}
} // namespace

namespace {
// A core whose gain takes another unit and default from its metadata, as a
// macro takes those of what it drives.
class CUnitSourceCore : public KorvaExt::VSTPlugin::Testing::CVSTTestCore
{
public:
  CUnitSourceCore()
  {
    Korva::DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddString("unit", Korva::DataModel::Objects::CStringInfo("", "", "Hz"));
    // The range is -60 to 12 with a default of -24, which lies halfway and is easy to recognise
    // once normalised.
    metadata.AddParam("default_value", Korva::DataModel::Objects::CParamInfo(Korva::DataModel::Objects::kReal,
                                                                             "", "", "", nullptr, -60.0, 12.0, -24.0));
    // Item 0 of the core is parameter 1 of the unit, since the unit puts its bypass in front.
    m_inputParams.GetItem(0).SetMetadata(&metadata);
  }
  // Makes a new core from scratch, so a clone starts with the unit Hz again, whatever SetUnit had
  // put in.
  IFilter* Clone() const override { return new CUnitSourceCore(); }
  // Changes the text inside the existing metadata instead of setting new metadata, so the unit
  // gets no sign of it and has to read the text when it is asked.
  void SetUnit(const char* unit)
  {
    const Korva::Runtime::IClonableNamedObjectsFactory* metadata = GetInputParamsInfo().GetAt(0)->GetMetadata();
    auto* text = static_cast<Korva::DataModel::ICaptureString*>(
        Korva::DataModel::CreateMetadataItem(metadata, "unit", Korva::DataModel::Ids::kICaptureString));
    ASSERT_NE(text, nullptr);
    text->SetValue(unit);
    // Gives back the item obtained above with the same identifier; the two calls belong together.
    Korva::DataModel::ReleaseMetadataItem<Korva::DataModel::ICaptureString>(metadata, text,
                                                                            Korva::DataModel::Ids::kICaptureString);
  }
};

TEST(CAUPlugUnitSources, AnInputsValueTextAndDefaultFollowItsMetadata)
{
  auto* core = new CUnitSourceCore();
  std::unique_ptr<CAUPlug> made = MakeTestCoreUnit(core);
  CAUPlug& unit = *made;
  // Asks anew at each call. EXPECT is used because a failing ASSERT returns without a value, which
  // a lambda that returns a string does not allow.
  const auto text = [&](float normalized) {
    AudioUnitParameterStringFromValue request;
    request.inParamID = 1;
    request.inValue = &normalized;
    uint32_t size = sizeof(request);
    EXPECT_EQ(unit.DispatchGetProperty(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                                       &request, &size),
              noErr);
    return request.outString;
  };
  const std::string before = text(1.0f);
  // Without three characters the subtraction below would wrap around and substr would throw.
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before.substr(before.size() - 3), " Hz") << before;
  core->SetUnit("Steps");
  // The same value is asked for as before, so the new ending can only come from the changed
  // metadata.
  const std::string after = text(1.0f);
  EXPECT_EQ(after.substr(after.size() - 6), " Steps") << after;
  // -24 dB of -60 to 12, normalized.
  AudioUnitParameterInfo info;
  ASSERT_EQ(unit.GetParameterInfo(kAudioUnitScope_Global, 1, info), noErr);
  // (-24 + 60) / (12 + 60) = 36 / 72 = 0.5, on the same 0 to 1 scale that the parameter's values
  // use.
  EXPECT_NEAR(info.defaultValue, 36.0 / 72.0, 1e-6);
}

TEST(CAUPlugRenderContext, TheObserverIsReadOnlyAndTakesTheRenderThreadsContext)
{
  std::unique_ptr<CAUPlug> unit = MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect);
  uint32_t size = 0;
  // Starts as true, so a false afterwards was written by the unit.
  bool writable = true;
  ASSERT_EQ(unit->DispatchGetPropertyInfo(kAudioUnitProperty_RenderContextObserver, kAudioUnitScope_Global, 0, &size,
                                          &writable),
            noErr);
  EXPECT_EQ(size, sizeof(AURenderContextObserver));
  EXPECT_FALSE(writable);
  AURenderContextObserver observer = nullptr;
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_RenderContextObserver, kAudioUnitScope_Global, 0, &observer,
                                      &size),
            noErr);
  // The host gets a plain function with no pointer to a unit, so the observer acts for the thread
  // it is called on.
  ASSERT_EQ(observer, &CAUPlug::ObserveRenderContext);
  // A null context is ignored; a context from a thread without a work group
  // leaves the pool without one (Linux has none).
  observer(nullptr);
  const AudioUnitRenderContext context;
  // Called on a thread of its own, as a host's render thread would do. The lambda refers to
  // locals, so the thread is joined before they go.
  std::thread render([&] { observer(&context); });
  render.join();
  const uint32_t value = 0;
  EXPECT_NE(unit->DispatchSetProperty(kAudioUnitProperty_RenderContextObserver, kAudioUnitScope_Global, 0, &value,
                                      sizeof(value)),
            noErr);
}
// Live is told by its program's name; only there do the elements answer
// the channel-layout properties.
TEST(CAUPlugLayouts, TheHostLiveIsToldByItsProgramsName)
{
  // The name is the last part of the path and has to begin with "live", in upper or lower case. A
  // folder called Live does not count, nor does a program that merely contains the word, and an
  // empty path is no match.
  const struct
  {
    const char* path;
    bool live;
  } cases[] = {{"/Applications/Ableton Live 11 Suite.app/Contents/MacOS/Live", true},
               {"/opt/ableton/live-11", true},
               {"Live", true},
               {"/usr/bin/ardour", false},
               {"/Live/ardour", false},
               {"/usr/bin/OliveLive", false},
               {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(CAUPlug::IsHostLive(c.path), c.live) << c.path;
}

// Without a result pointer the status is dropped, and a failed get then shows only as a layout
// still at its defaults.
AudioChannelLayout ReadLayout(CAUBase& unit, AudioUnitScope scope, OSStatus* result = nullptr)
{
  AudioChannelLayout layout;
  uint32_t size = sizeof(layout);
  const OSStatus status = unit.DispatchGetProperty(kAudioUnitProperty_AudioChannelLayout, scope, 0, &layout, &size);
  if (result != nullptr)
    *result = status;
  return layout;
}

// Hands the status back unchecked, because several tests expect a refusal.
OSStatus WriteLayout(CAUBase& unit, AudioUnitScope scope, const AudioChannelLayout& layout)
{
  return unit.DispatchSetProperty(kAudioUnitProperty_AudioChannelLayout, scope, 0, &layout, sizeof(layout));
}

TEST(CAUPlugLayouts, InLiveTheElementsOfferTheirTagsAndKeepALayoutForTheirChannels)
{
  // No formats are set, so the elements have their default of two channels, on which the stereo
  // layouts below rest.
  std::unique_ptr<CAUPlug> unit =
      MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect, "/Applications/Live.app/Contents/MacOS/Live");
  for (const AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
  {
    SCOPED_TRACE(scope);
    uint32_t size = 0;
    bool writable = false;
    ASSERT_EQ(unit->DispatchGetPropertyInfo(kAudioUnitProperty_SupportedChannelLayoutTags, scope, 0, &size, &writable),
              noErr);
    ASSERT_EQ(size, sizeof(AudioChannelLayoutTag));
    // A starting value that is not the expected tag, so the check cannot pass unless the get wrote
    // to it.
    AudioChannelLayoutTag tag = 99;
    ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_SupportedChannelLayoutTags, scope, 0, &tag, &size), noErr);
    EXPECT_EQ(tag, kAudioChannelLayoutTag_UseChannelDescriptions);
    ASSERT_EQ(unit->DispatchGetPropertyInfo(kAudioUnitProperty_AudioChannelLayout, scope, 0, &size, &writable), noErr);
    EXPECT_TRUE(writable);
    EXPECT_EQ(ReadLayout(*unit, scope).mChannelLayoutTag, kAudioChannelLayoutTag_Stereo) << "made for two channels";
  }

  // The host's own layout for two channels, named one by one, is kept; one
  // for another number of channels is refused and changes nothing.
  AudioChannelLayout named;
  named.mChannelDescriptions.resize(2);
  named.mChannelDescriptions[0].mChannelLabel = 1;
  named.mChannelDescriptions[1].mChannelLabel = 2;
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Input, named), noErr);
  AudioChannelLayout mono;
  mono.mChannelLayoutTag = kAudioChannelLayoutTag_Mono;
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Input, mono), kAudioUnitErr_InvalidPropertyValue);
  // Read after the refused mono layout: the two named channels must still be there, so the count
  // is checked before the stored layout is replaced.
  AudioChannelLayout read = ReadLayout(*unit, kAudioUnitScope_Input);
  EXPECT_EQ(read.mChannelLayoutTag, kAudioChannelLayoutTag_UseChannelDescriptions);
  ASSERT_EQ(read.mChannelDescriptions.size(), 2u);
  EXPECT_EQ(read.mChannelDescriptions[1].mChannelLabel, 2u);

  // A new channel count drops the layout set for the old one.
  SetChannels(*unit, kAudioUnitScope_Input, 0, 1);
  // The standard layout for one channel, made from the new count. Keeping the old one would
  // describe two channels on a mono element.
  EXPECT_EQ(ReadLayout(*unit, kAudioUnitScope_Input).mChannelLayoutTag, kAudioChannelLayoutTag_Mono);
  // The very layout refused above is accepted now, so the element's channel count decides and not
  // the layout.
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Input, mono), noErr);
  // Removed, the element makes its standard layout again.
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Output, named), noErr);
  EXPECT_EQ(unit->DispatchRemovePropertyValue(kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 0), noErr);
  EXPECT_EQ(ReadLayout(*unit, kAudioUnitScope_Output).mChannelLayoutTag, kAudioChannelLayoutTag_Stereo);
  // The effect has no output element 5, and this is reported as such even though the property
  // itself is known.
  EXPECT_EQ(unit->DispatchRemovePropertyValue(kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 5),
            kAudioUnitErr_InvalidElement);
}

TEST(CAUPlugLayouts, OtherHostsGetElementsWithoutLayouts)
{
  std::unique_ptr<CAUPlug> unit = MakeUnit(kAudioUnitType_Effect, EDeliverable::kEffect, "/usr/bin/ardour");
  uint32_t size = 0;
  bool writable = false;
  EXPECT_EQ(unit->DispatchGetPropertyInfo(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Input, 0,
                                          &size, &writable),
            kAudioUnitErr_InvalidProperty);
  // Starts as noErr, so the error expected below must come from the call.
  OSStatus result = noErr;
  (void)ReadLayout(*unit, kAudioUnitScope_Output, &result);
  EXPECT_EQ(result, kAudioUnitErr_InvalidProperty);
  AudioChannelLayout stereo;
  stereo.mChannelLayoutTag = kAudioChannelLayoutTag_Stereo;
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Output, stereo), kAudioUnitErr_InvalidProperty);
  // The scope is judged before the property: the global scope has no such elements, so the answer
  // differs from that for an output.
  EXPECT_EQ(WriteLayout(*unit, kAudioUnitScope_Global, stereo), kAudioUnitErr_InvalidScope);
}

// The host's input as its render callback was given it: where each channel
// went, and a constant per channel.
struct SRecordingSource
{
  std::vector<void*> given;
  static OSStatus Render(void* ref, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t frames,
                         AudioBufferList* data)
  {
    auto& source = *static_cast<SRecordingSource*>(ref);
    // Keeps just the pointers of the latest call, so they can be compared with the output of the
    // same block.
    source.given.clear();
    for (uint32_t b = 0; b < data->mNumberBuffers; ++b)
    {
      source.given.push_back(data->mBuffers[b].mData);
      // Channel 0 gets 0.5 and channel 1 gets 0.75, so exchanged channels would show in the
      // output.
      for (uint32_t f = 0; f < frames; ++f)
        static_cast<float*>(data->mBuffers[b].mData)[f] = 0.5f + 0.25f * static_cast<float>(b);
    }
    return noErr;
  }
};

// One element each way with as many channels: a host that asks for the
// unit's buffers gets the input's, the core's output written over them (the
// test core halves its input). Without the flag, or into the host's own
// buffers, the output goes elsewhere and is the same.
TEST(CAUPlugInPlace, OneElementPairRendersOverTheInputsBuffers)
{
  const struct
  {
    const char* name;
    bool inPlace;
    bool hostBuffers;
  } cases[] = {{"in place", true, false}, {"flag off", false, false}, {"host's buffers", true, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new unit for each case, so neither the flag nor a rendered time carries over.
    std::unique_ptr<CAUPlug> unit = MakeTestCoreUnit(new KorvaExt::VSTPlugin::Testing::CVSTTestCore());
    uint32_t flag = 0;
    uint32_t size = sizeof(flag);
    ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, &flag, &size),
              noErr);
    // Rendering in place is on by default for such a unit; a host that does not want it has to
    // switch it off.
    EXPECT_EQ(flag, 1u) << "one element each way, two channels each";
    flag = c.inPlace ? 1 : 0;
    ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, &flag,
                                        sizeof(flag)),
              noErr);
    SRecordingSource source;
    AURenderCallbackStruct callback{&SRecordingSource::Render, &source};
    ASSERT_EQ(unit->DispatchSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                        sizeof(callback)),
              noErr);
    ASSERT_EQ(unit->DispatchInitialize(), noErr);
    SHostBuffers host(2, 64);
    for (int block = 0; block < 2; ++block)
    {
      // The unit writes its own pointers into the list, so each block works on a fresh copy and
      // host.list keeps the host's.
      AudioBufferList list = host.list;
      if (!c.hostBuffers)
        for (uint32_t b = 0; b < list.mNumberBuffers; ++b)
          list.mBuffers[b].mData = nullptr;
      AudioUnitRenderActionFlags flags = 0;
      AudioTimeStamp time;
      // The two blocks start at 0 and 64; with the same time the second would not be processed.
      time.mSampleTime = 64.0 * block;
      time.mFlags = kAudioTimeStampSampleTimeValid;
      ASSERT_EQ(unit->DispatchRender(&flags, &time, 0, 64, &list), noErr);
      ASSERT_EQ(list.mNumberBuffers, 2u);
      ASSERT_EQ(source.given.size(), 2u);
      for (uint32_t b = 0; b < 2; ++b)
      {
        const bool overTheInput = list.mBuffers[b].mData == source.given[b];
        // Both conditions are needed for sharing: the flag must be on and the host must have left
        // the choice of buffers to the unit.
        EXPECT_EQ(overTheInput, c.inPlace && !c.hostBuffers) << b;
        EXPECT_EQ(list.mBuffers[b].mData == host.storage[b].data(), c.hostBuffers) << b;
        const auto* out = static_cast<const float*>(list.mBuffers[b].mData);
        // Half of 0.5 is 0.25 and half of 0.75 is 0.375. A block processed twice over the same
        // buffers would give 0.125 instead, which matters as soon as output and input share
        // memory.
        EXPECT_FLOAT_EQ(out[0], 0.25f + 0.125f * static_cast<float>(b)) << "block " << block;
        EXPECT_FLOAT_EQ(out[63], 0.25f + 0.125f * static_cast<float>(b)) << "block " << block;
      }
    }
  }
}

// Several elements on a side (the instrument's buses): never in place.
TEST(CAUPlugInPlace, UnitsWithMoreElementsDoNotProcessInPlace)
{
  std::unique_ptr<CAUPlug> unit = MakeUnit(kAudioUnitType_MusicDevice, EDeliverable::kAUInstrument);
  // Starts at 1, so the 0 expected below was written by the unit.
  uint32_t flag = 1;
  uint32_t size = sizeof(flag);
  ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, &flag, &size),
            noErr);
  EXPECT_EQ(flag, 0u);
}
} // namespace
