// One block after another as a host hands them: the component keeps what
// it set up for the host's buffers while they stay the same, so each test
// changes one thing between blocks that must reach the core all the same
// (buffers, length, silence flags, a bus, the transport, the latency).
#include "Common/KorvaExt/VST3Plugin/CRestartRecorder.h"
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "KorvaExt/VST3Plugin/CVST3Controller.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace KorvaExt::VST3Plugin;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
using Korva::Audio::VST3Host::CVST3EventList;
using Korva::Audio::VST3Host::CVST3ParameterChanges;
using Korva::Audio::VST3Host::TVST3Ptr;
using KorvaExt::VST3Plugin::Testing::CRestartRecorder;
using KorvaExt::VSTPlugin::Testing::CVSTTestCore;

constexpr int32 kBlock = 64;

// The test core (output = input x 0.5) that also records the silent flags
// and lengths of its streams as each block begins, and can leave the flags
// changed.
class CSilenceProbeCore final : public CVSTTestCore
{
public:
  IFilter* Clone() const override { return new CSilenceProbeCore(); }

  // Per block: input 0, input 1, output 0, output 1 (true: silent).
  std::vector<std::vector<bool>> seen;
  // Per block: the length of input 0 and of output 0.
  std::vector<std::pair<int, int>> sizes;
  // What the next block does after its work: marks output 1 silent and
  // writes into input 0 (which clears its flag).
  bool silenceOutput1 = false;
  bool writeInput0 = false;

protected:
  void DoProcess(const Korva::Audio::DSP::FilterProcessRecord& record) override
  {
    std::vector<bool> flags;
    for (const Korva::Audio::DSP::IAudioStreams* streams : {record.inputs, record.outputs})
      for (int c = 0; c < 2; ++c)
        flags.push_back(streams != nullptr && c < streams->GetCount() && streams->GetAt(c)->IsSilent());
    seen.push_back(flags);
    sizes.emplace_back(record.inputs->GetAt(0)->GetSize(), record.outputs->GetAt(0)->GetSize());
    CVSTTestCore::DoProcess(record);
    if (silenceOutput1)
      record.outputs->GetAt(1)->SetSilent(true);
    if (writeInput0)
      record.inputs->GetAt(0)->GetWriteData();
  }
};

struct SReleaser
{
  void operator()(CVST3Plug* plug) const { plug->release(); }
};

// The component over the probe core with four host buffers per direction,
// two of them in the bus (three on the output side when a test widens it).
class CVST3PlugProcessingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    core = new CSilenceProbeCore();
    MakePlug(core);
  }

  // A new component over the core (which it owns), set up and processing,
  // with the host buffers bound.
  void MakePlug(CVSTTestCore* over)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    record.core = over;
    record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
    plug.reset(new CVST3Plug(record));
    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plug->setActive(true), kResultOk);
    ASSERT_EQ(plug->setProcessing(true), kResultOk);
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputPointers;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputPointers;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
  }

  // Every input buffer 0.5 but first's, 0.25; the outputs 7 before the
  // block. The core halves: 0.125 and 0.25 out.
  void Refill(int first = 0)
  {
    for (auto& channel : in)
      std::fill(channel.begin(), channel.end(), 0.5f);
    std::fill(in[static_cast<size_t>(first)].begin(), in[static_cast<size_t>(first)].end(), 0.25f);
    for (auto& channel : out)
      std::fill(channel.begin(), channel.end(), 7.0f);
  }

  tresult Run()
  {
    Refill();
    return plug->process(data);
  }

  CSilenceProbeCore* core = nullptr;
  std::unique_ptr<CVST3Plug, SReleaser> plug;
  // One frame over the block: the refused longer block comes with buffers
  // as long as it says, as a host's do.
  std::vector<std::vector<float>> in = std::vector<std::vector<float>>(4, std::vector<float>(kBlock + 1));
  std::vector<std::vector<float>> out = std::vector<std::vector<float>>(4, std::vector<float>(kBlock + 1));
  float* inputPointers[2] = {in[0].data(), in[1].data()};
  float* outputPointers[3] = {out[0].data(), out[1].data(), out[2].data()};
  AudioBusBuffers inputBus{};
  AudioBusBuffers outputBus{};
  ProcessData data{};
};

