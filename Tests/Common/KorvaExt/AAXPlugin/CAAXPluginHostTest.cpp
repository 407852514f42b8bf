// One AAX instance as a fake host drives it: initialisation from the host's
// stem formats, blocks through the process procedure with fake contexts
// (side chain, pass-through, zeroing, long blocks, MIDI), the host's
// notifications, parameters, the state chunk and its comparison.
#include "Common/KorvaExt/VSTPlugin/CVSTTestCore.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "KorvaExt/AAXPlugin/AAXStateChunk.h"
#include "KorvaExt/AAXPlugin/CAAXPluginParameters.h"
#include "KorvaExt/AAXPlugin/CAAXTransportInfo.h"
#include "Products/Trellion/TrellionDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

using namespace KorvaExt::AAXPlugin;

namespace {
namespace Definition = PluginsFilters::TrellionDefinition;
using PluginsFilters::EDeliverable;
// The same value goes to the constructor, to the chunk calls and into the id bytes of the chunks
// built here. If they differed, the chunks would be refused for their id and not for what a test
// is about.
constexpr uint32_t kChunkID = AAX::FourCC("vtrl");

// The host's side of an instance. It answers the stem formats chosen by the test and a fixed rate
// of 48000, and it keeps what the plug-in sends back, above all the algorithm pointer that the
// process procedure needs.
class CFakeController final : public AAX::AAX_IController
{
public:
  AAX::StemFormat input = 0x10002;
  AAX::StemFormat output = 0x10002;
  std::vector<int32_t> latencies;
  // Null until EffectInit posts the algorithm. The instance keeps the ownership, so the pointer is
  // valid only while the instance lives.
  void* posted = nullptr;
  // The comma expression stores the answer first and then returns 0 for success; the other fakes
  // do the same.
  AAX::Result GetInputStemFormat(AAX::StemFormat* format) const override { return *format = input, 0; }
  AAX::Result GetOutputStemFormat(AAX::StemFormat* format) const override { return *format = output, 0; }
  AAX::Result GetSampleRate(float* rate) const override { return *rate = 48000.0f, 0; }
  AAX::Result SetSignalLatency(int32_t samples) override { return latencies.push_back(samples), 0; }
  AAX::Result PostPacket(uint32_t field, const void* data, uint32_t size) override
  {
    // The packet's data is the pointer itself, not the algorithm, so exactly one pointer's size is
    // copied. Packets for other fields or of other sizes are accepted and dropped.
    if (field == AAX::kField_Algorithm && size == sizeof(posted))
      std::memcpy(&posted, data, size);
    return 0;
  }
  AAX::Result SendNotification(uint32_t, const void*, uint32_t) override { return 0; }
};

// One MIDI node that can serve as input and output at once: the packets offered to the plug-in and
// those it posts are kept in separate lists, so nothing sent comes back as input.
class CFakeNode final : public AAX::AAX_IMIDINode
{
public:
  std::vector<AAX::AAX_CMidiPacket> incoming;
  std::vector<AAX::AAX_CMidiPacket> sent;
  AAX::AAX_CMidiStream* GetNodeBuffer() override
  {
    // The stream is a view of the incoming list, which must not change while a block runs. Nothing
    // is taken out of the list, so a second block gets the same packets again.
    stream = {static_cast<uint32_t>(incoming.size()), incoming.data()};
    return &stream;
  }
  // Stores a copy, as the caller's packet need not live longer than the call.
  AAX::Result PostMIDIPacket(AAX::AAX_CMidiPacket* packet) override { return sent.push_back(*packet), 0; }

private:
  // A member, because GetNodeBuffer returns its address.
  AAX::AAX_CMidiStream stream;
};

// Puts touch, value and release requests into one list with the prefixes "t:", "v:" and "r:", so a
// test can check their order and not just their number.
struct SAutomation final : AAX::AAX_IAutomationDelegate
{
  std::vector<std::string> calls;
  AAX::Result PostTouchRequest(const char* id) override { return calls.push_back(std::string("t:") + id), 0; }
  AAX::Result PostReleaseRequest(const char* id) override { return calls.push_back(std::string("r:") + id), 0; }
  AAX::Result PostSetValueRequest(const char* id, double) override
  {
    return calls.push_back(std::string("v:") + id), 0;
  }
};

// Host buffers and a context over them.
struct SBlock
{
  // Inputs start at the given level and outputs at 9.0. A sample that the plug-in never wrote thus
  // cannot be mistaken for silence or for the passed input.
  SBlock(int inputs, int outputs, int frames, float level)
      : in(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(frames), level)),
        out(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(frames), 9.0f)), length(frames)
  {
    // The pointers are collected once the channel vectors have their final size; resizing a
    // channel later would leave them dangling.
    for (auto& channel : in)
      inPointers.push_back(channel.data());
    for (auto& channel : out)
      outPointers.push_back(channel.data());
    context.inputs = inPointers.data();
    context.outputs = outPointers.data();
    // The context points to members of this same block. A copied block would still refer to the
    // buffers and the length of the first one.
    context.bufferLength = &length;
  }
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
  std::vector<const float*> inPointers;
  std::vector<float*> outPointers;
  int32_t length;
  AAX::SAlgorithmContext context;
};

