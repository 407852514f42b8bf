// One block after another through the effect's processReplacing, over the
// test core: audio, host MIDI in, the core's MIDI out, the plug-in's queued
// MIDI, the transport and latency changes. The blocks carry sound: silent
// input lets the bypass manager skip a core without a tail.

#include "CFakeAudioMaster.h"
#include "CVSTTestCore.h"

#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/CThread.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace KorvaExt::VSTPlugin {
namespace {
using Korva::Audio::MIDI::CMIDIEvent;
using Testing::CFakeAudioMaster;
using Testing::CVSTPublishingTestCore;
using Testing::CVSTTestCore;

// Frames in a full block. The effect is told this size before its resume, so event times count
// against it: an event at 70 belongs to the second block, at frame 6.
constexpr int kBlock = 64;

// The creation callback returns nothing, so it leaves the new core here. Each creation overwrites
// the pointer, so a test copies it right after creating its effect. No test deletes the core.
CVSTTestCore* g_core = nullptr;
void FillTestCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  g_core = new CVSTTestCore();
  record.core = g_core;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

// Builds an event from raw bytes, stored before the size is set to their count. The time is in
// frames, and for queued events it may lie beyond the next block.
CMIDIEvent Message(std::vector<unsigned char> bytes, double time)
{
  CMIDIEvent event;
  for (size_t i = 0; i < bytes.size(); ++i)
    event.GetWritableData()[i] = bytes[i];
  event.SetSize(static_cast<int>(bytes.size()));
  event.SetTime(time);
  return event;
}

class CVSTPlugProcessingTest : public ::testing::Test
{
protected:
  // Also called directly by a test that needs a second effect. It then overwrites effect and core,
  // so the first effect has to be closed beforehand.
  void SetUp() override
  {
    // The callback has run by the time this returns, which is why g_core can be read below.
    effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, MakeUniqueID("test"), &FillTestCore);
    ASSERT_NE(effect, nullptr);
    // The test ticks by hand; the fake host is not called from another thread.
    CVSTPlug::FromEffect(effect)->StopTimer();
    core = g_core;
    Call(VST2::effOpen);
    Call(VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Call(VST2::effSetBlockSize, 0, kBlock);
    // The resume comes last, so the effect already knows the rate and block size when it prepares
    // for processing.
    Call(VST2::effMainsChanged, 0, 1);
  }
  // GoogleTest runs TearDown even when an ASSERT ended SetUp early, so effect may still be null
  // here.
  void TearDown() override
  {
    if (effect != nullptr)
      Call(VST2::effClose);
  }
  intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // Processes one full block with both inputs held at level and returns what the effect wrote. The
  // buffers are new on each call, so tests that care about buffer identity call processReplacing
  // themselves.
  std::vector<std::vector<float>> Run(float level)
  {
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock, level));
    // 7 is a value no expected output has, so a sample the effect failed to write stands out.
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock, 7.0f));
    float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    effect->processReplacing(effect, inputs, outputs, kBlock);
    return out;
  }
  // Hands the effect count note-ons for the next block. Frame and key wrap: note 130 lands on
  // frame 2 with key 2, so beyond 64 notes the frames are no longer ascending.
  void SendNotes(int count)
  {
    // Sized once before any address is taken. Growing the vector inside the loop could move the
    // notes and leave the list pointing at freed memory.
    notes.assign(static_cast<size_t>(count), VST2::VstMidiEvent{});
    // VstEvents ends in an array of pointers whose real length is numEvents, so the memory is the
    // header plus one pointer per note. The slots already declared in the struct are spare room.
    block.assign(sizeof(VST2::VstEvents) + static_cast<size_t>(count) * sizeof(void*), 0);
    auto* events = reinterpret_cast<VST2::VstEvents*>(block.data());
    events->numEvents = count;
    for (int i = 0; i < count; ++i)
    {
      VST2::VstMidiEvent& note = notes[static_cast<size_t>(i)];
      note.type = VST2::kVstMidiType;
      note.byteSize = sizeof(note);
      note.deltaFrames = i % kBlock;
      note.midiData[0] = static_cast<char>(0x90);
      note.midiData[1] = static_cast<char>(i % 128);
      // The velocity must not be 0, because MIDI reads a note-on with velocity 0 as a note-off.
      note.midiData[2] = 1;
      VST2::EventList(*events)[i] = reinterpret_cast<VST2::VstEvent*>(&note);
    }
    // The answer is 1 even when more events are sent than the effect can store; the surplus shows
    // up only in the block and the log.
    EXPECT_EQ(Call(VST2::effProcessEvents, 0, 0, events), 1);
  }

  // The effect is given only the static Callback, never this object. Tests set what the host
  // answers here and read back what the effect sent or asked.
  CFakeAudioMaster host;
  VST2::AEffect* effect = nullptr;
  CVSTTestCore* core = nullptr;
  // Notes and block are members because the effect gets pointers into them in SendNotes and
  // processes the events in a later call. They stay unchanged until the next SendNotes.
  std::vector<VST2::VstMidiEvent> notes;
  std::vector<char> block;
};

