/*
 * Drives a per-sample adapter that gathers one sample from the input streams into a small frame,
 * lets a callback change the frame and scatters it to the output streams. A block starts with
 * BeginBlock, whose result has to be true before samples are processed, and the parameter ramp
 * case closes with EndBlock. Fill and MakeRecord build the streams and the record that both the
 * adapter and the mid/side filters work on, and Samples reads results back. The mid/side cases run
 * an encoder and a decoder in place on one stereo set.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CMSDecoder.h"
#include "Korva/Audio/DSP/Streams/CMSEncoder.h"
#include "Korva/Audio/DSP/Streams/CPerSampleIO.h"

#include "Common/Korva/Audio/DSP/CTestGainFilter.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Korva::Audio::DSP;
using Korva::Audio::DSP::Testing::CTestGainFilter;

namespace {

// Gives the streams the count and lengths of the nested vectors. Outputs are filled too, with
// values the test does not expect to see afterwards, so that a sample left unwritten shows up.
void Fill(CDynamicAudioStreams& streams, const std::vector<std::vector<float>>& channels)
{
  streams.SetSize(static_cast<int>(channels.size()));
  for (int index = 0; index < streams.GetCount(); ++index)
  {
    CDynamicAudioStream& stream = streams.GetItem(index);
    stream.SetSize(static_cast<int>(channels[static_cast<size_t>(index)].size()));
    std::copy(channels[static_cast<size_t>(index)].begin(), channels[static_cast<size_t>(index)].end(),
              stream.GetWriteData());
  }
}

// Copies GetSize() consecutive floats without looking at the stride, so it suits only streams
// whose samples lie next to each other, as Fill leaves them.
std::vector<float> Samples(const IAudioStream& stream)
{
  return std::vector<float>(stream.GetReadData(), stream.GetReadData() + stream.GetSize());
}

// The record keeps only the pointers, so the stream sets must outlive it. Fields not set here keep
// their defaults; the ramp test adds its variations afterwards.
FilterProcessRecord MakeRecord(IAudioStreams* inputs, IAudioStreams* outputs, int samples)
{
  FilterProcessRecord record;
  record.inputs = inputs;
  record.outputs = outputs;
  record.samplesCount = samples;
  return record;
}

} // namespace

TEST(CPerSampleIO, GathersTransformsAndScattersWithZeroedExtraOutputs)
{
  CTestGainFilter filter(1, 2);
  CPerSampleIO<double> io(PerSampleIOConfig{1, 2, 0});
  EXPECT_EQ(io.GetFrameSize(), 2);
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  Fill(inputs, {{1.0f, 2.0f, 3.0f}});
  Fill(outputs, {{9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}});
  const FilterProcessRecord record = MakeRecord(&inputs, &outputs, 3);
  ASSERT_TRUE(io.BeginBlock(filter, record));
  std::vector<double> seenSecond;
  // One input feeds a two-slot frame: slot 0 holds the input sample and slot 1, which has no
  // input, must arrive as zero. The second sample comes in as {2, 0} and leaves as {2, 20}.
  io.ProcessBlock(3, [&](double* frame) {
    seenSecond.push_back(frame[1]);
    frame[1] = frame[0] * 10.0;
  });
  EXPECT_EQ(seenSecond, (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(Samples(*outputs.GetAt(0)), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(Samples(*outputs.GetAt(1)), (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

TEST(CPerSampleIO, TooFewStreamsLeaveTheOutputsUntouched)
{
  CTestGainFilter filter(2, 2);
  CPerSampleIO<double> io(PerSampleIOConfig{2, 2, 0});
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  // The adapter and the filter want two inputs but get one, and then no input set at all.
  // BeginBlock must refuse both before it writes, so the 5 and the 6 survive.
  Fill(inputs, {{1.0f}});
  Fill(outputs, {{5.0f}, {6.0f}});
  EXPECT_FALSE(io.BeginBlock(filter, MakeRecord(&inputs, &outputs, 1)));
  EXPECT_FALSE(io.BeginBlock(filter, MakeRecord(nullptr, &outputs, 1)));
  EXPECT_EQ(Samples(*outputs.GetAt(0)), (std::vector<float>{5.0f}));
  EXPECT_EQ(Samples(*outputs.GetAt(1)), (std::vector<float>{6.0f}));
}

TEST(CPerSampleIO, RampUpdatesEverySixteenSamplesAndLandsOnTheEndValue)
{
  CTestGainFilter filter(1, 1);
  filter.Initialize(FilterInitRecord{}, 48000.0);
  CFilterPropertiesVariations variations;
  variations.PrepareForFilter(filter, 1);
  variations.GetStart().GetInputParamsValues().SetValue(0, 0.0);
  variations.GetEnd().GetInputParamsValues().SetValue(0, 64.0);
  variations.GetEnd().GetDirtyFlags(kInputParamsGroup).GetAt(0)->SetDirty();
  (void)variations.ComputeVariations(64, nullptr, nullptr);

  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  Fill(inputs, {std::vector<float>(64, 1.0f)});
  Fill(outputs, {std::vector<float>(64, 0.0f)});
  FilterProcessRecord record = MakeRecord(&inputs, &outputs, 64);
  record.variations = &variations;

  CPerSampleIO<double> io(PerSampleIOConfig{1, 1, 4});
  CParamsRamp ramp;
  ramp.Prepare(1, 2);
  ASSERT_TRUE(io.BeginBlock(filter, record));
  ASSERT_TRUE(ramp.Begin(variations));
  int sample = 0;
  std::vector<int> updates;
  std::vector<double> values;
  // The sample callback runs before the update callback, so the counter is already one ahead and
  // sample - 1 is the index just processed. The update after sample 16 has 17 of 64 samples behind
  // it, which on a ramp from 0 to 64 gives 17.0.
  io.ProcessBlock(
      64, [&](double*) { ++sample; }, &ramp,
      [&](const CParamsRamp& current) {
        updates.push_back(sample - 1);
        values.push_back(current.GetValue(0));
      });
  // The last update comes after sample 48, short of the end, so the checks for 64.0 show that the
  // ramp and the filter still finish on the end value.
  io.EndBlock(filter, record);
  EXPECT_EQ(updates, (std::vector<int>{0, 16, 32, 48}));
  EXPECT_DOUBLE_EQ(values[1], 17.0);
  EXPECT_DOUBLE_EQ(ramp.GetValue(0), 64.0);
  EXPECT_DOUBLE_EQ(filter.GetGain(), 64.0);
}

TEST(CPerSampleIO, DoubleFormFlushesDenormalsAndTheFloatFormKeepsThem)
{
  CTestGainFilter filter(1, 1);
  // Below the smallest normal float, about 1.18e-38, yet an ordinary value in a double. The empty
  // callbacks leave it alone, so the adapter alone decides whether it reaches the output.
  const float denormal = 1e-40f;
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  Fill(inputs, {{denormal}});
  Fill(outputs, {{1.0f}});
  const FilterProcessRecord record = MakeRecord(&inputs, &outputs, 1);
  CPerSampleIO<double> wide(PerSampleIOConfig{1, 1, 0});
  ASSERT_TRUE(wide.BeginBlock(filter, record));
  wide.ProcessBlock(1, [](double*) {});
  EXPECT_EQ(outputs.GetAt(0)->GetReadData()[0], 0.0f);
  CPerSampleIO<float> narrow(PerSampleIOConfig{1, 1, 0});
  ASSERT_TRUE(narrow.BeginBlock(filter, record));
  narrow.ProcessBlock(1, [](float*) {});
  EXPECT_EQ(outputs.GetAt(0)->GetReadData()[0], denormal);
}

TEST(CPerSampleIO, CopySharesNoBuffer)
{
  // The original lives on the heap so that it can be destroyed while the copy is still in use. A
  // shared frame buffer would then be read after it was freed.
  auto io = std::make_unique<CPerSampleIO<float>>(PerSampleIOConfig{2, 2, 0});
  io->GetFrame()[1] = 3.0f;
  CPerSampleIO<float> copy(*io);
  io.reset();
  EXPECT_EQ(copy.GetFrame()[1], 3.0f);
  EXPECT_EQ(copy.GetInputsCount(), 2);
}

// One stereo sample and its expected coding: mid is (left + right) / 2 and side is (right - left)
// / 2. Left 0.3 and right -0.7 give mid -0.2 and side -0.5; decoding takes mid - side for left and
// mid + side for right.
struct MidSideCase
{
  float left;
  float right;
  float mid;
  float side;
};

class CMidSideCoders : public testing::TestWithParam<MidSideCase>
{};

TEST_P(CMidSideCoders, EncodeInPlaceAndDecodeBack)
{
  const MidSideCase c = GetParam();
  CDynamicAudioStreams streams;
  Fill(streams, {{c.left}, {c.right}});
  Filters::CMSEncoder encoder;
  // The same set is input and output, so a coder has to read both channels of a sample before it
  // overwrites either.
  encoder.Process(MakeRecord(&streams, &streams, 1));
  EXPECT_FLOAT_EQ(streams.GetAt(0)->GetReadData()[0], c.mid);
  EXPECT_FLOAT_EQ(streams.GetAt(1)->GetReadData()[0], c.side);
  // The temporary decoder is gone after this statement, so the clone must stand on its own. The
  // caller owns it.
  std::unique_ptr<IFilter> decoder(Filters::CMSDecoder().Clone());
  decoder->Process(MakeRecord(&streams, &streams, 1));
  EXPECT_FLOAT_EQ(streams.GetAt(0)->GetReadData()[0], c.left);
  EXPECT_FLOAT_EQ(streams.GetAt(1)->GetReadData()[0], c.right);
}

// The instances run under the suite name Cases/CMidSideCoders, apart from the plain tests that use
// the bare name.
INSTANTIATE_TEST_SUITE_P(Cases, CMidSideCoders,
                         testing::Values(MidSideCase{0.5f, 0.5f, 0.5f, 0.0f}, MidSideCase{-0.25f, 0.25f, 0.0f, 0.25f},
                                         MidSideCase{1.0f, 0.0f, 0.5f, -0.5f}, MidSideCase{0.3f, -0.7f, -0.2f, -0.5f}));

TEST(CMidSideCoders, DescribeOneStereoLayoutAndRefuseMonoBlocks)
{
  Filters::CMSDecoder decoder;
  EXPECT_STREQ(decoder.GetProductInfo().GetName(), "M/S Decoder");
  EXPECT_STREQ(Filters::CMSEncoder().GetProductInfo().GetName(), "M/S Encoder");
  EXPECT_EQ(decoder.GetProcessInfo().GetInputsInfo().GetCount(), 2);
  EXPECT_EQ(decoder.GetProcessInfo().GetOutputsInfo().GetCount(), 2);
  EXPECT_EQ(decoder.GetProcessInfo().GetIOConfigurations().GetCount(), 0);
  CDynamicAudioStreams mono;
  // With one channel there is no pair to decode, so Process must return with the sample as it was.
  Fill(mono, {{0.75f}});
  decoder.Process(MakeRecord(&mono, &mono, 1));
  EXPECT_EQ(mono.GetAt(0)->GetReadData()[0], 0.75f);
}

TEST(CMidSideCoders, ProcessWithoutAllocating)
{
  CDynamicAudioStreams streams;
  Fill(streams, {std::vector<float>(256, 0.5f), std::vector<float>(256, 0.25f)});
  Filters::CMSEncoder encoder;
  // Created only once the streams and the encoder exist, so that their own allocations stay out of
  // the count.
  Korva::Testing::CAllocationCounter counter;
  encoder.Process(MakeRecord(&streams, &streams, 256));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST(CPerSampleIO, FixedCountLoopMatchesTheGeneralOneAndFallsBackOnOtherCounts)
{
  CTestGainFilter filter(1, 2);
  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  Fill(inputs, {{1.0f, 2.0f, 3.0f, 4.0f}});
  Fill(outputs, {{9.0f, 9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f, 9.0f}});
  const FilterProcessRecord record = MakeRecord(&inputs, &outputs, 4);
  // Adds to slot 1 instead of setting it, so the result is right only if that slot is cleared for
  // each sample: the second output is 6, not 3 + 6 = 9.
  auto transform = [](double* frame) { frame[1] += frame[0] * 3.0; };
  CPerSampleIO<double> io(PerSampleIOConfig{1, 2, 0});
  // Two halves of the block: the cursors carry on where the first ended.
  ASSERT_TRUE(io.BeginBlock(filter, record));
  io.ProcessFixedBlock<1, 2>(2, transform);
  // The template counts 2 and 2 differ from the configured 1 and 2, so this half takes the
  // fallback and must still give what the fixed loop would: 9 and 12.
  io.ProcessFixedBlock<2, 2>(2, transform);
  EXPECT_EQ(Samples(*outputs.GetAt(0)), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(Samples(*outputs.GetAt(1)), (std::vector<float>{3.0f, 6.0f, 9.0f, 12.0f}));
}