// Each test calls Make once, then runs blocks or calls the instance directly.
class CAAXPluginHost : public ::testing::Test
{
protected:
  void Make(EDeliverable deliverable, AAX::StemFormat input, AAX::StemFormat output)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    record.core = Definition::CreateCore(deliverable);
    record.productInfo = &Definition::GetProductInfo(deliverable);
    record.packageInfo = &Definition::GetPackageInfo();
    record.options = Definition::GetOptions(deliverable);
    instance = std::make_unique<CAAXPluginParameters>(record, kChunkID);
    // The formats must be in place before EffectInit, which chooses the layout from the host's
    // answers.
    controller.input = input;
    controller.output = output;
    ASSERT_EQ(instance->EffectInit(&controller, nullptr, &automation), AAX::AAX_SUCCESS);
    // Run passes this pointer on to the process procedure, so it has to be the instance's own
    // algorithm.
    ASSERT_EQ(controller.posted, &instance->GetAlgorithm());
  }

  void Run(SBlock& block, int times = 2)
  {
    // The context holds the address of a pointer to the algorithm. That pointer is local to Run,
    // so it is set anew for each call and must not be used after it.
    void* algorithm = controller.posted;
    block.context.algorithm = &algorithm;
    // Both entries are handed over and the second is null, so the procedure also has to cope with
    // an empty context.
    AAX::SAlgorithmContext* contexts[] = {&block.context, nullptr};
    for (int i = 0; i < times; ++i)
      CAAXPluginAlgo::AlgorithmProcessProc(contexts, contexts + 2);
  }

  // Members are destroyed in reverse order, so the instance goes first while the controller and
  // the automation delegate it was given still exist.
  CFakeController controller;
  SAutomation automation;
  std::unique_ptr<CAAXPluginParameters> instance;
};

TEST_F(CAAXPluginHost, StereoHostGetsTheSideChainLayoutAndPassesItsInput)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  // The layout with a side chain is chosen although the stem formats name only the main channels,
  // and the block names no side chain. The input must still pass unchanged.
  EXPECT_EQ(instance->GetAlgorithm().GetConfigurationIndex(), 1); // "SC Stereo"
  SBlock block(2, 2, 64, 0.5f);
  Run(block);
  EXPECT_FLOAT_EQ(block.out[0][63], 0.5f);
  EXPECT_FLOAT_EQ(block.out[1][0], 0.5f);
}