TEST_F(CVSTPlugProcessingTest, AudioRunsThroughTheCoreAndTheBypass)
{
  auto out = Run(0.5f);
  // The core halves its input, so 0.5 comes back as 0.25. The bypass returns 0.5 itself, which
  // tells the two paths apart.
  EXPECT_FLOAT_EQ(out[0][kBlock - 1], 0.25f);
  EXPECT_FLOAT_EQ(out[1][0], 0.25f);
  Call(VST2::effSetBypass, 0, 1);
  // The switch to bypass is a crossfade, so one block is not enough. 50 blocks of 64 frames are
  // 3200 frames, about 67 ms at 48 kHz.
  for (int i = 0; i < 50; ++i)
    out = Run(0.5f);
  EXPECT_FLOAT_EQ(out[0][kBlock - 1], 0.5f) << "bypassed, after the crossfade";
}

// Hosts may hand other buffers, or another length, in any block: each
// block reads and writes the ones it was given, whatever the last used.
TEST_F(CVSTPlugProcessingTest, EachBlockUsesTheBuffersItIsGiven)
{
  struct SCase
  {
    const char* name;
    bool newInputs;
    bool newOutputs;
    int frames;
  };
  // The order matters: a block with the first pair of buffers precedes the loop, so the first case
  // repeats them and the following ones each change something against the block before.
  const SCase cases[] = {
      {"same buffers", false, false, kBlock},   {"new inputs", true, false, kBlock},
      {"new outputs", false, true, kBlock},     {"shorter block", false, false, kBlock / 2},
      {"all new, shorter", true, true, kBlock / 4},
  };
  std::vector<std::vector<float>> in(4, std::vector<float>(kBlock, 0.5f));
  std::vector<std::vector<float>> out(4, std::vector<float>(kBlock, 7.0f));
  float* firstInputs[] = {in[0].data(), in[1].data()};
  float* firstOutputs[] = {out[0].data(), out[1].data()};
  effect->processReplacing(effect, firstInputs, firstOutputs, kBlock);
  for (const SCase& c : cases)
  {
    for (auto& channel : in)
      std::fill(channel.begin(), channel.end(), 0.5f);
    // Only channel 0 of the pair in use differs. Reading the other pair by mistake would give 0.25
    // at the output where 0.125 is expected.
    in[c.newInputs ? 2 : 0].assign(kBlock, 0.25f);
    for (auto& channel : out)
      std::fill(channel.begin(), channel.end(), 7.0f);
    float* inputs[] = {in[c.newInputs ? 2 : 0].data(), in[c.newInputs ? 3 : 1].data()};
    float* outputs[] = {out[c.newOutputs ? 2 : 0].data(), out[c.newOutputs ? 3 : 1].data()};
    effect->processReplacing(effect, inputs, outputs, c.frames);
    // Index of the first output channel in use, 0 or 2. The pair not in use therefore starts at 2
    // - written.
    const int written = c.newOutputs ? 2 : 0;
    // Channel 0 of the inputs given reads 0.25, every other buffer 0.5.
    EXPECT_FLOAT_EQ(out[written][0], 0.125f) << c.name;
    EXPECT_FLOAT_EQ(out[written][c.frames - 1], 0.125f) << c.name;
    EXPECT_FLOAT_EQ(out[written + 1][c.frames - 1], 0.25f) << c.name;
    // For a short block, index c.frames is the first sample after it and must still be 7. A full
    // block has no such sample in the buffer, so frame 0 is checked again instead.
    EXPECT_FLOAT_EQ(out[written][c.frames < kBlock ? c.frames : 0], c.frames < kBlock ? 7.0f : 0.125f)
        << c.name << ": nothing past the block";
    EXPECT_FLOAT_EQ(out[2 - written][0], 7.0f) << c.name << ": the buffers of another block stay untouched";
  }
}

