#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/DSP/Streams/CAudioStream.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/VSTHost/VSTExtension.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Support/MIDIEventOf.h"
#include "Support/CScriptedTransport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

namespace Korva::Audio::VSTHost {
namespace {

using Testing::CTestAudioStreams;

class CVSTAudioProcessorTest : public ::testing::Test, public Tests::CVST2TestPluginFixture
{
protected:
  void Run(int samples, const MIDI::CBufferMIDITarget* midiIn = nullptr, MIDI::IMIDITarget* midiOut = nullptr,
           const MIDI::ITransportInfo* transport = nullptr)
  {
    inputs.Resize(2, samples);
    inputs.Fill(
        [](int channel, int k) { return static_cast<float>(channel + 1) * 0.001f * static_cast<float>(k + 1); });
    outputs.Resize(2, samples);
    DSP::FilterProcessRecord record;
    record.inputs = &inputs.Streams();
    record.outputs = &outputs.Streams();
    record.samplesCount = samples;
    record.midiInput = midiIn != nullptr ? &midiIn->GetEvents() : nullptr;
    record.midiOutput = midiOut;
    record.transport = transport;
    Processor().Process(record);
  }

  CTestAudioStreams inputs{2, 0};
  CTestAudioStreams outputs{2, 0};
};

MIDI::CMIDIEvent Event(std::initializer_list<uint8_t> bytes, double time)
{
  return Testing::MIDIEventOf(bytes, time);
}

TEST_F(CVSTAudioProcessorTest, GainOfTheTestPlugInOnTheHostsBuffers)
{
  Open();
  Initialize(256);
  Run(256);
  // Parameter 0 at 0.5 is unity gain.
  EXPECT_FLOAT_EQ(outputs.Get(0, 10), inputs.Get(0, 10));
  EXPECT_FLOAT_EQ(outputs.Get(1, 255), inputs.Get(1, 255));
}

// Every way a value reaches the plug-in's setParameter: a value beyond 0..1
// arrives clamped, a NaN not at all, and the parameter keeps its value.
TEST_F(CVSTAudioProcessorTest, ValuesReachThePlugInClampedAndANaNNever)
{
  Open();
  Initialize(64);
  VST2::AEffect* effect = adapter->GetEffect();
  struct SWay
  {
    const char* name;
    std::function<void(double)> send;
  };
  const SWay ways[] = {
      {"host call", [&](double value) { Processor().SetParameterValueAt(1, 0, value); }},
      {"parameter object", [&](double value) { Processor().GetParameters().GetAt(1)->SetValue(value); }},
      {"preset program",
       [&](double value) {
         SVSTPreset preset = adapter->GetPresetFile().Capture(false);
         preset.programs[0].values[1] = static_cast<float>(value);
         ASSERT_TRUE(adapter->GetPresetFile().Apply(preset));
       }},
  };
  const double infinity = std::numeric_limits<double>::infinity();
  for (const SWay& way : ways)
  {
    SCOPED_TRACE(way.name);
    effect->setParameter(effect, 1, 0.25f);
    way.send(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(effect->getParameter(effect, 1), 0.25f);
    for (const auto& [sent, received] :
         {std::pair{1.5, 1.0f}, {-2.0, 0.0f}, {infinity, 1.0f}, {-infinity, 0.0f}, {0.75, 0.75f}})
    {
      way.send(sent);
      EXPECT_EQ(effect->getParameter(effect, 1), received) << sent;
    }
  }
}

// A block longer than the prepared size reaches the plug-in in slices of
// that size, whether or not a size was given.
TEST_F(CVSTAudioProcessorTest, LongBlocksAreSlicedToThePreparedSize)
{
  struct SCase
  {
    int prepared;
    int block;
    std::vector<int> slices;
  };
  const SCase cases[] = {{0, 4096, {1024, 1024, 1024, 1024}}, {256, 600, {256, 256, 88}}, {512, 512, {512}}};
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.block);
    Open();
    Initialize(test.prepared);
    ClearLog();
    Run(test.block);
    ASSERT_EQ(control.state.processCalls, static_cast<int>(test.slices.size()));
    for (size_t i = 0; i < test.slices.size(); ++i)
      EXPECT_EQ(control.state.processSizes[i], test.slices[i]);
    EXPECT_FLOAT_EQ(outputs.Get(0, test.block - 1), inputs.Get(0, test.block - 1));
  }
}

TEST_F(CVSTAudioProcessorTest, ProcessAllocatesNothingWithinThePreparedSize)
{
  Open();
  Initialize(512);
  MIDI::CBufferMIDITarget midi(16);
  midi.AddEvent(Event({0x90, 60, 100}, 3));
  midi.AddEvent(Event({0xF0, 0x41, 0x10}, 5));
  midi.AddEvent(Event({0x42, 0xF7}, 6));
  Run(512, &midi);
  inputs.Resize(2, 512);
  outputs.Resize(2, 512);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = 512;
  record.midiInput = &midi.GetEvents();
  Testing::CAllocationCounter counter;
  for (int block = 0; block < 8; ++block)
    Processor().Process(record);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST_F(CVSTAudioProcessorTest, TailAnswers)
{
  const std::pair<intptr_t, int> cases[] = {{0, 0}, {1, 0}, {4800, 4800}};
  for (const auto& [answer, tail] : cases)
  {
    control.config.tailAnswer = answer;
    Open();
    EXPECT_EQ(Processor().GetTailSize(), tail) << answer;
  }
}

TEST_F(CVSTAudioProcessorTest, MonoInputFeedsEveryPluginInput)
{
  Open();
  Initialize(64);
  CTestAudioStreams mono(1, 64);
  mono.Fill([](int, int k) { return 0.01f * static_cast<float>(k); });
  outputs.Resize(2, 64);
  DSP::FilterProcessRecord record;
  record.inputs = &mono.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = 64;
  Processor().Process(record);
  EXPECT_FLOAT_EQ(outputs.Get(1, 20), mono.Get(0, 20));
}

TEST_F(CVSTAudioProcessorTest, HostBypassDelaysByTheLatencyAndPassesMIDI)
{
  control.config.initialDelay = 5;
  Open();
  Initialize(128);
  Processor().SetBypass(true);
  ClearLog();
  MIDI::CBufferMIDITarget midiIn(4);
  midiIn.AddEvent(Event({0x90, 64, 90}, 2));
  MIDI::CBufferMIDITarget midiOut(4);
  Run(128, &midiIn, &midiOut);
  EXPECT_EQ(control.state.processCalls, 0);
  EXPECT_FLOAT_EQ(outputs.Get(0, 4), 0.0f);
  EXPECT_FLOAT_EQ(outputs.Get(0, 5 + 10), inputs.Get(0, 10));
  ASSERT_EQ(midiOut.GetStoredCount(), 1);
  EXPECT_EQ(midiOut.GetEvents().GetAt(0)->GetData()[1], 64);
}

// The latency the host serves is the initialDelay read when the plug-in
// reports a change (audioMasterIOChanged, here from its block) or starts
// again, not the field polled: a change the plug-in keeps to itself is seen
// only at its next start. Bypassed, the host delays by what it serves.
TEST_F(CVSTAudioProcessorTest, TheLatencyFollowsTheReportedInitialDelay)
{
  struct SCase
  {
    bool reports;
    int servedAfterTheBlock;
  } cases[] = {{true, 9}, {false, 3}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.reports);
    control.config.initialDelay = 3;
    Open();
    Initialize(128);
    EXPECT_EQ(Processor().GetLatency(), 3);
    control.state.nextInitialDelay = 9;
    control.state.reportDelayChange = c.reports;
    control.state.lastIOChangedAnswer = -1;
    Run(128);
    EXPECT_EQ(adapter->GetEffect()->initialDelay, 9);
    EXPECT_EQ(control.state.lastIOChangedAnswer, c.reports ? 1 : -1);
    EXPECT_EQ(Processor().GetLatency(), c.servedAfterTheBlock);
    Processor().SetBypass(true);
    Run(128);
    EXPECT_FLOAT_EQ(outputs.Get(0, c.servedAfterTheBlock + 10), inputs.Get(0, 10));
    Processor().SetBypass(false);
    Processor().Stop();
    Processor().Start();
    EXPECT_EQ(Processor().GetLatency(), 9);
  }
}

TEST_F(CVSTAudioProcessorTest, MIDIInputSysExAssembledAndRefusedEventsDoNotDropTheRest)
{
  Open();
  Initialize(256);
  MIDI::CBufferMIDITarget midi(8);
  midi.AddEvent(Event({0x90, 60, 100}, 1));
  midi.AddEvent(Event({0xF0, 0x41}, 2));
  midi.AddEvent(Event({0x10, 0x42, 0xF7}, 7));
  // Four bytes that are not SysEx data cannot travel: refused alone.
  midi.AddEvent(Event({0x90, 61, 100, 0x80}, 8));
  midi.AddEvent(Event({0x80, 60, 0}, 9));
  Run(256, &midi);
  ASSERT_EQ(control.state.eventsReceived, 3);
  EXPECT_EQ(control.state.midi[0][1], 60);
  EXPECT_EQ(control.state.eventTypes[1], VST2::kVstSysExType);
  EXPECT_EQ(control.state.sysexBytes[1], 5);
  EXPECT_EQ(control.state.deltas[1], 7);
  EXPECT_EQ(control.state.midi[2][0], 0x80);
}

TEST_F(CVSTAudioProcessorTest, EventsOfASlicedBlockArriveInTheirSlice)
{
  Open();
  Initialize(100);
  MIDI::CBufferMIDITarget midi(4);
  midi.AddEvent(Event({0x90, 60, 100}, 150));
  Run(250, &midi);
  ASSERT_EQ(control.state.eventsReceived, 1);
  EXPECT_EQ(control.state.deltas[0], 50);
}

TEST_F(CVSTAudioProcessorTest, PluginMIDIOutputWithSysExIsNotPadded)
{
  control.config.sendNotesPerBlock = 1;
  control.config.sendSysEx = true;
  Open();
  Initialize(64);
  MIDI::CBufferMIDITarget out(16);
  Run(64, nullptr, &out);
  EXPECT_EQ(control.state.lastSendAnswer, 1);
  // The note, then F0 7D 01 02 | 03 F7: six bytes in pieces of 4 and 2.
  ASSERT_EQ(out.GetStoredCount(), 3);
  EXPECT_EQ(out.GetEvents().GetAt(1)->GetSize(), 4);
  EXPECT_EQ(out.GetEvents().GetAt(2)->GetSize(), 2);
  EXPECT_EQ(out.GetEvents().GetAt(2)->GetData()[1], 0xF7);
}

TEST_F(CVSTAudioProcessorTest, TimeInfoFromTheTransport)
{
  control.config.askTime = true;
  Open();
  Initialize(64);
  // The first audioMasterGetTime asks for the record from the next block on.
  Run(64);
  Testing::CScriptedTransport transport(48000.0, 90.0, 0, 0);
  Run(64, nullptr, nullptr, &transport);
  EXPECT_EQ(control.state.lastTempo, 90.0);
  EXPECT_EQ(control.state.lastTimeSigNum, 4);
  const int flags = control.state.lastTimeFlags;
  EXPECT_EQ(flags & VST2::kVstTimeSigValid, 0);
  EXPECT_NE(flags & VST2::kVstTempoValid, 0);
  EXPECT_NE(flags & VST2::kVstTransportChanged, 0);
  EXPECT_NE(flags & VST2::kVstTransportPlaying, 0);
  Run(64, nullptr, nullptr, &transport);
  EXPECT_EQ(control.state.lastTimeFlags & VST2::kVstTransportChanged, 0);
}

TEST_F(CVSTAudioProcessorTest, SpeakerArrangementsByChannelCount)
{
  control.config.numInputs = 6;
  Open();
  Audio::Plugin::ProcessingSettings settings;
  settings.inputChannels = 6;
  settings.outputChannels = 2;
  Processor().Initialize(settings, 44100.0);
  EXPECT_EQ(control.state.lastSpeakerInType, VST2::kSpeakerArrUserDefined);
  EXPECT_EQ(control.state.lastSpeakerInChannels, 6);
  EXPECT_EQ(control.state.lastSpeakerOutType, VST2::kSpeakerArrStereo);
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

// Interleaved stereo: two streams of stride 2 over one buffer.
class CInterleavedStream : public DSP::IAudioStream
{
public:
  CInterleavedStream(float* data, int size) : m_data(data), m_size(size) {}
  const float* GetReadData() const override { return m_data; }
  float* GetWriteData() override { return m_data; }
  int GetSize() const override { return m_size; }
  int GetStride() const override { return 2; }
  bool IsSilent() const override { return false; }
  void SetSilent(bool) override {}

private:
  float* m_data;
  int m_size;
};

class CStreamPair : public DSP::IAudioStreams
{
public:
  CStreamPair(std::vector<float>& buffer, int frames)
      : m_left(buffer.data(), frames), m_right(buffer.data() + 1, frames)
  {}
  int GetCount() const override { return 2; }
  const DSP::IAudioStream* GetAt(int index) const override { return index == 0 ? &m_left : &m_right; }
  DSP::IAudioStream* GetAt(int index) override { return index == 0 ? &m_left : &m_right; }

private:
  CInterleavedStream m_left;
  CInterleavedStream m_right;
};

TEST_F(CVSTAudioProcessorTest, StridedStreamsGoThroughScratchBuffersInSlices)
{
  Open();
  Initialize(64);
  const int frames = 150;
  std::vector<float> in(2 * frames);
  std::vector<float> out(2 * frames, 9.0f);
  for (int k = 0; k < 2 * frames; ++k)
    in[static_cast<size_t>(k)] = 0.001f * static_cast<float>(k);
  CStreamPair inputs(in, frames);
  CStreamPair outputs(out, frames);
  DSP::FilterProcessRecord record;
  record.inputs = &inputs;
  record.outputs = &outputs;
  record.samplesCount = frames;
  Processor().Process(record);
  EXPECT_EQ(control.state.processCalls, 3);
  for (int k : {0, 63, 64, 149})
  {
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(2 * k)], in[static_cast<size_t>(2 * k)]) << k;
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(2 * k + 1)], in[static_cast<size_t>(2 * k + 1)]) << k;
  }
}