TEST_F(CAAXPluginHost, ASideChainIndexOutsideTheHostsInputsReadsSilence)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  SBlock block(2, 2, 64, 0.5f);
  // The host has inputs 0 and 1. Index 7 would read a pointer from beyond the two-entry array if
  // it were used unchecked.
  const int32_t hostile = 7;
  block.context.sideChain = &hostile;
  Run(block);
  EXPECT_FLOAT_EQ(block.out[0][10], 0.5f);
  const int32_t none = 0;
  // The context keeps only the address, so the index variable must live until Run has returned.
  block.context.sideChain = &none;
  Run(block);
  EXPECT_FLOAT_EQ(block.out[0][10], 0.5f);
}

TEST_F(CAAXPluginHost, MoreHostOutputsThanCoreOutputsAreZeroed)
{
  // A 5.1 host for a stereo layout: no configuration matches, the default
  // drives the counts, and outputs beyond the core's are zeroed.
  Make(EDeliverable::kEffect, 0x10002, 0x60006);
  // -1 says that no layout matches the host's formats. The instance still initialises and
  // processes.
  EXPECT_EQ(instance->GetAlgorithm().GetConfigurationIndex(), -1);
  SBlock block(2, 6, 64, 0.5f);
  Run(block);
  // The core's stereo output covers channels 0 and 1. Channels 2 and 5 held 9.0 before the run, so
  // 0.0 shows that they were really written.
  EXPECT_FLOAT_EQ(block.out[5][0], 0.0f);
  EXPECT_FLOAT_EQ(block.out[2][63], 0.0f);
}

TEST_F(CAAXPluginHost, FewerHostOutputsThanTheDefaultLayoutNeverWritePastTheHostsArray)
{
  // A mono host output for the 16-output instrument default layout: the
  // core's other outputs go to scratch buffers, not past the array.
  Make(EDeliverable::kInstrument, 0x1, 0x1);
  SBlock block(1, 1, 64, 0.0f);
  Run(block);
  // The host offers one output pointer for 16 core outputs, so the rest need buffers of the
  // plug-in's own. Sixteen would be enough even if every output were redirected.
  EXPECT_GE(instance->GetAlgorithm().GetScratchCount(), 16u);
}

TEST_F(CAAXPluginHost, BlocksLongerThanThePreparedMaximumAreProcessedInPieces)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  // The three samples checked lie far apart and one of them is the last of the 3000 frames. A
  // piece that was left out would still hold the 9.0 set by the block.
  SBlock block(2, 2, 3000, 0.5f);
  Run(block);
  EXPECT_FLOAT_EQ(block.out[0][1023], 0.5f);
  EXPECT_FLOAT_EQ(block.out[0][2999], 0.5f);
  EXPECT_FLOAT_EQ(block.out[1][2048], 0.5f);
}

TEST_F(CAAXPluginHost, OfflineNotificationsPrepareOnChangeOnlyAndKeepScratchBuffers)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  auto& algorithm = instance->GetAlgorithm();
  // Initialisation has already prepared the algorithm, so the counts are compared with these
  // starting values and not with zero.
  const int prepared = algorithm.GetPreparationCount();
  const size_t scratch = algorithm.GetScratchCount();
  const struct
  {
    int32_t state;
    bool offline;
  } states[] = {{0, false}, {3, true}, {5, true}, {1, false}, {2, false}, {4, false}};
  int changes = 0;
  bool previous = false;
  for (const auto& s : states)
  {
    instance->NotificationReceived(AAX::kNotification_ProcessingState, &s.state, 4);
    EXPECT_EQ(algorithm.IsOffline(), s.offline) << s.state;
    // Counts the real switches only. The sequence is off, on, on, off, off, off, which makes two
    // changes: at state 3 and at state 1. The four other notifications must not prepare again.
    changes += s.offline != previous;
    previous = s.offline;
  }
  EXPECT_EQ(algorithm.GetPreparationCount(), prepared + changes);
  // Preparing again has to reuse the scratch buffers; the count would grow with each switch
  // otherwise.
  EXPECT_EQ(algorithm.GetScratchCount(), scratch);
  const int32_t on = 3;
  // The value 3 would switch to offline if it were accepted, so staying online shows that the size
  // was checked.
  instance->NotificationReceived(AAX::kNotification_ProcessingState, &on, 2); // wrong size: ignored
  EXPECT_FALSE(algorithm.IsOffline());
  // A transport record too short for the recording flag is ignored.
  const uint8_t shortRecord[4] = {1, 1, 1, 1};
  instance->NotificationReceived(AAX::kNotification_TransportState, shortRecord, sizeof(shortRecord));
  EXPECT_FALSE(algorithm.IsRecording());
  uint8_t record[16] = {};
  // The recording flag is the byte at offset 9. It is the only one set, so no other byte can cause
  // the result; the four-byte record above ends before it.
  record[9] = 1;
  instance->NotificationReceived(AAX::kNotification_TransportState, record, sizeof(record));
  EXPECT_TRUE(algorithm.IsRecording());
}