TEST_F(CVSTPlugProcessingTest, HostEventsBeyondTheStoreAreDroppedAndNoneTwice)
{
  // The store holds the prepared block's room.
  const size_t room = static_cast<size_t>(Korva::Audio::MIDI::BlockEventCapacity(kBlock));
  // Two more than fit: the block delivers exactly room events and the last check shows that the
  // surplus is not carried over either.
  SendNotes(static_cast<int>(room) + 2);
  Run(0.1f);
  ASSERT_EQ(core->blocks.size(), 1u);
  EXPECT_EQ(core->blocks[0].size(), room);
  // The core echoes what it got; the host receives it after the block.
  EXPECT_EQ(host.midiOut.size(), room);
  Run(0.1f);
  EXPECT_TRUE(core->blocks[1].empty()) << "the events of a block are not delivered again";
}

// The host's events past the store are only counted on the audio thread;
// the timer tells the log once, naming the road.
TEST_F(CVSTPlugProcessingTest, HostEventsPastTheStoreAreToldToTheLogOnce)
{
  Korva::CoreUtilities::CMemMessageLog log;
  // The log is set for the calling thread. Blocks and timer ticks both run on the test's thread
  // here, so messages from either would reach it.
  Korva::System::SetThreadMessageLog(&log);
  // The init capture fixes the message count now, so lines logged earlier are left out however
  // late the lambda is called.
  auto lines = [&, from = log.GetMessageCount()]() { return Korva::Testing::LogLinesStartingWith(log, from, "MIDI:"); };
  CVSTPlug& plug = *CVSTPlug::FromEffect(effect);
  SendNotes(Korva::Audio::MIDI::BlockEventCapacity(kBlock) + 5);
  Run(0.1f);
  plug.OnTimer();
  // No events are sent for this block, so the drop count stays at 5 and the second tick has
  // nothing new to tell.
  Run(0.1f);
  plug.OnTimer();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "MIDI: 5 events dropped from the host (a block held more than its room)"}));
  // The log is a local and TearDown still closes the effect after this body ends, so the thread
  // must not keep a pointer to it.
  Korva::System::SetThreadMessageLog(nullptr);
}

// The core's MIDI out past the block's room is dropped on the audio thread
// and only counted there; the timer tells the log, once per growth.
TEST_F(CVSTPlugProcessingTest, MIDIOutPastTheRoomIsToldToTheLogOnceItGrows)
{
  Korva::CoreUtilities::CMemMessageLog log;
  Korva::System::SetThreadMessageLog(&log);
  auto lines = [&, from = log.GetMessageCount()]() { return Korva::Testing::LogLinesStartingWith(log, from, "MIDI:"); };
  const int room = Korva::Audio::MIDI::BlockEventCapacity(kBlock);
  CVSTPlug& plug = *CVSTPlug::FromEffect(effect);
  // No host events are sent, so these notes are all the core puts out: of room + 3, the host gets
  // room and 3 are dropped.
  core->extraOutputNotes = room + 3;
  Run(0.1f);
  EXPECT_EQ(host.midiOut.size(), static_cast<size_t>(room));
  plug.OnTimer();
  // A second tick without a block in between: the count has not grown, so no line may be added.
  plug.OnTimer();
  // One note too many this time. The log has to say 1, not the running total of 4, because each
  // line reports the growth since the last one.
  core->extraOutputNotes = room + 1;
  Run(0.1f);
  plug.OnTimer();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "MIDI: 3 events dropped on the way to the host (a block held more than its room)",
                         "MIDI: 1 event dropped on the way to the host (a block held more than its room)"}));
  Korva::System::SetThreadMessageLog(nullptr);
}

