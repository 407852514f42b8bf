/*
 * Drives a VST3 audio processor against a scriptable test plug-in and checks what each side
 * receives. A test describes the plug-in's buses, parameters and behaviour, has the fixture build
 * and prepare a processor, runs blocks through it, and then compares the output streams with the
 * log the plug-in keeps of its process calls. That log is shared with other threads and is read
 * under its lock. The order matters: the description is set before the instance is created,
 * preparation empties the list of calls, and a test that loops over cases releases everything
 * before it creates the next plug-in.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/CScriptedTransport.h"
#include "Support/CountingAllocator.h"
#include "Support/TestAudioStreams.h"

#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaTests::VST3::EArrangements;
using KorvaTests::VST3::SBus;
using KorvaTests::VST3::SProcessCall;
using KorvaTests::VST3::STestConfig;
using KorvaTests::VST3::STestParam;
using Steinberg::Vst::Event;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ProcessContext;

// The plain range ends at 2.0, so the factor applied to the samples is twice the normalized value:
// 0.25 halves the signal and 0.5 leaves it unchanged. Tests that only look at timing or routing
// use 0.5 and can compare input and output directly.
STestParam Gain(double normalized)
{
  STestParam gain;
  gain.id = 0;
  gain.title = "Gain";
  gain.defaultNormalized = normalized;
  gain.plainMax = 2.0;
  return gain;
}

class CVST3AudioProcessorTest : public ::testing::Test
{
protected:
  // Each processor probes under its own class id, so that tests with other
  // bus layouts do not share a cached probe.
  void Create(const std::function<void(STestConfig&)>& configure = nullptr)
  {
    // The module comes first because its control object carries the configuration. The ASSERT only
    // leaves this helper, not the calling test, which goes on with whatever was built so far.
    m_module = STestModule::Open();
    ASSERT_NE(m_module.control, nullptr);
    // Runs before the instance exists, so that the plug-in and the probe of the processor's
    // constructor find the buses and parameters already in their final form.
    if (configure)
      configure(m_module.control->config);
    m_instance = SInstance::Create(*m_module.module);
    // Static, so the number keeps rising across all tests of the process and across the rounds of
    // a looping test. A member would start again at 1 with each fixture and repeat class ids.
    static int serial = 0;
    const std::string classId = m_instance.classIdText + "-" + std::to_string(++serial);
    m_processor = std::make_unique<CVST3AudioProcessor>(m_instance.processor.Get(), m_instance.component.Get(),
                                                        m_instance.controller.Get(), classId);
  }
  void Initialize(int maxBlockSize, int inputChannels = -1, int configuration = -1)
  {
    // The two defaults of -1 leave the channel limit and the configuration index open, so the
    // processor chooses the layout itself.
    Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = maxBlockSize;
    settings.inputChannels = inputChannels;
    settings.ioConfigurationIndex = configuration;
    m_processor->Initialize(settings, 44100.0);
    // Drops any process calls logged during preparation, so tests can count calls from zero. Only
    // the calls are cleared: the setup, activation and state counters stay for the test of the
    // preparation.
    std::lock_guard<std::mutex> guard(Log().lock);
    Log().calls.clear();
  }
  void TearDown() override
  {
    // Null when a test built its own processor or has already called TearDown at the end of a loop
    // round. In the second case the whole method runs twice, so Terminate must bear a repeated
    // call.
    if (m_processor)
      m_processor->ReleaseInterfaces();
    // The processor was given pointers taken from the instance, so it has to be gone before the
    // instance is terminated.
    m_processor.reset();
    m_instance.Terminate();
  }
  // Hands out the log without locking it. Callers take its lock themselves, or use Calls for a
  // copy.
  KorvaTests::VST3::STestLog& Log() { return m_module.control->log; }
  // Returns a copy, so the assertions that follow run without the lock and later blocks do not
  // change what is being compared. Pointers within a call still refer to the streams of the test
  // and are only good for comparing while those streams stay as they were.
  std::vector<SProcessCall> Calls()
  {
    std::lock_guard<std::mutex> guard(Log().lock);
    return Log().calls;
  }
  // Waits up to timeout for the log to satisfy done, read under its lock
  // (the plug-in writes it on the message-loop and update threads).
  template <typename TDone>
  void WaitForLog(TDone done, std::chrono::milliseconds timeout)
  {
    // A timeout is not reported: the method just returns, and the caller has to assert what it
    // waited for. The condition is tested before the deadline, so it is looked at once even with a
    // timeout of zero.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
      {
        // The guard lives in its own block so that the lock is free during the sleep. Holding it
        // there would keep out the very threads whose entries are awaited.
        std::lock_guard<std::mutex> guard(Log().lock);
        if (done(Log()))
          return;
      }
      if (std::chrono::steady_clock::now() >= deadline)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void Run(CTestAudioStreams& inputs, CTestAudioStreams& outputs, int samples,
           const CTestMIDIEvents* midi = nullptr, Audio::MIDI::IMIDITarget* midiOut = nullptr,
           const Audio::MIDI::ITransportInfo* transport = nullptr)
  {
    RunBlock(*m_processor, inputs, outputs, samples, midi, midiOut, transport);
  }
  // For tests that care about events and parameter points only: the audio streams are local and
  // their output is discarded. They are built anew on each call, so consecutive blocks may come
  // with different stream addresses.
  void RunMIDI(const CTestMIDIEvents& midi, int samples = 64, CTestMIDIEvents* out = nullptr)
  {
    CTestAudioStreams inputs(2, samples);
    CTestAudioStreams outputs(2, samples);
    Run(inputs, outputs, samples, &midi, out);
  }

  // Members are destroyed in reverse order, so the processor goes before the instance and the
  // instance before the module whose code it runs.
  STestModule m_module;
  SInstance m_instance;
  std::unique_ptr<CVST3AudioProcessor> m_processor;
};

TEST_F(CVST3AudioProcessorTest, PreparationSetsUpTheChosenLayoutWithinTheChannelLimit)
{
  // The main bus needs 2 channels and the side chain 2 more. A limit of 2 therefore leaves the
  // side chain off, while 4 has room for both and -1 sets no limit.
  struct SCase
  {
    int inputLimit;
    bool sideChainActive;
  } cases[] = {{2, false}, {-1, true}, {4, true}};
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.inputLimit);
    Create([](STestConfig& config) {
      config.inputs = {SBus{2, true, "Main"}, SBus{2, true, "Side"}};
      config.arrangements = EArrangements::kAny;
      config.maxChannelsPerBus = 2;
    });
    // A block size of 0 means none was given, for which the plug-in is expected to be set up with
    // 1024 samples.
    Initialize(0, c.inputLimit);
    std::lock_guard<std::mutex> guard(Log().lock);
    EXPECT_EQ(Log().lastSetup.maxSamplesPerBlock, 1024);
    EXPECT_EQ(Log().lastSetup.sampleRate, 44100.0);
    EXPECT_EQ(Log().lastSetup.symbolicSampleSize, Steinberg::Vst::kSample32);
    // Two input buses and one output bus make three activations. The side chain is the second
    // entry, and it is expected to be logged even when it is switched off.
    ASSERT_EQ(Log().activations.size(), 3u);
    EXPECT_TRUE(Log().activations[0].active);
    EXPECT_EQ(Log().activations[1].active, c.sideChainActive);
    EXPECT_EQ(Log().setActiveTrue, 1);
    EXPECT_EQ(Log().setProcessingTrue, 1);
    // The mutex is not recursive, so TearDown runs with the log unlocked: a plug-in call made
    // during the release that logs under this lock would otherwise wait for its own thread
    // forever. The lock is taken again afterwards because the guard unlocks it at the end of the
    // round.
    Log().lock.unlock();
    TearDown();
    Log().lock.lock();
  }
}

TEST_F(CVST3AudioProcessorTest, AConfigurationIndexOutOfRangeFallsBackToTheBestMatch)
{
  Create();
  // Valid indexes run from 0 to count - 1, so count itself is the smallest one out of range. Index
  // 3 is tried first and must be honoured; the second Initialize on the same processor must then
  // not keep that layout.
  const int count = m_processor->GetProcessInfo().GetIOConfigurations().GetCount();
  Initialize(256, -1, 3);
  EXPECT_EQ(m_processor->GetCurrentIOConfiguration().GetInputsInfo().GetCount(), 3);
  Initialize(256, -1, count);
  EXPECT_EQ(m_processor->GetCurrentIOConfiguration().GetInputsInfo().GetCount(),
            m_processor->GetProcessInfo().GetInputsInfo().GetCount());
}

// Without component or processor nothing is probed: the processor answers
// an empty configuration instead of reaching through null.
TEST_F(CVST3AudioProcessorTest, WithoutAPlugInProcessorTheConfigurationIsEmpty)
{
  // Create is bypassed because it would pass the real component and processor. m_processor stays
  // null, and TearDown then only terminates the instance.
  m_module = STestModule::Open();
  m_instance = SInstance::Create(*m_module.module);
  CVST3AudioProcessor processor(nullptr, nullptr, m_instance.controller.Get(), "no-processor");
  EXPECT_EQ(processor.GetProcessInfo().GetIOConfigurations().GetCount(), 0);
  EXPECT_EQ(processor.GetCurrentIOConfiguration().GetInputsInfo().GetCount(), 0);
  EXPECT_EQ(processor.GetLatency(), 0);
  EXPECT_EQ(processor.GetTailSize(), 0);
  // From here on nothing is compared: preparing, processing a block and releasing just have to get
  // through without a plug-in processor to call.
  processor.Initialize(Audio::Plugin::ProcessingSettings(), 48000.0);
  CTestAudioStreams inputs(2, 64);
  CTestAudioStreams outputs(2, 64);
  RunBlock(processor, inputs, outputs, 64);
  processor.ReleaseInterfaces();
}

// A plug-in prepared for N samples never gets more: longer blocks go in
// pieces of at most N (1024 when none was given), the events of each piece
// timed from its start, the channels advanced with it.
TEST_F(CVST3AudioProcessorTest, LongBlocksGoInPiecesOfThePreparedSize)
{
  // Each case lists the block length split by hand: 2500 samples with no size given are 1024 +
  // 1024 + 452, and 1100 prepared for 512 are 512 + 512 + 76. A block of exactly the prepared size
  // must stay one call, with no empty piece after it.
  struct SCase
  {
    int prepared;
    int block;
    std::vector<int> pieces;
  } cases[] = {
      {0, 2500, {1024, 1024, 452}},
      {512, 1100, {512, 512, 76}},
      {256, 256, {256}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.prepared);
    // A normalized 0.5 is a factor of 1, so the output must equal the input ramp and every sample
    // names its own position.
    Create([](STestConfig& config) { config.params = {Gain(0.5)}; });
    Initialize(c.prepared);
    CTestAudioStreams inputs(2, c.block);
    CTestAudioStreams outputs(2, c.block);
    inputs.Fill([](int, int k) { return static_cast<float>(k); });
    CTestMIDIEvents midi;
    // Placed on the last sample, so it belongs to the last piece. In the first case sample 2499
    // less the 2048 of the two earlier pieces gives offset 451, which is 452 - 1.
    midi.Add(c.block - 1, {0x90, 60, 100});
    Run(inputs, outputs, c.block, &midi);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), c.pieces.size());
    int offset = 0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
      EXPECT_EQ(calls[i].numSamples, c.pieces[i]);
      // Compares addresses, not samples: the plug-in must read straight from the host's stream,
      // moved on by the pieces already done, and not from a copy.
      EXPECT_EQ(calls[i].firstInput, inputs.Stream(0).GetReadData() + offset);
      offset += c.pieces[i];
    }
    ASSERT_EQ(calls.back().events.size(), 1u);
    EXPECT_EQ(calls.back().events[0].sampleOffset, c.pieces.back() - 1);
    EXPECT_EQ(outputs.Get(1, c.block - 1), static_cast<float>(c.block - 1));
    // The next round's Create replaces module and instance, so the processor that uses them must
    // be released first. A failed ASSERT skips this, and the fixture's own TearDown then does it.
    TearDown();
  }
}

TEST_F(CVST3AudioProcessorTest, AnEventInTheSecondPieceIsTimedFromItsStart)
{
  Create();
  Initialize(0);
  CTestAudioStreams inputs(2, 2500);
  CTestAudioStreams outputs(2, 2500);
  CTestMIDIEvents midi;
  // The second piece covers samples 1024 to 2047, so the event belongs there at 1500 - 1024 = 476.
  midi.Add(1500, {0x90, 60, 100});
  Run(inputs, outputs, 2500, &midi);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].events.empty());
  ASSERT_EQ(calls[1].events.size(), 1u);
  EXPECT_EQ(calls[1].events[0].sampleOffset, 476);
}

// An event timed before its piece counts at the start and the scan goes on:
// stopping there would hold it and every later event back for good.
TEST_F(CVST3AudioProcessorTest, AnEventTimedBeforeThePieceIsDeliveredAtItsStart)
{
  Create();
  Initialize(0);
  CTestMIDIEvents midi;
  midi.Add(-3, {0x90, 60, 100});
  midi.Add(10, {0x80, 60, 0});
  RunMIDI(midi);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].events.size(), 2u);
  EXPECT_EQ(calls[0].events[0].sampleOffset, 0);
  EXPECT_EQ(calls[0].events[1].sampleOffset, 10);
}

TEST_F(CVST3AudioProcessorTest, TheGainOfThePlugInAndAMonoOutputCopiedToTheHostChannels)
{
  Create([](STestConfig& config) {
    config.params = {Gain(0.25)};
    config.outputs = {SBus{1, true, "Mono"}};
    config.arrangements = EArrangements::kAny;
  });
  // The default configuration: the buses as the plug-in starts.
  Initialize(128, -1, 0);
  CTestAudioStreams inputs(2, 128);
  CTestAudioStreams outputs(2, 128);
  // The second input channel is a constant 5.0, which would show as 2.5 if it reached an output.
  // Both host channels must instead carry the first input halved, 0.05 * k.
  inputs.Fill([](int channel, int k) { return channel == 0 ? 0.1f * k : 5.0f; });
  Run(inputs, outputs, 128);
  for (int k : {0, 7, 127})
  {
    EXPECT_FLOAT_EQ(outputs.Get(0, k), 0.05f * k);
    EXPECT_FLOAT_EQ(outputs.Get(1, k), 0.05f * k);
  }
}

// Interleaved stereo: two streams of stride 2 over one buffer.
class CInterleavedStream : public Audio::DSP::IAudioStream
{
public:
  // Does not own the samples. The size counts frames, so with a stride of 2 the last one read lies
  // at data[2 * (size - 1)].
  CInterleavedStream(float* data, int size) : m_data(data), m_size(size) {}
  const float* GetReadData() const override { return m_data; }
  float* GetWriteData() override { return m_data; }
  int GetSize() const override { return m_size; }
  int GetStride() const override { return 2; }
  // Never silent, and SetSilent keeps nothing, so a processor that only marks this stream silent
  // without writing zeros leaves the old samples standing.
  bool IsSilent() const override { return false; }
  void SetSilent(bool) override {}

private:
  float* m_data;
  int m_size;
};

class CInterleavedPair : public Audio::DSP::IAudioStreams
{
public:
  // The buffer must hold at least 2 * frames floats and must not be reallocated while the pair is
  // in use, since both streams keep raw pointers into it. The right channel starts one float after
  // the left.
  CInterleavedPair(std::vector<float>& buffer, int frames)
      : m_left(buffer.data(), frames), m_right(buffer.data() + 1, frames)
  {}
  int GetCount() const override { return 2; }
  const Audio::DSP::IAudioStream* GetAt(int index) const override { return index == 0 ? &m_left : &m_right; }
  Audio::DSP::IAudioStream* GetAt(int index) override { return index == 0 ? &m_left : &m_right; }

private:
  CInterleavedStream m_left;
  CInterleavedStream m_right;
};

// Outputs written in place need no copy; interleaved ones, in a block right
// after such a one, still get the plug-in's output from its scratch.
TEST_F(CVST3AudioProcessorTest, InterleavedOutputsAfterInPlaceOnesGetThePlugInsOutput)
{
  Create([](STestConfig& config) { config.params = {Gain(0.25)}; });
  Initialize(64);
  CTestAudioStreams inputs(2, 64);
  CTestAudioStreams outputs(2, 64);
  // With the gain at one half, channel 1 at frame 9 gives 0.01 * (9 + 1) * 0.5 = 0.05.
  inputs.Fill([](int channel, int k) { return 0.01f * static_cast<float>(k + channel); });
  Run(inputs, outputs, 64);
  EXPECT_FLOAT_EQ(outputs.Get(1, 9), 0.05f);

  std::vector<float> in(2 * 64);
  // Filled with 9.0, a value the plug-in cannot produce from these inputs, so a sample that was
  // never written stands out.
  std::vector<float> out(2 * 64, 9.0f);
  for (size_t k = 0; k < in.size(); ++k)
    in[k] = 0.01f * static_cast<float>(k);
  CInterleavedPair interleavedIn(in, 64);
  CInterleavedPair interleavedOut(out, 64);
  // The record is filled in by hand because Run takes only CTestAudioStreams, which cannot stand
  // for interleaved memory.
  Audio::DSP::FilterProcessRecord record;
  record.inputs = &interleavedIn;
  record.outputs = &interleavedOut;
  record.samplesCount = 64;
  m_processor->Process(record);
  // Positions 0 and 1 are both channels of the first frame, 64 is the left one of frame 32, and
  // 127 is the right one of the last frame.
  for (size_t k : {size_t{0}, size_t{1}, size_t{64}, size_t{127}})
    EXPECT_FLOAT_EQ(out[k], 0.5f * in[k]) << k;
}

// Quiet blocks (no value changed, no events, every output in place)
// between blocks that carry something from the host: each change still
// reaches the plug-in in its own block, and the quiet ones carry none.
// (What the plug-in sends is looked for in every block; the test module
// sends it in all its blocks or in none, see the tests of its events and
// written values.)
TEST_F(CVST3AudioProcessorTest, EachChangeBetweenQuietBlocksArrivesWithItsBlock)
{
  // Second in the parameter list with id 7, so index and id differ: the host sets it by index 1,
  // and the plug-in must be told id 7.
  STestParam other;
  other.id = 7;
  other.plainMax = 10.0;
  Create([&](STestConfig& config) { config.params = {Gain(0.25), other}; });
  Initialize(64);
  enum class EChange { kNone, kValue, kNoteIn, kStridedOutputs };
  CTestAudioStreams inputs(2, 64);
  inputs.Fill([](int channel, int k) { return 0.01f * static_cast<float>(k + channel); });
  for (EChange change : {EChange::kNone, EChange::kValue, EChange::kNone, EChange::kNoteIn, EChange::kNone,
                         EChange::kStridedOutputs, EChange::kNone})
  {
    SCOPED_TRACE(static_cast<int>(change));
    // The log grows over the whole test, so each round counts from here. Exactly one more call
    // also shows that quiet blocks are not skipped.
    const size_t before = Calls().size();
    if (change == EChange::kValue)
      m_processor->SetParameterValueAt(1, 0, 5.0);
    CTestMIDIEvents in;
    if (change == EChange::kNoteIn)
      in.Add(3, {0x90, 60, 100});
    CTestAudioStreams outputs(2, 64);
    std::vector<float> interleaved(2 * 64, 9.0f);
    CInterleavedPair strided(interleaved, 64);
    if (change == EChange::kStridedOutputs)
    {
      Audio::DSP::FilterProcessRecord record;
      record.inputs = &inputs.Streams();
      record.outputs = &strided;
      record.samplesCount = 64;
      m_processor->Process(record);
    }
    else
      Run(inputs, outputs, 64, &in);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), before + 1);
    const SProcessCall& call = calls.back();
    // Checked in every round, so a change that arrives a block late fails in the quiet block after
    // it as well as in its own.
    ASSERT_EQ(call.points.size(), change == EChange::kValue ? 1u : 0u);
    if (!call.points.empty())
    {
      EXPECT_EQ(call.points[0].id, 7u);
    }
    EXPECT_EQ(call.events.size(), change == EChange::kNoteIn ? 1u : 0u);
    // The audio is checked in each round too, at the first and last sample of both channels. Frame
    // k of channel c lies at 2 * k + c in the interleaved buffer.
    for (int c = 0; c < 2; ++c)
      for (int k : {0, 63})
      {
        const float got = change == EChange::kStridedOutputs ? interleaved[static_cast<size_t>(2 * k + c)]
                                                             : outputs.Get(c, k);
        EXPECT_FLOAT_EQ(got, 0.5f * inputs.Get(c, k)) << c << " " << k;
      }
  }
}

// Blocks after each kind of change of the host's streams, with an unchanged
// block after each: the plug-in reads and writes the streams where they are
// now, the whole block and nothing past it, and the outputs sound. The
// streams hold two blocks, so a pointer left from the second piece of a long
// block or from a set that moved shows as samples written in the wrong half.
TEST_F(CVST3AudioProcessorTest, EachBlockPointsThePlugInAtItsStreamsAsTheyAreNow)
{
  // Stereo buses, so that every channel the plug-in has is a host stream.
  Create([](STestConfig& config) {
    config.params = {Gain(0.25)};
    config.maxChannelsPerBus = 2;
  });
  Initialize(64);
  constexpr int kBlock = 64;
  constexpr int kHeld = 2 * kBlock;
  enum class EChange
  {
    kNone,
    kInputMoved,
    kOutputMoved,
    kOtherOutputSet,
    kOutputsRebuiltInPlace,
    kInputSilenced,
    kOutputSilenced,
    kLongBlock,
    kInPlace,
    kInPlaceMoved,
    kInterleavedOutputs,
  };
  // Other samples in every block, so that memory a stream left shows.
  int block = 0;
  // Captures block by reference, so the same call gives new values once block is incremented. The
  // expected output is computed from it instead of read back from the streams, which matters where
  // the plug-in overwrites its input.
  const auto input = [&block](int channel, int k) {
    return 0.01f * static_cast<float>(k + 3 * channel + 1) + static_cast<float>(block);
  };
  CTestAudioStreams inputs(2, kHeld);
  // An optional, because emplace destroys the set and builds a new one in the same storage. The
  // address of the set then stays the same although its streams are new, so comparing that address
  // alone would miss the change.
  std::optional<CTestAudioStreams> outputs(std::in_place, 2, kHeld);
  CTestAudioStreams otherOutputs(2, kHeld);
  CTestAudioStreams* target = &*outputs;
  for (EChange change :
       {EChange::kNone, EChange::kNone, EChange::kInputMoved, EChange::kNone, EChange::kOutputMoved, EChange::kNone,
        EChange::kOtherOutputSet, EChange::kNone, EChange::kOutputsRebuiltInPlace, EChange::kNone,
        EChange::kInputSilenced, EChange::kNone, EChange::kOutputSilenced, EChange::kNone, EChange::kLongBlock,
        EChange::kNone, EChange::kInPlace, EChange::kInPlace, EChange::kInPlaceMoved, EChange::kInPlace,
        EChange::kNone, EChange::kInterleavedOutputs, EChange::kNone})
  {
    SCOPED_TRACE(static_cast<int>(change));
    ++block;
    int frames = kBlock;
    switch (change)
    {
    case EChange::kInputMoved:
      // Growing beyond the room the stream has and shrinking back is meant to leave it with other
      // memory, while its object and its size are as before. Only the data pointer can tell the
      // difference.
      inputs.Stream(0).SetSize(4096);
      inputs.Stream(0).SetSize(kHeld);
      break;
    // The other channel: the first has the room already.
    case EChange::kInPlaceMoved:
      inputs.Stream(1).SetSize(4096);
      inputs.Stream(1).SetSize(kHeld);
      break;
    case EChange::kOutputMoved:
      target->Stream(0).SetSize(4096);
      target->Stream(0).SetSize(kHeld);
      break;
    case EChange::kOtherOutputSet:
      target = &otherOutputs;
      break;
    case EChange::kOutputsRebuiltInPlace:
      // By now target points at otherOutputs, so nothing here uses the old streams when they are
      // destroyed.
      outputs.emplace(2, kHeld);
      target = &*outputs;
      break;
    case EChange::kOutputSilenced:
      target->Stream(1).SetSilent(true);
      break;
    case EChange::kLongBlock:
      frames = kHeld;
      break;
    default:
      break;
    }
    // What a host writes before each block, through GetWriteData.
    inputs.Fill(input);
    target->Fill([](int, int) { return 9.0f; });
    // Set after Fill, so the stream holds nonzero samples while marked silent. The output of
    // channel 0 must still be zero: the mark counts, not the memory.
    if (change == EChange::kInputSilenced)
      inputs.Stream(0).SetSilent(true);
    const float silencedInput = change == EChange::kInputSilenced ? 0.0f : 1.0f;
    if (change == EChange::kInPlace || change == EChange::kInPlaceMoved)
    {
      // Input and output are one set. The first frames must be halved exactly once, and the second
      // half of the streams must still hold what Fill wrote.
      Run(inputs, inputs, frames);
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kHeld; ++k)
          ASSERT_FLOAT_EQ(inputs.Get(c, k), k < frames ? 0.5f * input(c, k) : input(c, k)) << c << " " << k;
      continue;
    }
    if (change == EChange::kInterleavedOutputs)
    {
      // Holds two blocks of frames as well, so everything from frame 64 on must keep its 9.0.
      std::vector<float> interleaved(2 * kHeld, 9.0f);
      CInterleavedPair strided(interleaved, kHeld);
      Audio::DSP::FilterProcessRecord record;
      record.inputs = &inputs.Streams();
      record.outputs = &strided;
      record.samplesCount = frames;
      m_processor->Process(record);
      for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kHeld; ++k)
          ASSERT_FLOAT_EQ(interleaved[static_cast<size_t>(2 * k + c)], k < frames ? 0.5f * input(c, k) : 9.0f)
              << c << " " << k;
      continue;
    }
    Run(inputs, *target, frames);
    // The long block's last piece starts a block in.
    const SProcessCall call = Calls().back();
    // A long block of 128 frames is processed as two pieces of 64 and the last call starts at
    // frame 64. For an ordinary block this is 0 and the pointers must be the start of the streams.
    const int lastPiece = frames - kBlock;
    EXPECT_EQ(call.firstOutput, target->Stream(0).GetReadData() + lastPiece);
    // For a silent input the plug-in may be handed a different buffer, so the address is left open
    // and only the resulting zeros are checked below.
    if (change != EChange::kInputSilenced)
    {
      EXPECT_EQ(call.firstInput, inputs.Stream(0).GetReadData() + lastPiece);
    }
    for (int c = 0; c < 2; ++c)
    {
      // Holds for each change, also after the output was marked silent before the block: a mark
      // left on would make the host ignore real samples.
      EXPECT_FALSE(target->Stream(c).IsSilent()) << c;
      const float scale = c == 0 ? silencedInput : 1.0f;
      for (int k = 0; k < kHeld; ++k)
        ASSERT_FLOAT_EQ(target->Get(c, k), k < frames ? 0.5f * scale * input(c, k) : 9.0f) << c << " " << k;
    }
  }
}

// A plug-in that writes into its inputs and clears the channel pointers it
// was handed still gets, in every later block, the host's streams and
// silence on the inputs the host does not provide (an auxiliary bus here).
TEST_F(CVST3AudioProcessorTest, APlugInThatWritesIntoWhatItIsHandedGetsItAnewEveryBlock)
{
  Create([](STestConfig& config) {
    config.params = {Gain(0.25)};
    config.inputs = {SBus{2, true, "Main In"}, SBus{2, true, "Aux In"}};
    config.outputs = {SBus{2, true, "Main Out"}, SBus{2, true, "Aux Out"}};
    config.maxChannelsPerBus = 2;
    config.scribbleAfterProcess = true;
  });
  Initialize(64);
  // Two input channels against four outputs: the main bus is fed by the host, and the auxiliary
  // input has no host stream behind it.
  CTestAudioStreams inputs(2, 64);
  CTestAudioStreams outputs(4, 64);
  // The first block cannot show the problem, since the plug-in writes into its buffers only after
  // processing. A silent buffer that is not cleared again would be heard on outputs 2 and 3 from
  // the second block on.
  for (int block = 0; block < 4; ++block)
  {
    SCOPED_TRACE(block);
    const auto input = [block](int channel, int k) { return 0.01f * static_cast<float>(k + channel) + block; };
    inputs.Fill(input);
    outputs.Fill([](int, int) { return 9.0f; });
    Run(inputs, outputs, 64);
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 64; ++k)
        ASSERT_FLOAT_EQ(outputs.Get(c, k), c < 2 ? 0.5f * input(c, k) : 0.0f) << c << " " << k;
  }
}

TEST_F(CVST3AudioProcessorTest, ChangedValuesReachThePlugInOnceAtTheStartOfTheNextBlock)
{
  STestParam other;
  other.id = 7;
  other.plainMax = 10.0;
  Create([&](STestConfig& config) { config.params = {Gain(0.5), other}; });
  Initialize(64);
  // Set as a plain value by index. With a plain maximum of 10.0 the plug-in must see the
  // normalized 5.0 / 10.0 = 0.5 under id 7.
  m_processor->SetParameterValueAt(1, 0, 5.0);
  CTestMIDIEvents none;
  RunMIDI(none);
  // A second block without changes, to show that the value is sent once and not repeated.
  RunMIDI(none);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[0].points.size(), 1u);
  EXPECT_EQ(calls[0].points[0].id, 7u);
  EXPECT_EQ(calls[0].points[0].offset, 0);
  EXPECT_DOUBLE_EQ(calls[0].points[0].value, 0.5);
  EXPECT_TRUE(calls[1].points.empty());
}

TEST_F(CVST3AudioProcessorTest, AValueThePlugInWritesComesBackAsAChangeOfTheNextBlock)
{
  STestParam meter;
  meter.id = 3;
  Create([&](STestConfig& config) {
    config.params = {Gain(0.5), meter};
    config.outputParamId = 3;
    config.outputParamValue = 0.75;
  });
  Initialize(64);
  CTestMIDIEvents none;
  RunMIDI(none);
  // Index 1 is the parameter with id 3. The host's value has to be updated by the time the block
  // returns.
  EXPECT_DOUBLE_EQ(m_processor->GetHostParameters().GetNormalizedValue(1), 0.75);
  // Stops the plug-in from writing the value again, so the point seen in the second block can only
  // come from the host side.
  m_module.control->config.outputParamId = Steinberg::Vst::kNoParamId;
  RunMIDI(none);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[1].points.size(), 1u);
  EXPECT_EQ(calls[1].points[0].id, 3u);
  EXPECT_DOUBLE_EQ(calls[1].points[0].value, 0.75);
  // The controller hears of it on the update thread, through one pass.
  WaitForLog([](const KorvaTests::VST3::STestLog& log) { return !log.controllerSets.empty(); },
             std::chrono::milliseconds(1000));
  // WaitForLog also returns on a timeout, so the count is asserted here: one entry for the one
  // change, and made on another thread than the one that ran the blocks.
  std::lock_guard<std::mutex> guard(Log().lock);
  ASSERT_EQ(Log().controllerSets.size(), 1u);
  EXPECT_NE(Log().controllerSets[0].thread, std::this_thread::get_id());
}

// The host's MIDI as the plug-in receives it: notes as events, controllers
// through its MIDI mapping, program changes onto its program parameter.
TEST_F(CVST3AudioProcessorTest, MIDIConversionTable)
{
  STestParam target;
  target.id = 12;
  STestParam program;
  program.id = 20;
  program.flags = ParameterInfo::kIsProgramChange;
  program.stepCount = 10;
  // A pointId of 0 means that no parameter point is expected, which is why both parameters of the
  // test have other ids. The pitch bend row has low byte 0x00 and high byte 0x40, so 0x40 * 128 =
  // 8192 out of 16383, slightly more than one half. Program 5 of a parameter with 10 steps is 5 /
  // 10 = 0.5, while program 11 lies beyond the steps and must be dropped.
  struct SCase
  {
    const char* name;
    std::vector<uint8_t> bytes;
    bool mapping;
    int eventType; // -1: no event
    Steinberg::Vst::ParamID pointId;
    double pointValue;
  } cases[] = {
      {"note on", {0x90, 60, 127}, false, Event::kNoteOnEvent, 0, 0.0},
      {"note on velocity 0", {0x91, 60, 0}, false, Event::kNoteOffEvent, 0, 0.0},
      {"poly pressure", {0xA0, 60, 64}, false, Event::kPolyPressureEvent, 0, 0.0},
      {"mapped controller", {0xB0, 7, 100}, true, -1, 12, 100.0 / 127.0},
      {"unmapped controller", {0xB0, 7, 100}, false, -1, 0, 0.0},
      {"pitch bend centre", {0xE0, 0x00, 0x40}, true, -1, 12, 8192.0 / 16383.0},
      {"channel pressure", {0xD0, 64}, true, -1, 12, 64.0 / 127.0},
      {"program 5 of 10", {0xC0, 5}, false, -1, 20, 0.5},
      {"program 11 of 10", {0xC0, 11}, false, -1, 0, 0.0},
      {"clock", {0xF8}, true, -1, 0, 0.0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Create([&](STestConfig& config) {
      config.params = {target, program};
      config.offerMidiMapping = c.mapping;
      config.offerUnitInfo = true;
      // Three different sources lead to the same parameter 12. The assignments are present in
      // every case; whether the plug-in offers its mapping at all is what the mapping flag
      // switches.
      config.midiAssignments = {{0, 7, 12}, {0, Steinberg::Vst::kPitchBend, 12}, {0, Steinberg::Vst::kAfterTouch, 12}};
    });
    Initialize(64);
    CTestMIDIEvents midi;
    midi.events.emplace_back();
    midi.events[0].SetSize(static_cast<int>(c.bytes.size()));
    std::copy(c.bytes.begin(), c.bytes.end(), midi.events[0].GetWritableData());
    // A time other than 0, so that an event or point placed at the block start by default would be
    // noticed.
    midi.events[0].SetTime(9);
    RunMIDI(midi);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].events.size(), c.eventType >= 0 ? 1u : 0u);
    if (c.eventType >= 0)
    {
      EXPECT_EQ(calls[0].events[0].type, c.eventType);
      EXPECT_EQ(calls[0].events[0].sampleOffset, 9);
    }
    ASSERT_EQ(calls[0].points.size(), c.pointId != 0 ? 1u : 0u);
    if (c.pointId != 0)
    {
      EXPECT_EQ(calls[0].points[0].id, c.pointId);
      EXPECT_EQ(calls[0].points[0].offset, 9);
      EXPECT_NEAR(calls[0].points[0].value, c.pointValue, 1e-12);
    }
    TearDown();
  }
}

TEST_F(CVST3AudioProcessorTest, ASplitSystemExclusiveMessageArrivesWhole)
{
  Create();
  Initialize(64);
  CTestMIDIEvents midi;
  // Three pieces of four bytes, of which only the first begins with 0xF0. The message ends at 0xF7
  // in the last piece, the two bytes behind it must not be taken along, and the joined message
  // carries the time of the piece that completed it, 3.
  midi.Add(1, {0xF0, 0x7E, 0x01, 0x02});
  midi.Add(2, {0x03, 0x04, 0x05, 0x06});
  midi.Add(3, {0x07, 0xF7, 0x55, 0x66});
  RunMIDI(midi);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].sysEx.size(), 1u);
  EXPECT_EQ(calls[0].sysEx[0], (std::vector<Steinberg::uint8>{0xF0, 0x7E, 1, 2, 3, 4, 5, 6, 7, 0xF7}));
  EXPECT_EQ(calls[0].events[0].sampleOffset, 3);
}

// A block's messages beyond the reserved buffers are dropped whole; the
// processor says how many, as the host's message log reads it.
TEST_F(CVST3AudioProcessorTest, SystemExclusiveMessagesBeyondTheRoomAreCountedForTheLog)
{
  using KorvaExt::VST3Plugin::VST3Utils::CVST3MIDITarget;
  Create();
  Initialize(64);
  // The count is read through the interface the host would look for, so the test also fails if the
  // processor stops implementing it.
  const auto* counting = dynamic_cast<const Audio::Plugin::IDroppedMIDIEvents*>(m_processor.get());
  ASSERT_NE(counting, nullptr);
  CTestMIDIEvents midi;
  // Each event is a complete message from 0xF0 to 0xF7, so two more than the reserved number means
  // two dropped, not one message cut short.
  for (int message = 0; message < CVST3MIDITarget::kReservedMessages + 2; ++message)
    midi.Add(message, {0xF0, 0x7E, static_cast<uint8_t>(message), 0xF7});
  RunMIDI(midi);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sysEx.size(), static_cast<size_t>(CVST3MIDITarget::kReservedMessages));
  EXPECT_EQ(counting->GetDroppedMIDIEventsCount(), 2);
}

// The plug-in's System Exclusive output in pieces of 4 bytes; the last piece
// carries only what is left, no zero bytes after the end.
TEST_F(CVST3AudioProcessorTest, ThePlugInsEventsReachTheMIDIOutput)
{
  Create([](STestConfig& config) {
    config.sysExOutBytes = 6;
    config.noteOutPerBlock = true;
  });
  Initialize(64);
  CTestMIDIEvents none;
  CTestMIDIEvents out;
  RunMIDI(none, 64, &out);
  // Six bytes make a piece of 4 and a piece of 2, and the note follows as the third event. The
  // first piece must begin with 0xF0 and the second must end with 0xF7.
  ASSERT_EQ(out.events.size(), 3u);
  EXPECT_EQ(out.events[0].GetSize(), 4);
  EXPECT_EQ(out.events[0].GetData()[0], 0xF0);
  EXPECT_EQ(out.events[1].GetSize(), 2);
  EXPECT_EQ(out.events[1].GetData()[0], 5);
  EXPECT_EQ(out.events[1].GetData()[1], 0xF7);
  EXPECT_EQ(out.events[1].GetTime(), 3.0);
  EXPECT_EQ(out.events[2].GetData()[0], 0x92);
  EXPECT_EQ(out.events[2].GetData()[1], 64);
  EXPECT_EQ(out.events[2].GetData()[2], 64);
}

// 120 BPM in 6/8: 441 samples are 0.02 quarter notes whatever the time
// signature; a bar is 3 quarter notes long.
TEST_F(CVST3AudioProcessorTest, TheTransportAdvancesByQuarterNotesInEachPiece)
{
  Create();
  Initialize(441);
  CScriptedTransport transport(44100.0, 120.0, 6, 8);
  // Just before a bar line: the second piece starts at 2.99 + 0.02 = 3.01, past the bar at 3.0, so
  // its bar position must have moved on as well.
  transport.quarterNotes = 2.99;
  CTestAudioStreams inputs(2, 882);
  CTestAudioStreams outputs(2, 882);
  Run(inputs, outputs, 882, nullptr, nullptr, &transport);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  const ProcessContext& first = calls[0].context;
  const ProcessContext& second = calls[1].context;
  // Bits outside the mask are not checked here. Of those inside it, 0x0C must be clear and the
  // rest set.
  EXPECT_EQ(first.state & 0x2E0E, 0x2E02u);
  EXPECT_NE(first.state & ProcessContext::kSystemTimeValid, 0u);
  EXPECT_EQ(first.timeSigNumerator, 6);
  EXPECT_EQ(second.projectTimeSamples, 441);
  EXPECT_NEAR(second.projectTimeMusic, 3.01, 1e-12);
  EXPECT_DOUBLE_EQ(second.barPositionMusic, 3.0);
  // System time is in nanoseconds, and 441 samples at 44100 Hz last 10 ms, which is 1e7. The
  // second piece must not simply repeat the time of the first.
  EXPECT_NEAR(static_cast<double>(second.systemTime - first.systemTime), 1e7, 1.0);
}

TEST_F(CVST3AudioProcessorTest, BypassedWithoutABypassParameterTheInputComesOutDelayed)
{
  STestParam other;
  other.id = 7;
  Create([&](STestConfig& config) {
    config.latency = 3;
    config.params = {other};
  });
  Initialize(64);
  m_processor->SetBypass(true);
  EXPECT_TRUE(m_processor->IsBypassed());
  // Changed while bypassed, to see that the plug-in still learns of it.
  m_processor->SetParameterValueAt(0, 0, 0.5);
  CTestAudioStreams inputs(2, 64);
  CTestAudioStreams outputs(2, 64);
  inputs.Fill([](int, int k) { return static_cast<float>(k + 1); });
  CTestMIDIEvents midi;
  midi.Add(5, {0x90, 60, 100});
  CTestMIDIEvents out;
  Run(inputs, outputs, 64, &midi, &out);
  // With a latency of 3 the first three samples are silence, sample 3 is the first input value 1,
  // and sample 63 is input 60, whose value is 61.
  EXPECT_EQ(outputs.Get(0, 2), 0.0f);
  EXPECT_EQ(outputs.Get(0, 3), 1.0f);
  EXPECT_EQ(outputs.Get(1, 63), 61.0f);
  ASSERT_EQ(out.events.size(), 1u);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The plug-in is still called, but without samples, so that it receives the parameter change
  // while the audio is made by the delay alone. The note goes to the MIDI output.
  EXPECT_EQ(calls[0].numSamples, 0);
  ASSERT_EQ(calls[0].points.size(), 1u);
}

// The delay lines follow the plug-in while it runs, so the bypassed output
// goes on where the plug-in's delayed output stopped.
TEST_F(CVST3AudioProcessorTest, SwitchingToBypassKeepsTheTiming)
{
  Create([](STestConfig& config) {
    config.latency = 3;
    config.params = {Gain(0.5)};
  });
  Initialize(64);
  CTestAudioStreams inputs(2, 64);
  CTestAudioStreams outputs(2, 64);
  inputs.Fill([](int, int k) { return static_cast<float>(k + 1); });
  Run(inputs, outputs, 64);
  EXPECT_EQ(outputs.Get(0, 63), 61.0f);
  m_processor->SetBypass(true);
  // Continues the ramp of the first block, which ended at 64. The first bypassed samples must be
  // 62, 63 and 64 from the previous block and then 65, so a delay line that was empty at the
  // switch would show as zeros.
  inputs.Fill([](int, int k) { return static_cast<float>(k + 65); });
  Run(inputs, outputs, 64);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(outputs.Get(0, k), static_cast<float>(k + 62)) << k;
}

TEST_F(CVST3AudioProcessorTest, TheBypassParameterOfThePlugInIsItsBypass)
{
  STestParam bypass;
  bypass.id = 99;
  bypass.flags = ParameterInfo::kIsBypass | ParameterInfo::kCanAutomate;
  bypass.stepCount = 1;
  bypass.defaultNormalized = 0.7;
  Create([&](STestConfig& config) { config.params = {bypass}; });
  // A default of 0.7 already counts as bypassed, before any preparation and without a call of
  // SetBypass.
  EXPECT_TRUE(m_processor->IsBypassed());
  int changes = 0;
  CLambdaCommand count([&] { ++changes; });
  m_processor->GetBypassChangedEvent().AddListener(count);
  m_processor->SetBypass(false);
  EXPECT_FALSE(m_processor->IsBypassed());
  EXPECT_EQ(changes, 1);
  EXPECT_DOUBLE_EQ(m_processor->GetHostParameters().GetNormalizedValue(0), 0.0);
  // The same parameter changed from the plug-in's side, addressed by its id 99 and not by its
  // index. It must raise the event just as SetBypass did.
  m_processor->GetHostParameters().OnPerformEdit(99, 1.0);
  EXPECT_TRUE(m_processor->IsBypassed());
  EXPECT_EQ(changes, 2);
  // The listener is a local that refers to the local counter, while the processor lives on until
  // TearDown, so it must be taken off before the test returns.
  m_processor->GetBypassChangedEvent().RemoveListener(&count);
}

// With no block for 1.5 s processing counts as stopped, and a value changed
// then reaches the plug-in's processor through a call without samples.
TEST_F(CVST3AudioProcessorTest, AfterTheWatchdogChangesReachThePlugInWithoutBlocks)
{
  STestParam other;
  other.id = 7;
  Create([&](STestConfig& config) { config.params = {other}; });
  Initialize(64);
  m_processor->GetHostParameters().OnPerformEdit(7, 0.4);
  const auto start = std::chrono::steady_clock::now();
  // Waits far longer than the 1.5 s needed, so a slow machine does not fail the test. If no such
  // call comes, the size check on the calls below fails.
  WaitForLog([](const KorvaTests::VST3::STestLog& log) { return log.zeroSampleCalls != 0; }, std::chrono::seconds(4));
  const auto waited = std::chrono::steady_clock::now() - start;
  // Somewhat below 1.5 s, because the time without blocks may have begun shortly before start was
  // taken.
  EXPECT_GE(waited, std::chrono::milliseconds(1400));
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].numSamples, 0);
  ASSERT_EQ(calls[0].points.size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0].points[0].value, 0.4);
}

TEST_F(CVST3AudioProcessorTest, ProcessAllocatesNothingWithinThePreparedSize)
{
  STestParam other;
  other.id = 7;
  Create([&](STestConfig& config) {
    config.params = {Gain(0.5), other};
    // Recording a call stores its points and events in the log, which would allocate on the
    // measured thread and hide what the processor does.
    config.recordProcess = false;
    config.sysExOutBytes = 6;
    config.offerMidiMapping = true;
    config.midiAssignments = {{0, 7, 7}};
  });
  Initialize(256);
  CTestAudioStreams inputs(2, 256);
  CTestAudioStreams outputs(2, 256);
  // One event for each path through the conversion: a note, a controller that the mapping turns
  // into a parameter point, and a complete System Exclusive message.
  CTestMIDIEvents midi;
  midi.Add(1, {0x90, 60, 100});
  midi.Add(2, {0xB0, 7, 10});
  midi.Add(3, {0xF0, 1, 2, 0xF7});
  CTestMIDIEvents out;
  CScriptedTransport transport(44100.0);
  // One block runs before the counter exists, so that memory taken on first use, by the test's own
  // objects too, is not counted.
  Run(inputs, outputs, 256, &midi, &out, &transport);
  out.events.clear();
  CAllocationCounter counter;
  for (int block = 0; block < 10; ++block)
  {
    // The value differs from block to block, so the path that hands changes to the plug-in is
    // measured along with audio, events and transport.
    m_processor->SetParameterValueAt(1, 0, block * 0.1);
    Run(inputs, outputs, 256, &midi, &out, &transport);
    out.events.clear();
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}
} // namespace
} // namespace Korva::Testing::VST3