TEST_F(CAAXPluginHost, LongMIDIPacketsAreCutToTheEventsFourBytes)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  CFakeNode node;
  AAX::AAX_CMidiPacket packet;
  packet.mTimestamp = 3;
  // The stated length is far beyond the three bytes filled in below, so it must not be used as a
  // copy length.
  packet.mLength = 4000;
  // A note-on for channel 1 with key 60 and velocity 100.
  packet.mData[0] = 0x90;
  packet.mData[1] = 60;
  packet.mData[2] = 100;
  node.incoming = {packet};
  SBlock block(2, 2, 64, 0.0f);
  block.context.midiInput = &node;
  block.context.midiOutput = &node;
  // One run only, because the node would offer the same packet again in the next one.
  Run(block, 1);
  for (const auto& sent : node.sent)
    EXPECT_LE(sent.mLength, 4u);
}

TEST_F(CAAXPluginHost, ParametersAreIdentifiedForTheHost)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  ASSERT_GT(instance->GetParameterCount(), 1);
  // The bypass is always at index 0. Its identifier is fixed and differs from the name shown to
  // the user.
  EXPECT_EQ(instance->GetIdentifier(0), "MasterBypassID");
  EXPECT_EQ(instance->GetName(0), "Bypass");
  ASSERT_EQ(instance->SetParameterNormalized("MasterBypassID", 1.0), AAX::AAX_SUCCESS);
  // Reading the value from the processor shows that the host's index 0 and the processor's
  // parameter 0 are the same.
  EXPECT_EQ(instance->GetProcessor().GetParameters().GetAt(0)->GetValue(), 1.0);
  EXPECT_EQ(instance->SetParameterNormalized("no such", 1.0), AAX::AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(instance->GetShortenedName(0, 16), "Bypass");
  for (int i = 0; i < instance->GetParameterCount(); ++i)
    for (const int length : {16, 8, 4})
      EXPECT_LE(instance->GetShortenedName(i, length).size(), static_cast<size_t>(length)) << instance->GetName(i);
  for (int i = 0; i < instance->GetParameterCount(); ++i)
    if (instance->GetName(i).rfind("OUT:", 0) == 0)
    {
      // Outputs carry the prefix in their full name, not in the short forms.
      EXPECT_EQ(instance->GetIdentifier(i), instance->GetName(i));
      // The prefix alone would fill all four characters and leave nothing of the name. rfind with
      // position 0 answers 0 only when the text starts with the prefix.
      EXPECT_NE(instance->GetShortenedName(i, 4).rfind("OUT:", 0), 0u);
      break;
    }
  // The plug-in's gesture reaches the automation delegate at the tick.
  auto& param = *instance->GetProcessor().GetParameters().GetAt(0);
  // The parameter is at 1.0 from the call above, so setting 0.0 is a real change within the
  // gesture.
  param.BeginCapture();
  param.SetValue(0.0);
  param.EndCapture();
  // The gesture is only remembered here. The host hears of it from OnTimer, so nothing may reach
  // the delegate before the tick.
  EXPECT_TRUE(automation.calls.empty());
  instance->OnTimer();
  // The order matters as much as the calls: the value must arrive between touch and release.
  EXPECT_EQ(automation.calls,
            (std::vector<std::string>{"t:MasterBypassID", "v:MasterBypassID", "r:MasterBypassID"}));
}