TEST_F(CVSTPlugProcessingTest, QueuedEventsWaitForTheirOwnBlock)
{
  auto& internals = CVSTPlug::FromEffect(effect)->GetInternals();
  {
    Korva::System::CCriticalSection& lock = internals.GetMIDIQueueLock();
    // The queue is shared with the processing of blocks, so events are added only while its lock
    // is held. It has to be released before Run.
    lock.Lock();
    internals.GetMIDIQueue().AddEvent(Message({0x90, 60, 1}, 10.0));
    // 64 + 6 = 70 lies past the first block, so the event waits and reaches the second at 70 - 64
    // = 6.
    internals.GetMIDIQueue().AddEvent(Message({0x90, 61, 1}, kBlock + 6.0));
    lock.Unlock();
  }
  Run(0.1f);
  Run(0.1f);
  Run(0.1f);
  ASSERT_EQ(core->blocks.size(), 3u);
  ASSERT_EQ(core->blocks[0].size(), 1u);
  EXPECT_EQ(core->blocks[0][0].bytes[1], 60);
  EXPECT_EQ(core->blocks[0][0].time, 10.0);
  ASSERT_EQ(core->blocks[1].size(), 1u);
  EXPECT_EQ(core->blocks[1][0].bytes[1], 61);
  EXPECT_EQ(core->blocks[1][0].time, 6.0);
  // An event leaves the queue with the block that delivers it, so the third block gets nothing.
  EXPECT_TRUE(core->blocks[2].empty());
}

TEST_F(CVSTPlugProcessingTest, SysExTheCoreSendsAcrossBlocksArrivesWhole)
{
  // The core sends one piece per block. The second begins with a data byte, not a status byte, so
  // it has meaning only when joined to the first.
  core->sysExPieces = {Message({0xF0, 0x7D, 0x01, 0x02}, 0.0), Message({0x03, 0xF7}, 0.0)};
  Run(0.1f);
  EXPECT_TRUE(host.midiOut.empty()) << "no F7 yet";
  Run(0.1f);
  // One message with all six bytes, not two fragments: the first piece is held back until F7
  // arrives.
  ASSERT_EQ(host.midiOut.size(), 1u);
  EXPECT_EQ(host.midiOut[0], (std::vector<unsigned char>{0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7}));
}

TEST_F(CVSTPlugProcessingTest, OneTimeRequestPerBlockOnlyForHostsThatSendTime)
{
  host.time.tempo = 132.0;
  // The flag tells the reader of the time information that the tempo field is filled in.
  host.time.flags = VST2::kVstTempoValid;
  Run(0.1f);
  Run(0.1f);
  // Exactly one request for each of the two blocks, which also shows that nothing in SetUp asked
  // for the time.
  EXPECT_EQ(host.timeRequests, 2);
  EXPECT_EQ(core->tempos, (std::vector<double>{132.0, 132.0}));

  // A host that did not say it sends time information: the core sees none.
  Call(VST2::effClose);
  // Changed before SetUp, so the new effect meets a host without time information from its
  // creation on.
  host.sendsTimeInfo = false;
  host.timeRequests = 0;
  SetUp();
  Run(0.1f);
  EXPECT_EQ(host.timeRequests, 0);
  // The new core has its own empty list, so there is one entry. -1 is what it records when it sees
  // no tempo.
  EXPECT_EQ(core->tempos, (std::vector<double>{-1.0}));
}

