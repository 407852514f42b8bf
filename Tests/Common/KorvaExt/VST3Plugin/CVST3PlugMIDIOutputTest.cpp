// What the component sends its host outside parameter edits, over the VST2
// tests' small cores: MIDI output as the host's output event list receives
// it (the core echoes short messages and sends the SysEx pieces the test
// queues, one per block), and renamed parameters.
#include "Common/KorvaExt/VST3Plugin/CRestartRecorder.h"
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "KorvaExt/VST3Plugin/CVST3Controller.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KorvaExt::VST3Plugin;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
using KorvaExt::VST3Plugin::Testing::CRestartRecorder;
using KorvaExt::VSTPlugin::Testing::CVSTTestCore;
using Korva::Audio::MIDI::CMIDIEvent;

// Serves as the longest block announced in the setup, the samples per block and the length of the
// channel buffers; the three must agree, since the component refuses a block longer than its
// setup.
constexpr int32 kBlock = 64;

CMIDIEvent Piece(std::vector<unsigned char> bytes)
{
  CMIDIEvent event;
  // The bytes go straight into the event's own buffer and the size is set afterwards, so a piece
  // has to fit that buffer; the pieces here are three or four bytes.
  for (size_t i = 0; i < bytes.size(); ++i)
    event.GetWritableData()[i] = bytes[i];
  event.SetSize(static_cast<int>(bytes.size()));
  event.SetTime(0.0);
  return event;
}

// Both types are reference counted, so the owning pointers give up their reference through
// release() and must not delete the object.
struct SReleaser
{
  void operator()(CVST3Plug* plug) const { plug->release(); }
  void operator()(Korva::Audio::VST3Host::CVST3EventList* list) const { list->release(); }
};

// A component over the echoing test core, processing, with a host output
// list of 16 events.
struct SProcessingPlug
{
  SProcessingPlug() : core(new CVSTTestCore())
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    record.core = core;
    record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
    plug.reset(new CVST3Plug(record));
    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and cannot
    // be used in a constructor. The calls follow the host's order: setup, then active, then
    // processing.
    EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
    EXPECT_EQ(plug->setActive(true), kResultOk);
    EXPECT_EQ(plug->setProcessing(true), kResultOk);
    input.numChannels = 2;
    input.channelBuffers32 = channels;
    // The copy shares the channel pointers, so the block is processed in place and each one
    // overwrites its own input. These tests look at events only, never at the samples.
    output = input;
    events.reset(new Korva::Audio::VST3Host::CVST3EventList(16));
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.outputEvents = events.get();
  }
  tresult Process() { return plug->process(data); }

  // Not owned here: the component takes the core over, so this pointer is good only as long as
  // plug holds it.
  CVSTTestCore* core;
  std::unique_ptr<CVST3Plug, SReleaser> plug;
  std::vector<float> left = std::vector<float>(kBlock, 0.25f);
  std::vector<float> right = std::vector<float>(kBlock, 0.25f);
  // Takes the addresses of left and right, so it has to be declared after them. The bus records
  // and data point into this struct too, so a rig must stay where it was built.
  float* channels[2] = {left.data(), right.data()};
  AudioBusBuffers input{};
  AudioBusBuffers output{};
  std::unique_ptr<Korva::Audio::VST3Host::CVST3EventList, SReleaser> events;
  ProcessData data{};
};

TEST(CVST3PlugMIDIOutput, SysExSpanningTwoBlocksReachesTheHostWholeInTheSecond)
{
  SProcessingPlug rig;
  Korva::Audio::VST3Host::CVST3EventList* events = rig.events.get();
  // The first piece has no closing 0xF7, so block one leaves the message open; the second piece
  // closes it, and 4 + 3 bytes arrive as one event of 7.
  rig.core->sysExPieces = {Piece({0xF0, 0x7D, 0x01, 0x02}), Piece({0x03, 0x04, 0xF7})};
  ASSERT_EQ(rig.Process(), kResultOk);
  EXPECT_EQ(events->getEventCount(), 0) << "an unfinished message sends nothing";
  ASSERT_EQ(rig.Process(), kResultOk);
  ASSERT_EQ(events->getEventCount(), 1);
  const Event& event = events->GetAt(0);
  ASSERT_EQ(event.type, Event::kDataEvent);
  EXPECT_EQ(event.data.type, static_cast<uint32>(DataEvent::kMidiSysEx));
  EXPECT_EQ(std::vector<unsigned char>(event.data.bytes, event.data.bytes + event.data.size),
            (std::vector<unsigned char>{0xF0, 0x7D, 0x01, 0x02, 0x03, 0x04, 0xF7}));
  // Without this the event of the second block would still be counted after the third.
  events->Clear();
  ASSERT_EQ(rig.Process(), kResultOk);
  EXPECT_EQ(events->getEventCount(), 0) << "sent once";
}

