// The VST3 plug-in's pieces on their own: the sub-category table, the
// parameter id layout, the MIDI messages of the added parameters, SysEx
// pieces, the state stream's checks, the transport flags and the factory.
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/SysExPieces.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "KorvaExt/VST3Plugin/CVST3TransportInfo.h"
#include "KorvaExt/VST3Plugin/VST3AddedParamEvents.h"
#include "KorvaExt/VST3Plugin/VST3ParamLayout.h"
#include "KorvaExt/VST3Plugin/VST3PluginFactory.h"
#include "KorvaExt/VST3Plugin/VST3StateStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KorvaExt::VST3Plugin;
using namespace Steinberg;
using namespace Steinberg::Vst;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::VST3Host::CVST3MemoryStream;
using Korva::Audio::VST3Host::TVST3Ptr;

// Taken as unsigned, -1 becomes the largest index and lands past the end of the table, like 1 <<
// 30. Both then get the plain "Fx" instead of an entry before the table; 11 and 13 to 15 give "Fx"
// as well.
TEST(VST3PluginPieces, CategoryPathsTreatTheIndexAsUnsigned)
{
  const struct
  {
    int index;
    const char* path;
  } cases[] = {{0, "Fx"},          {1, "Instrument"}, {2, "Fx|Generator"}, {9, "Fx|Reverb"}, {10, "Fx|Modulation"},
               {11, "Fx"},         {12, "Fx|Generator"}, {13, "Fx"},      {14, "Fx"},       {15, "Fx"},
               {-1, "Fx"},         {1 << 30, "Fx"}};
  for (const auto& c : cases)
    EXPECT_STREQ(GetVST3CategoryPath(c.index), c.path) << c.index;
}

TEST(VST3PluginPieces, ParamLayoutOfTenInputsAndTwoOutputs)
{
  const CVST3ParamLayout layout(10, 2);
  // Ids 0 to 11 are the 10 inputs and 2 outputs, 12 is the factory preset, 13 to 28 are the
  // program changes and 29 starts the controllers: 12 + 1 + 16 + 16 * 130 = 2109.
  EXPECT_EQ(layout.GetCount(), 2109);
  EXPECT_EQ(layout.GetFactoryPresetId(), 12);
  EXPECT_EQ(layout.GetProgramChangeChannel(13), 0);
  EXPECT_EQ(layout.GetProgramChangeChannel(28), 15);
  // Id 29 is already a controller, and -1 says that it is no program change.
  EXPECT_EQ(layout.GetProgramChangeChannel(29), -1);
  // 29 + 2 * 130 + 7 = 296. GetController undoes this, and the last id, 2108, is 29 + 15 * 130 +
  // 129.
  EXPECT_EQ(layout.GetControllerId(2, 7), 296);
  int channel = -1;
  int controller = -1;
  ASSERT_TRUE(layout.GetController(296, channel, controller));
  EXPECT_EQ(channel, 2);
  EXPECT_EQ(controller, 7);
  ASSERT_TRUE(layout.GetController(2108, channel, controller));
  EXPECT_EQ(channel, 15);
  EXPECT_EQ(controller, 129);
  EXPECT_FALSE(layout.GetController(2109, channel, controller));
  EXPECT_FALSE(layout.IsKnown(2109));
}

TEST(VST3PluginPieces, ProgramScalesAreInversesForEveryProgramChangeId)
{
  const CVST3ParamLayout layout(10, 2);
  // "Factory Preset" and the program changes of channels 1 to 16, the last
  // channel included.
  for (int id = layout.GetFactoryPresetId(); id < layout.GetFirstControllerId(); ++id)
    for (double n : {0.0, 1.0 / 127.0, 0.5, 1.0})
    {
      EXPECT_DOUBLE_EQ(layout.AddedToNormalized(id, layout.AddedToPlain(id, n)), n) << id;
      // Checked besides the round trip, since two scales that are wrong in the same way would
      // still be inverses.
      EXPECT_DOUBLE_EQ(layout.AddedToPlain(id, n), n * 127.0) << id;
    }
  // A controller's plain value is its normalized value; the scale of 127 is for the preset and the
  // program changes.
  EXPECT_DOUBLE_EQ(layout.AddedToPlain(layout.GetControllerId(0, 7), 0.25), 0.25);
}