// Hosts may hand other buffers (in the same pointer arrays or new ones), or
// another length, in any block: each block reads and writes the ones it is
// given, whatever the last one used.
TEST_F(CVST3PlugProcessingTest, EachBlockUsesTheBuffersItIsGiven)
{
  struct SCase
  {
    const char* name;
    int inputBuffer;  // 0 or 2: the pair of input buffers the bus lists
    int outputBuffer; // 0 or 2
    bool newArrays;   // the bus lists them in pointer arrays of its own
    int32 frames;
  };
  const SCase cases[] = {
      {"same buffers", 0, 0, false, kBlock},
      {"new inputs", 2, 0, false, kBlock},
      {"new outputs", 2, 2, false, kBlock},
      {"back, in new arrays", 0, 0, true, kBlock},
      {"shorter block", 0, 0, false, kBlock / 2},
      {"all new, shorter", 2, 2, false, kBlock / 4},
      {"same again", 2, 2, false, kBlock / 4},
  };
  ASSERT_EQ(Run(), kResultOk);
  for (const SCase& c : cases)
  {
    float* inputs[2] = {in[c.inputBuffer].data(), in[c.inputBuffer + 1].data()};
    float* outputs[2] = {out[c.outputBuffer].data(), out[c.outputBuffer + 1].data()};
    if (c.newArrays)
    {
      inputBus.channelBuffers32 = inputs;
      outputBus.channelBuffers32 = outputs;
    }
    else
    {
      inputBus.channelBuffers32 = inputPointers;
      outputBus.channelBuffers32 = outputPointers;
      std::copy(inputs, inputs + 2, inputPointers);
      std::copy(outputs, outputs + 2, outputPointers);
    }
    data.numSamples = c.frames;
    // Only the bus's first channel holds 0.25: a stale buffer reads 0.5.
    Refill(c.inputBuffer);
    ASSERT_EQ(plug->process(data), kResultOk) << c.name;
    const std::vector<float>& written = out[static_cast<size_t>(c.outputBuffer)];
    EXPECT_EQ(core->sizes.back(), std::make_pair(int{c.frames}, int{c.frames})) << c.name;
    EXPECT_FLOAT_EQ(written[0], 0.125f) << c.name;
    EXPECT_FLOAT_EQ(written[static_cast<size_t>(c.frames - 1)], 0.125f) << c.name;
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(c.outputBuffer + 1)][static_cast<size_t>(c.frames - 1)], 0.25f) << c.name;
    if (c.frames < kBlock)
    {
      EXPECT_FLOAT_EQ(written[static_cast<size_t>(c.frames)], 7.0f) << c.name << ": nothing past the block";
    }
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(2 - c.outputBuffer)][0], 7.0f)
        << c.name << ": the buffers of another block stay untouched";
  }
  inputBus.channelBuffers32 = inputPointers;
  outputBus.channelBuffers32 = outputPointers;
}

// The host's silence flags may change while its buffers stay, and the core
// may leave a flag other than the host's: every block starts from the
// host's flags of that block.
TEST_F(CVST3PlugProcessingTest, EachBlockStartsFromTheHostsSilence)
{
  struct SStep
  {
    const char* name;
    uint64 inputFlags;
    bool silenceOutput1;
    bool writeInput0;
    std::vector<bool> seen; // input 0, input 1, output 0, output 1
  };
  const SStep steps[] = {
      {"input 0 silent", 0b01, true, true, {true, false, false, false}},
      {"the same flags after the core changed them", 0b01, false, false, {true, false, false, false}},
      {"none silent", 0b00, false, false, {false, false, false, false}},
      {"input 1 silent", 0b10, true, false, {false, true, false, false}},
      {"the same flags again", 0b10, false, false, {false, true, false, false}},
  };
  for (const SStep& step : steps)
  {
    inputBus.silenceFlags = step.inputFlags;
    core->silenceOutput1 = step.silenceOutput1;
    core->writeInput0 = step.writeInput0;
    ASSERT_EQ(Run(), kResultOk) << step.name;
    ASSERT_FALSE(core->seen.empty());
    EXPECT_EQ(core->seen.back(), step.seen) << step.name;
    EXPECT_EQ(outputBus.silenceFlags, 0u) << step.name << ": both outputs are the core's";
  }
}