TEST_F(CAAXPluginHost, StateChunkRoundTripsAndComparesByText)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  uint32_t id = 0;
  ASSERT_EQ(instance->GetChunkIDFromIndex(1, id), AAX::AAX_SUCCESS);
  EXPECT_EQ(id, kChunkID);
  // Set before the chunk is taken, so the saved state holds 1.0.
  instance->GetProcessor().GetParameters().GetAt(0)->SetValue(1.0);
  uint32_t size = 0;
  // The host asks for the size, provides the room and then fetches the chunk; the state must not
  // change between the two calls.
  ASSERT_EQ(instance->GetChunkSize(kChunkID, size), AAX::AAX_SUCCESS);
  std::vector<uint8_t> chunk(size);
  ASSERT_EQ(instance->GetChunk(kChunkID, chunk.data(), chunk.size()), AAX::AAX_SUCCESS);
  std::memcpy(chunk.data() + 20, &kChunkID, 4); // the host's field
  bool equal = false;
  ASSERT_EQ(instance->CompareActiveChunk(kChunkID, chunk.data(), chunk.size(), equal), AAX::AAX_SUCCESS);
  EXPECT_TRUE(equal);
  std::vector<uint8_t> spaced = chunk;
  // The text begins at offset 56, behind the header, and its NUL ends the string.
  std::string text(reinterpret_cast<const char*>(chunk.data() + 56));
  // One added space changes the text only. The comparison works on the text, so the chunk must
  // count as different.
  text.insert(text.find('>'), " ");
  // The copy already carries the id at offset 20, so only the length and the text are written
  // again, with one byte more than before.
  spaced.resize(AAXStateChunk::BytesFor(text));
  ASSERT_TRUE(AAXStateChunk::Write(text, spaced.data(), spaced.size()));
  ASSERT_EQ(instance->CompareActiveChunk(kChunkID, spaced.data(), spaced.size(), equal), AAX::AAX_SUCCESS);
  EXPECT_FALSE(equal);

  // Moves the parameter away from the saved value; the 1.0 read afterwards can then only come from
  // the chunk.
  instance->GetProcessor().GetParameters().GetAt(0)->SetValue(0.0);
  ASSERT_EQ(instance->SetChunk(kChunkID, chunk.data(), chunk.size()), AAX::AAX_SUCCESS);
  EXPECT_EQ(instance->GetProcessor().GetParameters().GetAt(0)->GetValue(), 1.0);
}