// A block's messages past the reserved buffers are dropped on the audio
// thread and only counted there; the timer tells the log, once per growth.
TEST(CVST3PlugMIDIOutput, SysExPastTheReservedRoomIsToldToTheLogOnceItGrows)
{
  Korva::CoreUtilities::CMemMessageLog log;
  Korva::System::SetThreadMessageLog(&log);
  const int from = log.GetMessageCount();
  SProcessingPlug rig;
  // Three messages over the room give the 3 in the expected log line.
  const int sent = VST3Utils::CVST3MIDITarget::kReservedMessages + 3;
  rig.core->sysExPiecesInOneBlock = true;
  for (int message = 0; message < sent; ++message)
    rig.core->sysExPieces.push_back(Piece({0xF0, 0x7D, static_cast<unsigned char>(message), 0xF7}));
  ASSERT_EQ(rig.Process(), kResultOk);
  // Holds only while kReservedMessages is no more than the 16 events the rig's list takes; above
  // that the list itself would refuse some.
  EXPECT_EQ(rig.events->getEventCount(), VST3Utils::CVST3MIDITarget::kReservedMessages);
  rig.plug->OnTimer();
  // Nothing was dropped since the first tick, so this one must add no line.
  rig.plug->OnTimer();
  const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, from, "MIDI:");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "MIDI: 3 events dropped on the way to the host (a block held more than its room)"}));
  // The component goes first, while the log is still installed; the log is then taken off the
  // thread before it leaves scope, or the thread would keep a dangling pointer.
  rig.plug.reset();
  Korva::System::SetThreadMessageLog(nullptr);
}

// The host's own list may refuse events (it is full): they are counted
// into the same report as the ones dropped for want of room.
TEST(CVST3PlugMIDIOutput, EventsTheHostsListRefusesAreToldToTheLogOnce)
{
  Korva::CoreUtilities::CMemMessageLog log;
  Korva::System::SetThreadMessageLog(&log);
  const int from = log.GetMessageCount();
  SProcessingPlug rig; // the host's list holds 16 events
  // 20 notes against room for 16: the list refuses 4, the number the log line must give.
  rig.core->extraOutputNotes = 16 + 4;
  ASSERT_EQ(rig.Process(), kResultOk);
  EXPECT_EQ(rig.events->getEventCount(), 16);
  rig.plug->OnTimer();
  // A block that drops nothing, followed by another tick, must not bring the earlier count up
  // again.
  rig.core->extraOutputNotes = 0;
  rig.events->Clear();
  ASSERT_EQ(rig.Process(), kResultOk);
  rig.plug->OnTimer();
  const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, from, "MIDI:");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "MIDI: 4 events dropped on the way to the host (a block held more than its room)"}));
  rig.plug.reset();
  Korva::System::SetThreadMessageLog(nullptr);
}

// Answers "?" for an index the controller refuses, so a comparison fails visibly. Each UTF-16 unit
// is cut to one char, which is enough for the plain ASCII titles used here.
std::string Title(CVST3Controller& controller, int32 index)
{
  ParameterInfo info{};
  if (controller.getParameterInfo(index, info) != kResultOk)
    return "?";
  std::string title;
  for (const char16_t* c = reinterpret_cast<const char16_t*>(info.title); *c != 0; ++c)
    title += static_cast<char>(*c);
  return title;
}

TEST(CVST3PlugRenames, ARenamedParameterGetsItsNewTitleAndTheHostRestartsForTitles)
{
  auto* core = new KorvaExt::VSTPlugin::Testing::CVSTNamedTestCore();
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = core;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
  // Never set up or activated: the rename has to get through without a single block being
  // processed.
  std::unique_ptr<CVST3Plug, SReleaser> plug(new CVST3Plug(record));
  auto* handler = new CRestartRecorder();
  ASSERT_EQ(plug->GetController().setComponentHandler(handler), kResultOk);
  EXPECT_EQ(Title(plug->GetController(), 1), "Gain");
  // Lets any restart still pending from creation go out, so that after Clear the recorder holds
  // only what the rename causes.
  plug->OnTimer();
  handler->Clear();
  core->Rename("Drive");
  // Read before the next tick: the controller answers the new title at once, and only the restart
  // request waits for the timer.
  EXPECT_EQ(Title(plug->GetController(), 1), "Drive");
  plug->OnTimer();
  EXPECT_EQ(handler->Restarts(), (std::vector<int32>{kParamTitlesChanged}));
  plug->OnTimer();
  EXPECT_EQ(handler->Restarts().size(), 1u) << "told once";
  plug.reset();
  // The test's own reference keeps the recorder readable up to here, after the component is gone.
  handler->release();
}
} // namespace