// Hosts answer the level for the calling thread and change it (a bounce)
// only while processing is suspended or stopped: the first block after a
// resume or an effStartProcess asks, the blocks after it do not.
TEST_F(CVSTPlugProcessingTest, TheProcessLevelIsAskedInTheFirstBlockAfterAResumeOrStart)
{
  // SetUp has already resumed the effect, so the first block below is the one that asks. Clearing
  // the counter leaves only requests made from here on.
  host.processLevelRequests = 0;
  host.processLevel = VST2::kVstProcessLevelOffline;
  Run(0.1f);
  Run(0.1f);
  Run(0.1f);
  EXPECT_EQ(host.processLevelRequests, 1);
  // The answer from the first block is kept: the two blocks after it are offline too without
  // asking again.
  EXPECT_EQ(core->offline, (std::vector<bool>{true, true, true}));

  host.processLevel = VST2::kVstProcessLevelRealtime;
  Call(VST2::effMainsChanged, 0, 0);
  Call(VST2::effMainsChanged, 0, 1);
  EXPECT_EQ(host.processLevelRequests, 1) << "asked from the audio thread, not at resume";
  Run(0.1f);
  EXPECT_EQ(host.processLevelRequests, 2);
  EXPECT_FALSE(core->offline.back());

  // Processing stops and starts without a suspend, so effStartProcess alone must cause the new
  // request.
  Call(VST2::effStopProcess);
  host.processLevel = VST2::kVstProcessLevelOffline;
  Call(VST2::effStartProcess);
  Run(0.1f);
  Run(0.1f);
  // Two blocks ran but the count rose only from 2 to 3: the second relies on the answer the first
  // got.
  EXPECT_EQ(host.processLevelRequests, 3);
  EXPECT_TRUE(core->offline.back());
}

TEST_F(CVSTPlugProcessingTest, LatencyChangesAreReportedFromTheTimer)
{
  core->latency = 32;
  Run(0.1f);
  EXPECT_EQ(effect->initialDelay, 0) << "the host reads it on its own threads: never written by a block";
  EXPECT_EQ(host.ioChanged, 0) << "never from the audio thread";
  // The tick stands in for the stopped timer. It carries the latency seen by the block to
  // initialDelay and then to the host.
  CVSTPlug::FromEffect(effect)->OnTimer();
  EXPECT_EQ(effect->initialDelay, 32);
  EXPECT_EQ(host.ioChanged, 1);
  Run(0.1f);
  CVSTPlug::FromEffect(effect)->OnTimer();
  EXPECT_EQ(host.ioChanged, 1) << "no change, no report";
}

// The test core (output = input x 0.5) that records, as each block begins,
// whether input 0, input 1, output 0 and output 1 are silent, and can mark
// input 0 and output 1 silent after its work.
class CSilenceMarkingCore final : public CVSTTestCore
{
public:
  // A clone starts with an empty record and markSilent off; neither is copied.
  IFilter* Clone() const override { return new CSilenceMarkingCore(); }

  // One entry per block, with four flags in the order input 0, input 1, output 0, output 1.
  std::vector<std::vector<bool>> seen;
  bool markSilent = false;

protected:
  // The flags are read before the base class works and set after it. Reading later would record
  // changes made during this block, not the state it was handed.
  void DoProcess(const Korva::Audio::DSP::FilterProcessRecord& record) override
  {
    std::vector<bool> flags;
    for (const Korva::Audio::DSP::IAudioStreams* streams : {record.inputs, record.outputs})
      for (int c = 0; c < 2; ++c)
        flags.push_back(c < streams->GetCount() && streams->GetAt(c)->IsSilent());
    seen.push_back(flags);
    CVSTTestCore::DoProcess(record);
    if (markSilent)
    {
      record.inputs->GetAt(0)->SetSilent(true);
      // The base class has already written 0.25 to this channel, so the zeros the host receives
      // come from the mark, not from the samples.
      record.outputs->GetAt(1)->SetSilent(true);
    }
  }
};

// A separate pointer with the derived type, since the test needs seen and markSilent, which
// CVSTTestCore does not have.
CSilenceMarkingCore* g_silenceCore = nullptr;
void FillSilenceMarkingCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  g_silenceCore = new CSilenceMarkingCore();
  record.core = g_silenceCore;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