TEST_F(CAAXPluginHost, HostileChunksAreRefusedAndTooSmallRoomIsNeverOverrun)
{
  Make(EDeliverable::kEffect, 0x10002, 0x10002);
  uint32_t size = 0;
  ASSERT_EQ(instance->GetChunkSize(kChunkID, size), AAX::AAX_SUCCESS);
  std::vector<uint8_t> room(size, 0xEE);
  // The host gives less room than it was told: refused, nothing written.
  EXPECT_EQ(instance->GetChunk(kChunkID, room.data(), 80), AAX::AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(room[0], 0xEE);
  std::vector<uint8_t> sixty(60, 0);
  const int32_t sixtySize = 60;
  // 60 is below the 61 that an empty text needs, so the chunk is refused by its size field.
  std::memcpy(sixty.data(), &sixtySize, 4);
  EXPECT_EQ(instance->SetChunk(kChunkID, sixty.data(), sixty.size()), AAX::AAX_ERROR_NULL_OBJECT);
  std::vector<uint8_t> junk(AAXStateChunk::BytesFor("not a document"));
  ASSERT_TRUE(AAXStateChunk::Write("not a document", junk.data(), junk.size()));
  // Size, id and terminator are all correct here, so the refusal has to come from loading the text
  // itself.
  std::memcpy(junk.data() + 20, &kChunkID, 4);
  EXPECT_EQ(instance->SetChunk(kChunkID, junk.data(), junk.size()), AAX::AAX_ERROR_NULL_OBJECT);
  // The base's chunk is ignored, successfully.
  EXPECT_EQ(instance->SetChunk(CAAXPluginParameters::kBaseChunkID, junk.data(), junk.size()), AAX::AAX_SUCCESS);
  // Starts at 1 so that the refused call can be seen to set it to 0.
  uint32_t written = 1;
  void* editor = nullptr;
  // The answer is a pointer of eight bytes. Room for four must give an error and not half a
  // pointer.
  EXPECT_EQ(instance->GetCustomData(AAX::kCustomData_Editor, 4, &editor, written), AAX::AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(instance->GetCustomData(AAX::kCustomData_Editor, 8, &editor, written), AAX::AAX_SUCCESS);
  EXPECT_EQ(written, 8u);
}

// ---- Transport ----

class CFakeTransport final : public AAX::AAX_ITransport
{
public:
  // Counts inside a const method of the interface, hence mutable.
  mutable int loopCalls = 0;
  double tempo = 0.0;
  bool playing = false;
  int32_t frameRate = 2;
  AAX::Result GetCurrentTempo(double* value) const override { return *value = tempo, 0; }
  AAX::Result GetCurrentMeter(int32_t* n, int32_t* d) const override { return *n = 3, *d = 4, 0; }
  AAX::Result IsTransportPlaying(bool* value) const override { return *value = playing, 0; }
  AAX::Result GetCurrentNativeSampleLocation(int64_t* location) const override { return *location = 4800, 0; }
  // Two quarter notes and 1000 ticks, at 960000 ticks to the quarter.
  AAX::Result GetCurrentTickPosition(int64_t* ticks) const override { return *ticks = 2 * 960000 + 1000, 0; }
  AAX::Result GetCurrentLoopPosition(bool* looping, int64_t* start, int64_t* end) const override
  {
    ++loopCalls;
    *looping = true;
    *start = 960000;
    *end = 3840000;
    return 0;
  }
  // Bar 1, beat 3 and 1000 ticks, the same place as the tick position above. Beats count from one,
  // so beat 3 is two quarters into the bar.
  AAX::Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* ticks, int64_t) const override
  {
    *bars = 1;
    *beats = 3;
    *ticks = 1000;
    return 0;
  }
  AAX::Result GetTicksPerQuarter(uint32_t* ticks) const override { return *ticks = 960000, 0; }
  AAX::Result GetTimeCodeInfo(int32_t* rate, int32_t* offset) const override { return *rate = frameRate, *offset = 5, 0; }
};

TEST(CAAXTransportInfo, AnswersFromTheHostAndFetchesTheLoopOnce)
{
  CFakeTransport host;
  CAAXTransportInfo transport(&host, 48000.0, true);
  // 960000 ticks divided by 960000 per quarter give 1.0, and the end at 3840000 gives 4.0.
  EXPECT_EQ(transport.GetLoopStart(), 1.0);
  EXPECT_EQ(transport.GetLoopEnd(), 4.0);
  EXPECT_TRUE(transport.IsLooping());
  // Three questions about the loop have been answered by now, but the host was asked only once.
  EXPECT_EQ(host.loopCalls, 1);
  // The position is 2 quarters and 1000 ticks, and beat 3 with 1000 ticks lies just as far into
  // the bar, so the bar starts at 0.
  EXPECT_DOUBLE_EQ(transport.GetBarStartPosition(), 0.0);
  // Stopped with tempo 0: the position comes from quarter notes at tempo 1.
  const double quarters = (2 * 960000 + 1000) / 960000.0;
  // 2001000 / 960000 quarters * 60 * 48000 is 6003000 samples; the 0.5 rounds to the nearest
  // sample. The host's native location of 4800 is not used while it is stopped.
  EXPECT_EQ(transport.GetSamplePosition(), static_cast<int64_t>(quarters * 60.0 * 48000.0 + 0.5));
  EXPECT_TRUE(transport.IsRecording());
  EXPECT_EQ(transport.GetSMPTEFrameRate(), 2);
  // A frame rate outside the known range answers 0, and the host's offset of 5 is dropped along
  // with it.
  host.frameRate = 9;
  CAAXTransportInfo outside(&host, 48000.0, false);
  EXPECT_EQ(outside.GetSMPTEFrameRate(), 0);
  EXPECT_EQ(outside.GetSMPTEOffset(), 0.0);
  CAAXTransportInfo none(nullptr, 48000.0, true);
  EXPECT_EQ(none.GetTempo(), 0.0);
  EXPECT_EQ(none.GetSamplePosition(), 0);
  // The recording flag comes from the constructor and not from the host, so it holds even without
  // one.
  EXPECT_TRUE(none.IsRecording());
}
} // namespace