TEST_F(CVSTAudioProcessorTest, PluginMIDIBetweenBlocksArrivesInTheNextBlock)
{
  Open();
  Initialize(64);
  VST2::VstMidiEvent note{};
  note.type = VST2::kVstMidiType;
  note.byteSize = sizeof(note);
  note.midiData[0] = char(0x90);
  note.midiData[1] = 72;
  VST2::VstEvents block{};
  block.numEvents = 1;
  VST2::EventList(block)[0] = reinterpret_cast<VST2::VstEvent*>(&note);
  VST2::VstEvents* events = &block;
  EXPECT_EQ(VSTHostCallback(adapter->GetEffect(), VST2::audioMasterProcessEvents, 0, 0, events, 0), 1);
  MIDI::CBufferMIDITarget out(4);
  Run(64, nullptr, &out);
  ASSERT_EQ(out.GetStoredCount(), 1);
  EXPECT_EQ(out.GetEvents().GetAt(0)->GetData()[1], 72);
  // Sent during a block without an output target: lost, and the plug-in is
  // told so.
  control.config.sendNotesPerBlock = 1;
  Open();
  Initialize(64);
  Run(64);
  EXPECT_EQ(control.state.lastSendAnswer, 0);
}

TEST_F(CVSTAudioProcessorTest, APluginThatBypassesItselfIsToldAndStillCalled)
{
  control.config.canBypass = true;
  Open();
  Initialize(64);
  ClearLog();
  Processor().SetBypass(true);
  EXPECT_EQ(CountCalls(VST2::effSetBypass), 1);
  Run(64);
  EXPECT_EQ(control.state.processCalls, 1);
  EXPECT_TRUE(Processor().IsBypassed());
}