// A VST2 host's buffers are never silent: a channel the core marks silent
// reaches the host as zeros, and the next block starts with no channel
// marked, over the same buffers or others.
TEST(CVSTPlugSilenceTest, EachBlockStartsWithNoChannelSilent)
{
  CFakeAudioMaster host;
  VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillSilenceMarkingCore);
  ASSERT_NE(effect, nullptr);
  CVSTPlug::FromEffect(effect)->StopTimer();
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  CSilenceMarkingCore* core = g_silenceCore;
  std::vector<std::vector<float>> in(4, std::vector<float>(kBlock)), out(4, std::vector<float>(kBlock));
  struct SStep
  {
    bool markSilent;
    int buffers; // 0: the first pair, 2: the second
  };
  // Each marking block is followed by one without marks, first over the same buffers and then over
  // the second pair. A mark left behind would show in seen at either step.
  for (const SStep& step : {SStep{true, 0}, SStep{false, 0}, SStep{true, 0}, SStep{false, 2}})
  {
    for (auto& channel : in)
      std::fill(channel.begin(), channel.end(), 0.5f);
    for (auto& channel : out)
      std::fill(channel.begin(), channel.end(), 7.0f);
    float* inputs[] = {in[static_cast<size_t>(step.buffers)].data(), in[static_cast<size_t>(step.buffers) + 1].data()};
    float* outputs[] = {out[static_cast<size_t>(step.buffers)].data(),
                        out[static_cast<size_t>(step.buffers) + 1].data()};
    core->markSilent = step.markSilent;
    effect->processReplacing(effect, inputs, outputs, kBlock);
    // The core records before it marks, so all four flags must be false even in the blocks that
    // set markSilent.
    EXPECT_EQ(core->seen.back(), std::vector<bool>(4, false)) << "block " << core->seen.size();
    EXPECT_FLOAT_EQ(outputs[0][kBlock - 1], 0.25f);
    EXPECT_FLOAT_EQ(outputs[1][kBlock - 1], step.markSilent ? 0.0f : 0.25f) << "block " << core->seen.size();
  }
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