TEST(VST3PluginPieces, AddedParametersMakeTheirMIDIMessages)
{
  namespace M = Korva::Audio::MIDI;
  CMIDIEvent event;
  // Pitch bend runs from -8192 to 8191 with 0.5 at exactly 0. For a controller 0.5 is 63.5 of 127
  // and gives 64. The values 7.0 and -1.0 lie outside 0 to 1 and are held at the end of the range,
  // not wrapped.
  const struct
  {
    int controller;
    double value;
    int kind;
    int expected;
  } cases[] = {
      {CVST3ParamLayout::kPitchBend, 0.5, M::kPitchBend, 0},
      {CVST3ParamLayout::kPitchBend, 1.0, M::kPitchBend, 8191},
      {CVST3ParamLayout::kPitchBend, 0.0, M::kPitchBend, -8192},
      {CVST3ParamLayout::kPitchBend, 7.0, M::kPitchBend, 8191},
      {CVST3ParamLayout::kAfterTouch, 1.0, M::kChannelPressure, 127},
      {7, 0.5, M::kControlChange, 64},
      {7, -1.0, M::kControlChange, 0},
  };
  for (const auto& c : cases)
  {
    MakeControllerEvent(3, c.controller, c.value, 17, event);
    EXPECT_EQ(M::GetMessageType(event), c.kind) << c.controller << " " << c.value;
    // The channel goes in counted from 0 and is read back counted from 1, so 3 becomes 4.
    EXPECT_EQ(M::GetChannel(event), 4);
    EXPECT_EQ(event.GetTime(), 17.0);
    if (c.kind == M::kPitchBend)
      EXPECT_EQ(M::GetPitchBend(event), c.expected) << c.value;
    else if (c.kind == M::kChannelPressure)
      EXPECT_EQ(M::GetChannelPressure(event), c.expected);
    else
    {
      EXPECT_EQ(M::GetControllerNumber(event), c.controller);
      EXPECT_EQ(M::GetControllerValue(event), c.expected);
    }
  }
  MakeProgramChangeEvent(15, 1.0, 0, event);
  EXPECT_EQ(M::GetMessageType(event), M::kProgramChange);
  EXPECT_EQ(M::GetChannel(event), 16);
  EXPECT_EQ(M::GetProgramNumber(event), 127);
}

TEST(VST3PluginPieces, SysExPiecesCarryNoInsertedZeros)
{
  Korva::Core::Array<CMIDIEvent> events;
  // Room for all the events stored below, so the capacity read at the end shows whether anything
  // made the array grow.
  events.SetCapacity(8);
  const uint8_t first[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x01};
  const uint8_t second[] = {0x02, 0xF7};
  EXPECT_EQ(Korva::Audio::Plugin::AppendSysExPieces(first, 6, 5.0, events, 8), 6);
  EXPECT_EQ(Korva::Audio::Plugin::AppendSysExPieces(second, 2, 9.0, events, 8), 2);
  // The first dump takes two events, of 4 and 2 bytes, and the second takes one. Each call returns
  // the bytes it stored.
  ASSERT_EQ(events.GetSize(), 3);
  std::vector<uint8_t> joined;
  for (const CMIDIEvent& piece : events)
    joined.insert(joined.end(), piece.GetData(), piece.GetData() + piece.GetSize());
  // The pieces are joined by their own sizes, so a short piece filled up to 4 bytes would show as
  // extra zeros. The 0x00 inside the data is part of the dump and has to stay.
  EXPECT_EQ(joined, (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x01, 0x02, 0xF7}));
  EXPECT_EQ(events[1].GetSize(), 2);
  // The second piece has the time of its dump, so the pieces of one message stay together.
  EXPECT_EQ(events[1].GetTime(), 5.0);
  // A dump that does not fit whole is dropped whole, never cut short, and
  // nothing allocates past the store; one that just fits is stored.
  EXPECT_EQ(Korva::Audio::Plugin::AppendSysExPieces(first, 6, 0.0, events, 4), 0);
  EXPECT_EQ(events.GetSize(), 3);
  EXPECT_EQ(Korva::Audio::Plugin::AppendSysExPieces(first, 6, 0.0, events, 5), 6);
  EXPECT_EQ(events.GetSize(), 5);
  EXPECT_EQ(events.GetCapacity(), 8);
}