namespace {
// Records the notifications the plug-in sends (type and text data).
class CNotificationsController final : public AAX::AAX_IController
{
public:
  std::vector<std::pair<uint32_t, std::string>> notifications;
  AAX::Result GetInputStemFormat(AAX::StemFormat* format) const override { return *format = 0x10002, 0; }
  AAX::Result GetOutputStemFormat(AAX::StemFormat* format) const override { return *format = 0x10002, 0; }
  AAX::Result GetSampleRate(float* rate) const override { return *rate = 48000.0f, 0; }
  AAX::Result SetSignalLatency(int32_t) override { return 0; }
  AAX::Result PostPacket(uint32_t, const void*, uint32_t) override { return 0; }
  AAX::Result SendNotification(uint32_t type, const void* data, uint32_t size) override
  {
    // Copies by the given size, so a NUL inside the data is kept and can be compared. Null data is
    // recorded as an empty text.
    notifications.emplace_back(type, data != nullptr ? std::string(static_cast<const char*>(data), size) : "");
    return 0;
  }
};

TEST(CAAXPluginRenames, ARenamedParameterKeepsItsIdentifierAndTheHostIsToldOfTheNewName)
{
  // The raw pointer stays here because the test renames the parameter through the core after the
  // instance has been made.
  auto* core = new KorvaExt::VSTPlugin::Testing::CVSTNamedTestCore();
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = core;
  record.packageInfo = &Definition::GetPackageInfo();
  CAAXPluginParameters instance(record, kChunkID);
  CNotificationsController controller;
  ASSERT_EQ(instance.EffectInit(&controller, nullptr, nullptr), AAX::AAX_SUCCESS);
  EXPECT_EQ(instance.GetName(1), "Gain");
  instance.OnTimer();
  // Whatever the first tick sent belongs to the start. Clearing it leaves only the notifications
  // that the rename causes.
  controller.notifications.clear();
  core->Rename("Drive");
  // The new name is taken over at the tick, not at the moment of the rename.
  instance.OnTimer();
  EXPECT_EQ(instance.GetName(1), "Drive");
  EXPECT_EQ(instance.GetIdentifier(1), "Gain") << "saved automation keeps finding it";
  // The host is told the identifier and not the new name. The length 5 covers the four letters and
  // the closing NUL; the second notification carries no data.
  const std::vector<std::pair<uint32_t, std::string>> expected{
      {AAX::kNotification_ParameterName, std::string("Gain", 5)}, {AAX::kNotification_ParameterMapping, ""}};
  EXPECT_EQ(controller.notifications, expected);
  instance.OnTimer();
  EXPECT_EQ(controller.notifications.size(), 2u) << "told once";
}
} // namespace