// Here the timer is not stopped, unlike in the other tests: the report must come without a call to
// OnTimer.
TEST(CVSTPlugTimerTest, TheEffectsOwnTimerReportsALatencyChange)
{
  CFakeAudioMaster host;
  VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillTestCore);
  ASSERT_NE(effect, nullptr);
  CVSTTestCore* core = g_core;
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  core->latency = 16;
  std::vector<float> in(kBlock, 0.1f), left(kBlock), right(kBlock);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {left.data(), right.data()};
  effect->processReplacing(effect, inputs, outputs, kBlock);
  // Polls for at most 200 x 10 ms, about 2 seconds, and stops as soon as the report arrives. If
  // none comes, the check below fails instead of the test hanging.
  for (int wait = 0; wait < 200 && host.ioChanged == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(host.ioChanged, 1);
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

// Typed as the publishing core because the test needs published and publishedReads as well as the
// members of the base.
CVSTPublishingTestCore* g_publishingCore = nullptr;
void FillPublishingTestCore(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  g_publishingCore = new CVSTPublishingTestCore();
  record.core = g_publishingCore;
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
}

// The host may ask for the tail at any time, on its main thread: a core that
// publishes its tail is read there, only when the host asks, and no block
// reads it; any other core's tail is kept as each block leaves it. 0 is
// answered as 1 (no tail), an endless tail as 0.
TEST(CVSTPlugTailTest, TheHostReadsThePublishedTailOrTheOneTheLastBlockLeft)
{
  CFakeAudioMaster host;
  const struct
  {
    bool publishes;
    int tail;
    intptr_t answer;
  } cases[] = {{false, 0, 1}, {false, 300, 300}, {false, -1, 0}, {true, 0, 1}, {true, 300, 300}, {true, -1, 0}};
  for (const auto& c : cases)
  {
    VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1,
                                                  c.publishes ? &FillPublishingTestCore : &FillTestCore);
    ASSERT_NE(effect, nullptr);
    CVSTPlug::FromEffect(effect)->StopTimer();
    // Both kinds are handled through the base pointer; g_publishingCore is used only in the cases
    // that publish.
    CVSTTestCore* core = c.publishes ? g_publishingCore : g_core;
    effect->dispatcher(effect, VST2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> in(kBlock, 0.1f), left(kBlock), right(kBlock);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    // This first block runs before the tail is set, so the later answer has to reflect a change
    // made while processing.
    effect->processReplacing(effect, inputs, outputs, kBlock);
    core->tail = c.tail;
    if (c.publishes)
      g_publishingCore->published = c.tail;
    // Reads up to here, including those of the first block, are subtracted, leaving exactly the
    // three blocks below.
    const int readsBefore = core->tailReads.load();
    for (int block = 0; block < 3; ++block)
      effect->processReplacing(effect, inputs, outputs, kBlock);
    EXPECT_EQ(core->tailReads.load() - readsBefore, c.publishes ? 0 : 3) << c.publishes << " " << c.tail;
    if (c.publishes)
    {
      // Checked before effGetTailSize, because that call is what reads the published tail.
      EXPECT_EQ(g_publishingCore->publishedReads.load(), 0) << "read before the host asked";
    }
    EXPECT_EQ(effect->dispatcher(effect, VST2::effGetTailSize, 0, 0, nullptr, 0.0f), c.answer)
        << c.publishes << " " << c.tail;
    effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
  }
}

// The host's outputs the core does not write: zeros past the core's
// outputs, or the inputs passed through by a configuration without outputs
// (the last input feeding every further output). Unwritten outputs would
// keep the host's 7.
TEST(CVSTPlugOutputsTest, OutputsTheCoreLeavesAreSilentOrTheInputs)
{
  using SChannels = CVSTTestCore::SChannels;
  // Each case picks a configuration through hostOutputs. Announced {2, 4} with 2 host outputs runs
  // as {2, 2}: two halved channels, then two of zeros. Announced {2, 3} runs as {2, 0}, and the
  // inputs pass through at 0.5.
  const struct SCase
  {
    const char* name;
    SChannels announced;
    std::vector<SChannels> configurations;
    int hostOutputs; // given by the speaker arrangement
    std::vector<float> expected;
  } cases[] = {
      {"all outputs the core's", {2, 2}, {}, 2, {0.25f, 0.25f}},
      {"fewer core outputs", {2, 4}, {{2, 4}, {2, 2}}, 2, {0.25f, 0.25f, 0.0f, 0.0f}},
      {"no core outputs", {2, 3}, {{2, 0}, {2, 3}}, 2, {0.5f, 0.5f, 0.5f}},
  };
  // Static so that the lambda can read it without a capture; a lambda with captures does not
  // convert to a plain function pointer. It must be set before each effect is created.
  static const SCase* current = nullptr;
  auto fill = [](Korva::Audio::Plugin::PluginCreationRecord& record) {
    g_core = new CVSTTestCore(current->announced, current->configurations);
    record.core = g_core;
    record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
  };
  CFakeAudioMaster host;
  for (const SCase& c : cases)
  {
    current = &c;
    VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, fill);
    ASSERT_NE(effect, nullptr) << c.name;
    CVSTPlug::FromEffect(effect)->StopTimer();
    // The effect shows the host the announced outputs, not those of the running configuration, so
    // the host supplies a buffer for each expected value.
    ASSERT_EQ(effect->numOutputs, static_cast<int32_t>(c.expected.size())) << c.name;
    VST2::VstSpeakerArrangement in{}, out{};
    in.numChannels = 2;
    out.numChannels = c.hostOutputs;
    // The input arrangement travels in the value argument and the output arrangement in the
    // pointer. It is sent before the resume, so the first block already runs with the chosen
    // configuration.
    effect->dispatcher(effect, VST2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out, 0.0f);
    effect->dispatcher(effect, VST2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> input(kBlock, 0.5f);
    std::vector<std::vector<float>> output(c.expected.size(), std::vector<float>(kBlock, 7.0f));
    float* inputs[] = {input.data(), input.data()};
    std::vector<float*> outputs;
    for (auto& channel : output)
      outputs.push_back(channel.data());
    // The second block starts from 7 again, so clearing or passing through only once would be
    // noticed.
    for (int block = 0; block < 2; ++block)
    {
      for (auto& channel : output)
        std::fill(channel.begin(), channel.end(), 7.0f);
      effect->processReplacing(effect, inputs, outputs.data(), kBlock);
      for (size_t j = 0; j < c.expected.size(); ++j)
        EXPECT_FLOAT_EQ(output[j][kBlock - 1], c.expected[j]) << c.name << ", output " << j << ", block " << block;
    }
    effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
  }
}

// A host may process before its first resume; it gets silence back, not
// what it left in its buffers.
TEST(CVSTPlugOutputsTest, BlocksBeforeTheFirstResumeAreSilent)
{
  CFakeAudioMaster host;
  VST2::AEffect* effect = CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillTestCore);
  ASSERT_NE(effect, nullptr);
  CVSTPlug::FromEffect(effect)->StopTimer();
  // Opened and given a sample rate, but deliberately neither a block size nor a resume.
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
  std::vector<float> input(kBlock, 0.5f);
  // NaN equals nothing and survives being scaled or added to, so only samples really overwritten
  // with zero are counted below.
  std::vector<std::vector<float>> output(2, std::vector<float>(kBlock, std::numeric_limits<float>::quiet_NaN()));
  float* inputs[] = {input.data(), input.data()};
  float* outputs[] = {output[0].data(), output[1].data()};
  effect->processReplacing(effect, inputs, outputs, kBlock);
  for (const auto& channel : output)
    EXPECT_EQ(std::count(channel.begin(), channel.end(), 0.0f), kBlock);
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
}