namespace {
// The length is the caller's and need not match the text, which lets the cases below claim too
// much, too little or a negative size.
std::vector<uint8_t> StateBytes(int32 length, const std::string& text)
{
  std::vector<uint8_t> bytes(sizeof(length));
  std::memcpy(bytes.data(), &length, sizeof(length));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

VST3StateStream::EReadResult ReadBytes(const std::vector<uint8_t>& bytes, std::string& text)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(bytes.data(), bytes.size()));
  return VST3StateStream::Read(stream.Get(), text);
}
} // namespace

TEST(VST3PluginPieces, StateStreamRefusesHostileStreams)
{
  using R = VST3StateStream::EReadResult;
  // The NUL is part of the string, so its size, 16, is the length a valid stream states: 15
  // characters and the NUL.
  const std::string good = std::string("<Preset a=\"1\"/>") + '\0';
  const struct
  {
    // Two kinds of excess are told apart: 1000 is a possible length that the stream cannot fill, a
    // short stream, while 0x7FFFFFF0 is refused as a length. The last text is built with an
    // explicit size, as a string made from the literal alone would end at its leading NUL.
    const char* what;
    std::vector<uint8_t> bytes;
    R result;
  } cases[] = {
      {"good", StateBytes(static_cast<int32>(good.size()), good), R::kOk},
      {"no length", {0x10, 0x00}, R::kShortStream},
      {"zero length", StateBytes(0, ""), R::kBadLength},
      {"negative length", StateBytes(-5, good), R::kBadLength},
      {"only the NUL", StateBytes(1, std::string(1, '\0')), R::kBadLength},
      {"huge length", StateBytes(0x7FFFFFF0, good), R::kBadLength},
      {"longer than the stream", StateBytes(1000, good), R::kShortStream},
      {"another root", StateBytes(9, std::string("<Root/>") + '\0' + '\0'), R::kWrongRoot},
      {"not XML", StateBytes(5, std::string("<<<<") + '\0'), R::kNotXml},
      {"NUL first", StateBytes(4, std::string("\0abc", 4)), R::kNotXml},
  };
  for (const auto& c : cases)
  {
    std::string text;
    EXPECT_EQ(ReadBytes(c.bytes, text), c.result) << c.what;
    if (c.result == R::kOk)
      EXPECT_EQ(text, "<Preset a=\"1\"/>");
    else
      EXPECT_TRUE(text.empty()) << c.what;
  }
  std::string text;
  EXPECT_EQ(VST3StateStream::Read(nullptr, text), R::kNoStream);
}

TEST(VST3PluginPieces, StateStreamWritesWhatItReads)
{
  TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream());
  ASSERT_TRUE(VST3StateStream::Write(stream.Get(), "<Preset/>"));
  const std::vector<uint8_t>& bytes = stream->GetData();
  // 4 bytes of length, 9 characters and the NUL. The length counts the NUL but not itself, so it
  // is 10.
  ASSERT_EQ(bytes.size(), 4u + 10u);
  int32 length = 0;
  std::memcpy(&length, bytes.data(), 4);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(bytes.back(), 0);
  std::string text;
  EXPECT_EQ(ReadBytes(bytes, text), VST3StateStream::EReadResult::kOk);
  EXPECT_EQ(text, "<Preset/>");
}