// A host channel the core does not write is zeroed and flagged silent in
// every block, also when the host filled it and cleared its flag in between
// without changing any buffer.
TEST_F(CVST3PlugProcessingTest, ChannelsTheCoreDoesNotWriteAreZeroedEveryBlock)
{
  outputBus.numChannels = 3;
  for (int block = 0; block < 3; ++block)
  {
    outputBus.silenceFlags = ~uint64{0};
    ASSERT_EQ(Run(), kResultOk);
    EXPECT_FLOAT_EQ(out[2][0], 0.0f) << block;
    EXPECT_FLOAT_EQ(out[2][kBlock - 1], 0.0f) << block;
    EXPECT_FLOAT_EQ(out[0][0], 0.125f) << block;
    EXPECT_EQ(outputBus.silenceFlags, uint64{0b100}) << block;
  }
  // Back to the core's two channels: the third is the host's again.
  outputBus.numChannels = 2;
  outputBus.silenceFlags = ~uint64{0};
  ASSERT_EQ(Run(), kResultOk);
  EXPECT_FLOAT_EQ(out[2][0], 7.0f);
  EXPECT_EQ(outputBus.silenceFlags, 0u);
}

// A bus the host switches off between blocks is read no more, though it
// hands the same buffers.
TEST_F(CVST3PlugProcessingTest, ABusSwitchedOffBetweenBlocksIsNotRead)
{
  ASSERT_EQ(Run(), kResultOk);
  EXPECT_FLOAT_EQ(out[1][0], 0.25f);
  ASSERT_EQ(plug->activateBus(kAudio, kInput, 0, false), kResultOk);
  ASSERT_EQ(Run(), kResultOk);
  EXPECT_FLOAT_EQ(out[1][0], 0.0f) << "no input: silence";
  ASSERT_EQ(plug->activateBus(kAudio, kInput, 0, true), kResultOk);
  ASSERT_EQ(Run(), kResultOk);
  EXPECT_FLOAT_EQ(out[1][0], 0.25f);
}

// A block of no samples carries the host's parameter changes all the same
// (hosts flush parameters so); one longer than prepared is refused.
TEST_F(CVST3PlugProcessingTest, BlocksWithoutSamplesCarryParameterChanges)
{
  TVST3Ptr<CVST3ParameterChanges> changes(new CVST3ParameterChanges({}));
  ASSERT_TRUE(changes->AddPoint(1, 0, 0.75));
  data.inputParameterChanges = changes.Get();
  data.numSamples = 0;
  EXPECT_EQ(plug->process(data), kResultOk);
  EXPECT_NEAR(plug->GetController().getParamNormalized(1), 0.75, 1e-6);
  data.inputParameterChanges = nullptr;
  data.numSamples = kBlock + 1;
  EXPECT_EQ(plug->process(data), kResultFalse);
  data.numSamples = kBlock;
  EXPECT_EQ(Run(), kResultOk);
  EXPECT_FLOAT_EQ(out[1][0], 0.25f);
}