// The two directions are judged separately: the call as a whole answers 0 because six outputs are
// too many, yet the mono input arrangement is kept and takes effect.
TEST_F(CVSTPlugProcessingTest, SpeakerArrangementsAreClampedToTheAnnouncedChannels)
{
  VST2::VstSpeakerArrangement mono{}, wide{};
  mono.type = VST2::kSpeakerArrMono;
  mono.numChannels = 1;
  wide.type = 5;
  wide.numChannels = 6;
  // The arrangement is changed while the effect is suspended; the resume further down puts it to
  // use.
  Call(VST2::effMainsChanged, 0, 0);
  EXPECT_EQ(Call(VST2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &wide), 0);
  VST2::VstPinProperties pin{};
  // The pin itself still exists and the query answers 1. Only the speaker flag is missing.
  EXPECT_EQ(Call(VST2::effGetOutputProperties, 0, 0, &pin), 1);
  EXPECT_EQ(pin.flags & VST2::kVstPinUseSpeaker, 0) << "the refused output arrangement is forgotten";
  EXPECT_EQ(Call(VST2::effGetInputProperties, 0, 0, &pin), 1);
  EXPECT_NE(pin.flags & VST2::kVstPinUseSpeaker, 0);
  EXPECT_EQ(pin.arrangementType, VST2::kSpeakerArrMono);
  EXPECT_EQ(Call(VST2::effGetInputProperties, 0, 0, nullptr), 0);
  Call(VST2::effMainsChanged, 0, 1);
  // One host input: the core's second input reads zeros.
  std::vector<float> in(kBlock, 0.5f), left(kBlock, 7.0f), right(kBlock, 7.0f);
  // The second pointer also leads to samples of 0.5, so a core that read it would give 0.25 on the
  // right. The expected 0 shows it is ignored.
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {left.data(), right.data()};
  effect->processReplacing(effect, inputs, outputs, kBlock);
  EXPECT_FLOAT_EQ(left[kBlock - 1], 0.25f);
  EXPECT_FLOAT_EQ(right[kBlock - 1], 0.0f);
}

} // namespace
} // namespace KorvaExt::VSTPlugin