TEST(VST3PluginPieces, TransportAnswersOnlyValidFields)
{
  ProcessContext context{};
  context.tempo = 133.0;
  context.projectTimeSamples = 48000;
  context.sampleRate = 0.0;
  context.frameRate.framesPerSecond = 25;
  context.frameRate.flags = FrameRate::kDropRate;
  {
    // No state flag is set yet, so the tempo of 133 and the frame rate are not to be believed and
    // read as 0. The sample position needs no flag. The time in seconds is 0 because a sample rate
    // of 0 cannot be divided by.
    const CVST3TransportInfo transport(&context);
    EXPECT_EQ(transport.GetTempo(), 0.0);
    EXPECT_EQ(transport.GetSamplePosition(), 48000);
    EXPECT_EQ(transport.GetTimeInSeconds(), 0.0);
    EXPECT_EQ(transport.GetSMPTEFrameRate(), 0);
  }
  context.state = ProcessContext::kTempoValid | ProcessContext::kSmpteValid | ProcessContext::kPlaying;
  context.sampleRate = 48000.0;
  context.smpteOffsetSubframes = 80;
  // The drop flag changes the code at 30 frames, from 5 to 6, but not at 25, which stays 2. A rate
  // without a code, such as 48, gives 0.
  const struct
  {
    int32 fps;
    uint32 flags;
    int code;
  } rates[] = {{24, 0, 1}, {25, FrameRate::kDropRate, 2}, {30, 0, 5}, {30, FrameRate::kDropRate, 6},
               {60, 0, 10}, {48, 0, 0}};
  for (const auto& r : rates)
  {
    context.frameRate.framesPerSecond = r.fps;
    context.frameRate.flags = r.flags;
    const CVST3TransportInfo transport(&context);
    EXPECT_EQ(transport.GetSMPTEFrameRate(), r.code) << r.fps;
  }
  const CVST3TransportInfo transport(&context);
  EXPECT_EQ(transport.GetTempo(), 133.0);
  EXPECT_TRUE(transport.IsPlaying());
  EXPECT_FALSE(transport.IsLooping());
  // 48000 samples at 48000 Hz are 1 second. The SMPTE offset is counted in 80ths of a frame, so 80
  // make 1 frame. The musical position stays 0 because its valid flag is not set.
  EXPECT_EQ(transport.GetTimeInSeconds(), 1.0);
  EXPECT_DOUBLE_EQ(transport.GetSMPTEOffset(), 1.0);
  EXPECT_EQ(transport.GetQuarterNotePosition(), 0.0);
  // A host may pass no process context at all; the answers are then zero and not playing.
  const CVST3TransportInfo none(nullptr);
  EXPECT_EQ(none.GetSamplePosition(), 0);
  EXPECT_FALSE(none.IsPlaying());
}

namespace {
int g_created = 0;
bool g_throw = false;

// The smallest object the factory can create: it has IPluginBase but not IComponent, which the
// refused interface request below relies on.
class CProbe final : public Korva::Audio::VST3Host::TVST3Object<IPluginBase>
{
public:
  tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
  tresult PLUGIN_API terminate() override { return kResultOk; }
};

FUnknown* CreateProbe()
{
  // Throws before counting, so g_created holds only the probes that were really made.
  if (g_throw)
    throw std::runtime_error("no memory");
  ++g_created;
  return static_cast<IPluginBase*>(new CProbe());
}

SVST3ClassRecord ProbeRecord()
{
  SVST3ClassRecord record;
  // Sixteen different bytes, 0 to 105, so a swapped or shifted id would not compare as equal; 105
  // still fits a signed char.
  for (int i = 0; i < 16; ++i)
    record.classId[i] = static_cast<char>(i * 7);
  record.name = "Probe";
  record.vendor = "Vantrel Audio";
  record.version = "2.79";
  record.subCategories = "Fx";
  return record;
}
} // namespace

TEST(VST3PluginPieces, FactoryDescribesItsClassAndCreatesByClassId)
{
  const SVST3ClassRecord record = ProbeRecord();
  // Created with one reference, which the release at the end gives back.
  auto* factory = new CVST3PluginFactory(record, &CreateProbe);
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vantrel Audio");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  PClassInfo2 info2{};
  ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::memcmp(info2.cid, record.classId, 16), 0);
  EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info2.category, "Audio Module Class");
  EXPECT_STREQ(info2.subCategories, "Fx");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.9");
  EXPECT_EQ(factory->getClassInfo2(1, &info2), kInvalidArgument);
  PClassInfoW infoW{};
  ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(infoW.name[0], u'P');

  void* object = nullptr;
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(record.classId), IPluginBase::iid, &object),
            kResultOk);
  ASSERT_NE(object, nullptr);
  // A count of 0 shows that the caller held the only reference and the factory kept none.
  EXPECT_EQ(static_cast<IPluginBase*>(object)->release(), 0u);
  TUID other{};
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(other), IPluginBase::iid, &object),
            kInvalidArgument);
  // The variable still held the released probe's address, so null here proves that a failed call
  // clears it.
  EXPECT_EQ(object, nullptr);
  // The class is known, so a probe is created before its missing interface is noticed; it is the
  // second one counted below.
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(record.classId), IComponent::iid, &object),
            kNoInterface);
  g_throw = true;
  // The exception must not leave the factory, since the host calling it may be built with another
  // compiler; it becomes a result code.
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(record.classId), IPluginBase::iid, &object),
            kInternalError);
  g_throw = false;
  // The first request and the one for the missing interface. The unknown class id and the throwing
  // call add nothing.
  EXPECT_EQ(g_created, 2);
  factory->release();
}