// Hosts hand lists with every block, empty in most: whichever of the two is
// empty or missing, what the other brings reaches the core in its block.
TEST_F(CVST3PlugProcessingTest, EachBlockReadsWhicheverHostListBringsSomething)
{
  enum class EList
  {
    kMissing,
    kEmpty,
    kFilled
  };
  const EList kinds[] = {EList::kMissing, EList::kEmpty, EList::kFilled};
  double value = 0.5;
  for (EList changesKind : kinds)
    for (EList eventsKind : kinds)
    {
      SCOPED_TRACE(testing::Message() << "changes " << static_cast<int>(changesKind) << ", events "
                                      << static_cast<int>(eventsKind));
      TVST3Ptr<CVST3ParameterChanges> changes(new CVST3ParameterChanges({}));
      TVST3Ptr<CVST3EventList> input(new CVST3EventList(4));
      TVST3Ptr<CVST3EventList> output(new CVST3EventList(4));
      const double before = plug->GetController().getParamNormalized(1);
      value = value == 0.5 ? 0.75 : 0.5;
      if (changesKind == EList::kFilled)
      {
        ASSERT_TRUE(changes->AddPoint(1, 0, value));
      }
      if (eventsKind == EList::kFilled)
      {
        Event note{};
        note.type = Event::kNoteOnEvent;
        note.sampleOffset = 3;
        note.noteOn.pitch = 62;
        note.noteOn.velocity = 0.5f;
        input->addEvent(note);
      }
      data.inputParameterChanges = changesKind == EList::kMissing ? nullptr : changes.Get();
      data.inputEvents = eventsKind == EList::kMissing ? nullptr : input.Get();
      data.outputEvents = output.Get();
      ASSERT_EQ(Run(), kResultOk);
      EXPECT_NEAR(plug->GetController().getParamNormalized(1), changesKind == EList::kFilled ? value : before, 1e-6);
      ASSERT_EQ(output->getEventCount(), eventsKind == EList::kFilled ? 1 : 0);
      if (eventsKind == EList::kFilled)
      {
        EXPECT_EQ(output->GetAt(0).sampleOffset, 3);
        EXPECT_EQ(output->GetAt(0).noteOn.pitch, 62);
      }
    }
  data.inputParameterChanges = nullptr;
  data.inputEvents = nullptr;
  data.outputEvents = nullptr;
}

// The MIDI output's musical positions follow the transport of each block:
// playing, stopped (no position) and playing again from the same place.
TEST_F(CVST3PlugProcessingTest, MIDIOutputPositionsFollowEachBlocksTransport)
{
  TVST3Ptr<CVST3EventList> input(new CVST3EventList(4));
  TVST3Ptr<CVST3EventList> output(new CVST3EventList(4));
  Event note{};
  note.type = Event::kNoteOnEvent;
  note.sampleOffset = 24;
  note.noteOn.pitch = 60;
  note.noteOn.velocity = 0.5f;
  input->addEvent(note);
  ProcessContext playing{};
  playing.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
  playing.tempo = 120.0;
  playing.projectTimeMusic = 4.0;
  playing.sampleRate = 48000.0;
  ProcessContext stopped = playing;
  stopped.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
  data.inputEvents = input.Get();
  data.outputEvents = output.Get();
  // 120 beats a minute at 48 kHz: a quarter note is 24000 samples.
  const double playingPosition = 4.0 + 24.0 / 24000.0;
  struct SStep
  {
    ProcessContext* context;
    double position;
  };
  for (const SStep& step : {SStep{&playing, playingPosition}, SStep{&stopped, 0.0}, SStep{nullptr, 0.0},
                            SStep{&playing, playingPosition}, SStep{&playing, playingPosition}})
  {
    data.processContext = step.context;
    output->Clear();
    ASSERT_EQ(Run(), kResultOk);
    ASSERT_EQ(output->getEventCount(), 1);
    EXPECT_DOUBLE_EQ(output->GetAt(0).ppqPosition, step.position);
  }
  data.inputEvents = nullptr;
  data.outputEvents = nullptr;
  data.processContext = nullptr;
}

// A latency the core changes in a block reaches the host once, at the next
// tick, and getLatencySamples answers it from then on.
TEST_F(CVST3PlugProcessingTest, ALatencyChangedInABlockIsToldOnceAtTheNextTick)
{
  TVST3Ptr<CRestartRecorder> handler(new CRestartRecorder());
  ASSERT_EQ(plug->GetController().setComponentHandler(handler.Get()), kResultOk);
  plug->OnTimer();
  const int before = handler->Count(kLatencyChanged);
  core->latency = 32;
  ASSERT_EQ(Run(), kResultOk);
  plug->OnTimer();
  EXPECT_EQ(plug->getLatencySamples(), 32u);
  EXPECT_EQ(handler->Count(kLatencyChanged), before + 1);
  ASSERT_EQ(Run(), kResultOk);
  plug->OnTimer();
  EXPECT_EQ(handler->Count(kLatencyChanged), before + 1) << "told once";
  plug->GetController().setComponentHandler(nullptr);
}