TEST_F(CVSTAudioProcessorTest, StateLockOnlyThroughTheExtension)
{
  Open();
  EXPECT_EQ(adapter->GetStateLock(), nullptr);
  control.config.extensionAnswer = kVSTExtensionTag;
  Open();
  ASSERT_NE(adapter->GetStateLock(), nullptr);
  ClearLog();
  adapter->GetStateLock()->Lock();
  adapter->GetStateLock()->Unlock();
  ASSERT_EQ(CountCalls(VST2::effVendorSpecific), 2);
  EXPECT_EQ(control.state.calls[0].opt, 2.0f);
  EXPECT_EQ(control.state.calls[1].opt, 3.0f);
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

// The editor's thread sends notes while blocks run: every note reaches the
// output, in the block it came in or the next one, none twice.
TEST_F(CVSTAudioProcessorTest, MIDIFromAnotherThreadWhileBlocksRun)
{
  Open();
  Initialize(64);
  constexpr int kNotes = 2000;
  VST2::VstMidiEvent note{};
  note.type = VST2::kVstMidiType;
  note.byteSize = sizeof(note);
  note.midiData[0] = char(0x90);
  note.midiData[1] = 60;
  VST2::VstEvents block{};
  block.numEvents = 1;
  VST2::EventList(block)[0] = reinterpret_cast<VST2::VstEvent*>(&note);
  VST2::AEffect* effect = adapter->GetEffect();
  std::atomic<bool> done{false};
  int accepted = 0;
  std::thread editor([&] {
    for (int i = 0; i < kNotes; ++i)
      accepted += static_cast<int>(VSTHostCallback(effect, VST2::audioMasterProcessEvents, 0, 0, &block, 0));
    done = true;
  });
  MIDI::CBufferMIDITarget out(16);
  while (!done)
    Run(64, nullptr, &out);
  editor.join();
  Run(64, nullptr, &out); // what came after the last block
  EXPECT_EQ(accepted, kNotes);
  EXPECT_EQ(out.GetStoredCount(), kNotes);
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

// One set as both inputs and outputs, contiguous or interleaved, over
// slices of the prepared size: every output sample is the plug-in's gain
// (0.5) of the input sample at the same place, and the channels are marked
// as written.
TEST_F(CVSTAudioProcessorTest, OneSetInPlaceIsReadAndWrittenThroughTheSameStreams)
{
  Open();
  Initialize(64);
  Processor().SetParameterValueAt(0, 0, 0.25);
  const int frames = 150;
  auto input = [](int channel, int k) { return 0.001f * static_cast<float>(k) + static_cast<float>(channel); };

  CTestAudioStreams contiguous(2, frames);
  contiguous.Fill(input);
  contiguous.Stream(1).SetSilent(true);
  std::vector<float> interleaved(2 * frames);
  for (int k = 0; k < frames; ++k)
    for (int c = 0; c < 2; ++c)
      interleaved[static_cast<size_t>(2 * k + c)] = input(c, k);
  CStreamPair pair(interleaved, frames);

  for (DSP::IAudioStreams* streams :
       {static_cast<DSP::IAudioStreams*>(&contiguous.Streams()), static_cast<DSP::IAudioStreams*>(&pair)})
  {
    const bool strided = streams == &pair;
    DSP::FilterProcessRecord record;
    record.inputs = streams;
    record.outputs = streams;
    record.samplesCount = frames;
    Processor().Process(record);
    for (int c = 0; c < 2; ++c)
    {
      EXPECT_FALSE(streams->GetAt(c)->IsSilent()) << strided << c;
      for (int k : {0, 63, 64, 149})
      {
        const float expected = !strided && c == 1 ? 0.0f : 0.5f * input(c, k);
        const float got = strided ? interleaved[static_cast<size_t>(2 * k + c)] : contiguous.Get(c, k);
        EXPECT_FLOAT_EQ(got, expected) << strided << c << k;
      }
    }
  }
}

// A block that fits in one call, in place: the sounding channels go to the
// plug-in straight, a silent one reads silence, whichever channel it is
// (the one-pass set-up gives up on it after the others were pointed).
TEST_F(CVSTAudioProcessorTest, AWholeBlockInPlaceWithASilentChannelIsReadAsSilence)
{
  Open();
  Initialize(64);
  Processor().SetParameterValueAt(0, 0, 0.25);
  auto input = [](int channel, int k) { return 0.001f * static_cast<float>(k) + static_cast<float>(channel) + 0.5f; };
  for (int silent : {-1, 0, 1})
  {
    CTestAudioStreams streams(2, 64);
    for (int round = 0; round < 2; ++round)
    {
      streams.Fill(input);
      if (silent >= 0)
        streams.Stream(silent).SetSilent(true);
      DSP::FilterProcessRecord record;
      record.inputs = &streams.Streams();
      record.outputs = &streams.Streams();
      record.samplesCount = 64;
      Processor().Process(record);
      for (int c = 0; c < 2; ++c)
      {
        EXPECT_FALSE(streams.Stream(c).IsSilent()) << silent << c;
        for (int k : {0, 31, 63})
          EXPECT_FLOAT_EQ(streams.Get(c, k), c == silent ? 0.0f : 0.5f * input(c, k)) << silent << round << c << k;
      }
    }
  }
}

// Two contiguous streams over the caller's memory, which a stream can be
// moved to.
class CAttachedPair : public DSP::IAudioStreams
{
public:
  CAttachedPair(float* left, float* right, int frames) : m_streams{{left, frames}, {right, frames}} {}
  void Attach(int index, float* memory) { m_streams[index].SetBuffer(memory); }
  int GetCount() const override { return 2; }
  const DSP::IAudioStream* GetAt(int index) const override { return &m_streams[index]; }
  DSP::IAudioStream* GetAt(int index) override { return &m_streams[index]; }

private:
  DSP::CAudioStream m_streams[2];
};

// Blocks in place one after another, each on streams changed since the one
// before (memory moved, another set, an interleaved set, a set with fewer
// streams than the plug-in has channels, MIDI with the block): each block is
// read and written where its streams are now, and its events arrive with it.
TEST_F(CVSTAudioProcessorTest, EachBlockInPlaceUsesItsStreamsAsTheyAreNow)
{
  Open();
  Initialize(64);
  Processor().SetParameterValueAt(0, 0, 0.25);
  auto input = [](int channel, int k) { return 0.001f * static_cast<float>(k) + static_cast<float>(channel) + 0.5f; };
  std::vector<float> left(64);
  std::vector<float> right(64);
  std::vector<float> other(64);
  CAttachedPair attached(left.data(), right.data(), 64);
  CTestAudioStreams second(2, 64);
  CTestAudioStreams mono(1, 64);
  std::vector<float> interleaved(2 * 64);
  CStreamPair pair(interleaved, 64);
  MIDI::CBufferMIDITarget midi(2);
  midi.AddEvent(Event({0x90, 60, 100}, 5));
  enum class EChange
  {
    kNone,
    kMemoryMoved,
    kOtherSet,
    kInterleaved,
    kMono,
    kWithMIDI
  };
  for (EChange change :
       {EChange::kNone, EChange::kMemoryMoved, EChange::kNone, EChange::kOtherSet, EChange::kNone,
        EChange::kInterleaved, EChange::kNone, EChange::kMono, EChange::kNone, EChange::kWithMIDI, EChange::kNone})
  {
    const int eventsBefore = control.state.eventsReceived;
    if (change == EChange::kMemoryMoved)
    {
      // The same stream over other memory.
      attached.Attach(0, other.data());
    }
    DSP::IAudioStreams* streams = &attached;
    if (change == EChange::kOtherSet)
      streams = &second.Streams();
    else if (change == EChange::kInterleaved)
      streams = &pair;
    else if (change == EChange::kMono)
      streams = &mono.Streams();
    const int channels = streams->GetCount();
    for (int c = 0; c < channels; ++c)
    {
      float* data = streams->GetAt(c)->GetWriteData();
      const int stride = streams->GetAt(c)->GetStride();
      for (int k = 0; k < 64; ++k)
        data[k * stride] = input(c, k);
    }
    DSP::FilterProcessRecord record;
    record.inputs = streams;
    record.outputs = streams;
    record.samplesCount = 64;
    record.midiInput = change == EChange::kWithMIDI ? &midi.GetEvents() : nullptr;
    Processor().Process(record);
    for (int c = 0; c < channels; ++c)
    {
      const DSP::IAudioStream& stream = *streams->GetAt(c);
      EXPECT_FALSE(stream.IsSilent()) << static_cast<int>(change) << c;
      for (int k : {0, 31, 63})
        EXPECT_FLOAT_EQ(stream.GetReadData()[k * stream.GetStride()], 0.5f * input(c, k))
            << static_cast<int>(change) << c << k;
    }
    EXPECT_EQ(control.state.eventsReceived - eventsBefore, change == EChange::kWithMIDI ? 1 : 0)
        << static_cast<int>(change);
  }
}

// The host's own sets, which count their changes, in place block after
// block: between blocks a stream's memory moves, the set grows (which moves
// every stream), a channel turns silent with its clearing deferred (its
// memory still holds the last samples), the set shrinks below the plug-in's
// channels and grows back, and another set is built where it was. Each
// block reads and writes the streams as they are now, never where the
// pointers of a block before pointed.
TEST_F(CVSTAudioProcessorTest, ChangesOfACountedSetBetweenBlocksInPlaceAreSeen)
{
  Open();
  Initialize(64);
  Processor().SetParameterValueAt(0, 0, 0.25);
  auto input = [](int channel, int k) { return 0.001f * static_cast<float>(k) + static_cast<float>(channel) + 0.5f; };
  enum class EChange
  {
    kNone,
    kMemoryMoved,
    kGrown,
    kSilencedDeferred,
    kShrunk,
    kRegrown,
    kRebuilt
  };
  std::optional<CTestAudioStreams> streams(std::in_place, 2, 64);
  for (EChange change : {EChange::kNone, EChange::kNone, EChange::kMemoryMoved, EChange::kNone, EChange::kGrown,
                         EChange::kNone, EChange::kSilencedDeferred, EChange::kShrunk, EChange::kRegrown,
                         EChange::kNone, EChange::kRebuilt, EChange::kNone})
  {
    SCOPED_TRACE(static_cast<int>(change));
    DSP::CDynamicAudioStreams& set = streams->Streams();
    const float* firstBefore = set.GetItem(0).GetReadData();
    int silent = -1;
    switch (change)
    {
    case EChange::kMemoryMoved:
      // Past the allocator's small blocks, so the memory cannot stay.
      set.GetItem(0).SetSize(1 << 16);
      ASSERT_NE(set.GetItem(0).GetReadData(), firstBefore);
      break;
    case EChange::kGrown:
      set.SetSize(3);
      set.GetItem(2).SetSize(64);
      ASSERT_NE(set.GetItem(0).GetReadData(), firstBefore);
      break;
    case EChange::kSilencedDeferred:
      silent = 1;
      set.GetItem(silent).SetDeferClearing(true);
      set.GetItem(silent).SetSilent(true);
      break;
    case EChange::kShrunk: set.SetSize(1); break;
    case EChange::kRegrown:
      set.SetSize(2);
      set.GetItem(1).SetSize(64);
      break;
    case EChange::kRebuilt:
      streams.reset();
      streams.emplace(2, 64);
      break;
    case EChange::kNone: break;
    }
    DSP::CDynamicAudioStreams& now = streams->Streams();
    const int channels = now.GetCount();
    for (int c = 0; c < channels; ++c)
      if (c != silent)
      {
        float* data = now.GetItem(c).GetWriteData();
        for (int k = 0; k < 64; ++k)
          data[k] = input(c, k);
      }
    DSP::FilterProcessRecord record;
    record.inputs = &now;
    record.outputs = &now;
    record.samplesCount = 64;
    Processor().Process(record);
    // The plug-in writes its two channels; a third stream keeps its input.
    for (int c = 0; c < channels; ++c)
    {
      EXPECT_FALSE(now.GetItem(c).IsSilent()) << c;
      const float gain = c == silent ? 0.0f : (c < 2 ? 0.5f : 1.0f);
      for (int k : {0, 31, 63})
        EXPECT_FLOAT_EQ(streams->Get(c, k), gain * input(c, k)) << c << " " << k;
    }
  }
}

// The first streams of another set, as a cell shows a plug-in that takes
// fewer channels than the block has.
class CFirstStreams : public DSP::IAudioStreams
{
public:
  CFirstStreams(DSP::IAudioStreams& source, int count) : m_source(source), m_count(count) {}
  int GetCount() const override { return m_count; }
  const DSP::IAudioStream* GetAt(int index) const override { return m_source.GetAt(index); }
  DSP::IAudioStream* GetAt(int index) override { return m_source.GetAt(index); }

private:
  DSP::IAudioStreams& m_source;
  int m_count;
};

// A mono-input, stereo-output plug-in on a stereo block in place, its input
// a window on the block's first stream: it reads that stream and writes
// both. The same with the window on another set, or on a silent stream: it
// reads what the window shows, never the output it writes.
TEST_F(CVSTAudioProcessorTest, AMonoInputPlugInReadsTheStreamItsInputWindowShows)
{
  control.config.numInputs = 1;
  control.config.numOutputs = 2;
  Open();
  Initialize(64);
  enum class EInput
  {
    kFirstOutput,
    kOtherSet,
    kSilentFirstOutput
  };
  for (EInput source : {EInput::kFirstOutput, EInput::kOtherSet, EInput::kSilentFirstOutput, EInput::kFirstOutput})
  {
    SCOPED_TRACE(static_cast<int>(source));
    CTestAudioStreams block(2, 64);
    block.Fill([](int channel, int k) { return 0.01f * static_cast<float>(k) + static_cast<float>(channel) + 1.0f; });
    CTestAudioStreams other(1, 64);
    other.Fill([](int, int k) { return -0.5f - 0.001f * static_cast<float>(k); });
    if (source == EInput::kSilentFirstOutput)
      block.Stream(0).SetSilent(true);
    CFirstStreams window(source == EInput::kOtherSet ? other.Streams() : block.Streams(), 1);
    const float expected[] = {source == EInput::kOtherSet ? other.Get(0, 40) : block.Get(0, 40), 0.0f};
    DSP::FilterProcessRecord record;
    record.inputs = &window;
    record.outputs = &block.Streams();
    record.samplesCount = 64;
    Processor().Process(record);
    // Unity gain on input 0; output 1 has no input.
    for (int c = 0; c < 2; ++c)
    {
      EXPECT_FALSE(block.Stream(c).IsSilent()) << c;
      EXPECT_FLOAT_EQ(block.Get(c, 40), expected[c]) << c;
    }
  }
}

} // namespace
} // namespace Korva::Audio::VSTHost