namespace {
// The test core with an "EQ" output curve (a constant the test sets) that
// reports new output data when told to.
class CCurveCore final : public KorvaExt::VSTPlugin::Testing::CVSTTestCore
{
public:
  CCurveCore()
  {
    m_outputCurves.SetSize(1);
    m_outputCurves.GetItem(0) = Korva::DataModel::Objects::CCurveInfo("EQ");
    // The vector holds the address of the member and does not own it. SetLevel can therefore
    // replace the curve by assignment without touching the vector.
    m_values.GetPointers().SetSizeAndFill(1, &m_curve);
  }
  // A clone starts with its own curve at 0.0 and does not take over a level set here.
  IFilter* Clone() const override { return new CCurveCore(); }
  bool UpdateOutputData() override { return true; }
  const Korva::Containers::IConstValueVector<const Korva::Math::IFunction&>& GetOutputCurves() const override
  {
    return m_values;
  }
  const DirtyFlags& GetOutputCurvesDirtyFlags() const override { return m_flags; }
  void SetLevel(double level)
  {
    // The curve is replaced before the flag is raised, so a reader that sees the flag finds the
    // new level.
    m_curve = Korva::Math::CConstantFunction(level);
    m_flags.flag.SetDirty();
  }

private:
  struct CFlags : DirtyFlags
  {
    // There is one curve and so one flag; GetAt can ignore the index as long as this count is 1.
    int GetCount() const override { return 1; }
    const Korva::Core::IDirty* GetAt(int) const override { return &flag; }
    Korva::Core::CDirty flag;
  };
  Korva::Math::CConstantFunction m_curve{0.0};
  Korva::Containers::TPointersValueVector<const Korva::Math::IFunction> m_values;
  CFlags m_flags;
};

TEST(CAAXPluginCurves, TheEQCurveIsAnsweredAsLastPublishedAndOtherCurvesAreNot)
{
  auto* core = new CCurveCore();
  Korva::Audio::Plugin::PluginCreationRecord record;
  record.core = core;
  record.packageInfo = &Definition::GetPackageInfo();
  CAAXPluginParameters instance(record, kChunkID);
  const float inputs[] = {20.0f, 1000.0f, 20000.0f};
  // 9.0 is a value the curve never has, so an answer that was not written would be noticed.
  float outputs[3] = {9.0f, 9.0f, 9.0f};
  EXPECT_EQ(instance.GetCurveData(AAX::FourCC("AXeq"), inputs, 3, outputs), AAX::AAX_ERROR_UNIMPLEMENTED)
      << "nothing published yet";
  core->SetLevel(-3.0);
  auto& internals = instance.GetPlugin().GetInternals();
  // Both steps are needed, in this order: the core's output is updated first and then published.
  // GetCurveData answers from what was published.
  ASSERT_TRUE(internals.UpdateOutputs(/*wait=*/true));
  ASSERT_TRUE(internals.PublishOutputs(/*wait=*/true));
  ASSERT_EQ(instance.GetCurveData(AAX::FourCC("AXeq"), inputs, 3, outputs), AAX::AAX_SUCCESS);
  // The curve is a constant, so all three frequencies give the same level.
  EXPECT_EQ(std::vector<float>(outputs, outputs + 3), (std::vector<float>{-3.0f, -3.0f, -3.0f}));
  const struct
  {
    uint32_t type;
    uint32_t count;
    // Two other curve types, and the right type without input values. Each must be refused
    // although a curve has been published by now.
    const float* in;
  } refused[] = {{AAX::FourCC("AXdy"), 3, inputs}, {AAX::FourCC("AXgr"), 3, inputs}, {AAX::FourCC("AXeq"), 3, nullptr}};
  for (const auto& item : refused)
    EXPECT_EQ(instance.GetCurveData(item.type, item.in, item.count, outputs), AAX::AAX_ERROR_UNIMPLEMENTED)
        << item.type;
}
} // namespace