// The host may ask for the tail at any time, on its main thread: a core that
// publishes its tail is read there, only when the host asks, and no block
// reads it; any other core's tail is kept as each block leaves it. An
// endless tail is kInfiniteTail.
TEST_F(CVST3PlugProcessingTest, TheHostReadsThePublishedTailOrTheOneTheLastBlockLeft)
{
  using KorvaExt::VSTPlugin::Testing::CVSTPublishingTestCore;
  const struct
  {
    bool publishes;
    int tail;
    uint32 answer;
  } cases[] = {{false, 0, 0u}, {false, 300, 300u}, {false, -1, kInfiniteTail},
               {true, 0, 0u},  {true, 300, 300u},  {true, -1, kInfiniteTail}};
  for (const auto& c : cases)
  {
    CVSTPublishingTestCore* publishing = c.publishes ? new CVSTPublishingTestCore() : nullptr;
    CVSTTestCore* tailCore = c.publishes ? publishing : new CVSTTestCore();
    ASSERT_NO_FATAL_FAILURE(MakePlug(tailCore));
    ASSERT_EQ(Run(), kResultOk);
    tailCore->tail = c.tail;
    if (publishing != nullptr)
      publishing->published = c.tail;
    const int readsBefore = tailCore->tailReads.load();
    for (int block = 0; block < 3; ++block)
      ASSERT_EQ(Run(), kResultOk);
    EXPECT_EQ(tailCore->tailReads.load() - readsBefore, c.publishes ? 0 : 3) << c.publishes << " " << c.tail;
    if (publishing != nullptr)
    {
      EXPECT_EQ(publishing->publishedReads.load(), 0) << "read before the host asked";
    }
    EXPECT_EQ(plug->getTailSamples(), c.answer) << c.publishes << " " << c.tail;
  }
}
// Blocks the component does not process (before the host's setup, or
// longer than it set up) hand back silence, not what the host left in its
// buffers.
TEST(CVST3PlugOutputsTest, BlocksThatAreNotProcessedAreSilent)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = new CSilenceProbeCore();
  record.packageInfo = &PluginsFilters::TrellionDefinition::GetPackageInfo();
  std::unique_ptr<CVST3Plug, SReleaser> plug(new CVST3Plug(record));
  constexpr int32 kLong = 4 * kBlock;
  std::vector<std::vector<float>> out(2, std::vector<float>(kLong));
  std::vector<float> in(kLong, 0.5f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out[0].data(), out[1].data()};
  AudioBusBuffers inputBus;
  inputBus.numChannels = 2;
  inputBus.channelBuffers32 = inputs;
  AudioBusBuffers outputBus;
  outputBus.numChannels = 2;
  outputBus.channelBuffers32 = outputs;
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inputBus;
  data.outputs = &outputBus;
  auto expectSilence = [&](const char* when, int32 frames) {
    for (auto& channel : out)
      std::fill(channel.begin(), channel.end(), std::numeric_limits<float>::quiet_NaN());
    data.numSamples = frames;
    EXPECT_EQ(plug->process(data), kResultFalse) << when;
    for (const auto& channel : out)
      EXPECT_EQ(std::count(channel.begin(), channel.begin() + frames, 0.0f), frames) << when;
    EXPECT_EQ(outputBus.silenceFlags, 3u) << when;
  };
  expectSilence("before any setup", kBlock);
  ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  ASSERT_EQ(plug->setActive(true), kResultOk);
  ASSERT_EQ(plug->setProcessing(true), kResultOk);
  expectSilence("longer than the setup's blocks", kLong);
}
} // namespace
