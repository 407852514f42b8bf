/*
 * Checks two FFT convolvers, one with a single block size and one with a head and a tail block,
 * against a convolution summed directly in double. The usual path is seeded noise for input and
 * response, an init, then RunCalls to cut the input into calls, and a comparison within a
 * tolerance. Convolvers keep their history between calls, so the output must not depend on where
 * the calls are cut, and a second RunCalls on the same object continues the stream. Copies are
 * compared exactly instead, because the same state and the same calls must round alike.
 */
#include "Korva/Audio/DSP/Convolution/FFTConvolver.h"
#include "Korva/Audio/DSP/Convolution/TwoStageFFTConvolver.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using fftconvolver::FFTConvolver;
using fftconvolver::TwoStageFFTConvolver;

namespace {

// The fixed seed makes a run repeatable, so a failing sample index can be reproduced.
std::vector<float> Noise(size_t n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& sample : x)
    sample = value(generator);
  return x;
}

// The first x.size() samples of x * h, summed in double.
std::vector<float> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
  std::vector<float> y(x.size());
  for (size_t n = 0; n < x.size(); ++n)
  {
    double sum = 0;
    // Stopping at k = n treats the input before sample 0 as silence. With two response samples,
    // y[0] = h[0]x[0] and y[1] = h[0]x[1] + h[1]x[0].
    for (size_t k = 0; k <= n && k < h.size(); ++k)
      sum += double(h[k]) * x[n - k];
    y[n] = float(sum);
  }
  return y;
}

// Calls of random lengths, from single samples to several blocks.
std::vector<size_t> RandomCallLengths(size_t total, size_t longest, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_int_distribution<size_t> length(0, longest);
  std::vector<size_t> lengths;
  for (size_t done = 0; done < total;)
  {
    // One draw decides whether the call is a single sample, and otherwise a second draw gives its
    // length. With longest = 8 the draws 0, 4 and 8 lead to single samples. The second draw may be
    // 0, so empty calls occur too; they leave done as it was and the loop goes on. The min makes
    // the lengths add up to exactly total.
    const size_t next = std::min(total - done, length(generator) % 4 == 0 ? size_t(1) : length(generator));
    lengths.push_back(next);
    done += next;
  }
  return lengths;
}

// The lengths may add up to less than x.size(), which feeds only the start of x, but never to
// more, or the pointers would run past the buffers. In place, y starts as a copy of x and each
// call reads and writes the same stretch of it.
template <class Convolver>
std::vector<float> RunCalls(Convolver& convolver, const std::vector<float>& x, const std::vector<size_t>& lengths,
                       bool inPlace)
{
  std::vector<float> y(x.size());
  if (inPlace)
    y = x;
  size_t position = 0;
  for (const size_t length : lengths)
  {
    const float* input = inPlace ? y.data() + position : x.data() + position;
    convolver.process(input, y.data() + position, length);
    position += length;
  }
  return y;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, double tolerance)
{
  // Sizes are compared first so that the loop cannot read past expected. A fatal failure leaves
  // only this helper, and the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    ASSERT_NEAR(actual[i], expected[i], tolerance) << "at sample " << i;
}

TEST(FFTConvolver, EqualsDirectConvolutionForAnyCallLengths)
{
  for (const size_t blockSize : {1u, 3u, 16u, 64u})
  {
    // With blocks of 64, a response of 64 samples fills one segment exactly and 65 puts a single
    // sample into a second.
    for (const size_t irLen : {size_t(1), size_t(7), size_t(64), size_t(65), size_t(300)})
    {
      const std::vector<float> h = Noise(irLen, unsigned(irLen));
      const std::vector<float> x = Noise(1500, unsigned(blockSize));
      const std::vector<float> expected = DirectConvolution(x, h);
      for (const bool inPlace : {false, true})
      {
        FFTConvolver convolver;
        ASSERT_TRUE(convolver.init(blockSize, h.data(), h.size()));
        // Calls reach past three blocks, 197 samples for a block of 64, so one call can cross
        // several block boundaries and end inside a block.
        const auto lengths = RandomCallLengths(x.size(), 3 * blockSize + 5, unsigned(irLen + blockSize));
        SCOPED_TRACE(testing::Message() << "block " << blockSize << " ir " << irLen << " in place " << inPlace);
        // The allowed error grows with the square root of the response length, as the sum of many
        // random roundings does: about 2.1e-5 for 1 sample and 3.5e-4 for 300.
        ExpectNear(RunCalls(convolver, x, lengths, inPlace), expected, 2e-5 * std::sqrt(double(irLen)) + 1e-6);
      }
    }
  }
}

TEST(FFTConvolver, UnitImpulseReproducesTheInputWithoutDelay)
{
  const float one = 1.0f;
  const std::vector<float> x = Noise(333, 5);
  FFTConvolver convolver;
  ASSERT_TRUE(convolver.init(32, &one, 1));
  // Output n must equal input n even when a call ends partway through a block of 32, so the
  // convolver cannot wait for a block to fill.
  ExpectNear(RunCalls(convolver, x, RandomCallLengths(x.size(), 70, 9), false), x, 1e-6);
}

TEST(FFTConvolver, SegmentsAreCountedInIntegers)
{
  EXPECT_EQ(fftconvolver::SegmentCount(64, 16), 4u);
  EXPECT_EQ(fftconvolver::SegmentCount(65, 16), 5u);
  // 2^24 + 1 samples: a float quotient gives 2^24 and loses the last sample.
  EXPECT_EQ(fftconvolver::SegmentCount((size_t(1) << 24) + 1, 1), (size_t(1) << 24) + 1);
  // 2^30 / 64 is 2^24, and the one extra sample needs a segment of its own. The result, 2^24 + 1,
  // is the first whole number a float cannot hold.
  EXPECT_EQ(fftconvolver::SegmentCount((size_t(1) << 30) + 1, 64), (size_t(1) << 24) + 1);
}

TEST(FFTConvolver, StrideClearCopyAndEmptyCases)
{
  // Interleaved stereo: a stride of 2 takes the left channel only.
  const std::vector<float> left = Noise(100, 1), right = Noise(100, 2);
  std::vector<float> interleaved;
  for (size_t i = 0; i < left.size(); ++i)
  {
    interleaved.push_back(left[i]);
    interleaved.push_back(right[i]);
  }
  const std::vector<float> x = Noise(400, 3);
  FFTConvolver convolver;
  // The length counts the samples taken, 100, not the 200 floats in the array.
  ASSERT_TRUE(convolver.init(16, interleaved.data(), left.size(), 2));
  ExpectNear(RunCalls(convolver, x, {400}, false), DirectConvolution(x, left), 1e-4);

  // A copy carries the running state and the response.
  FFTConvolver copy;
  copy.copyFrom(convolver);
  const std::vector<float> more = Noise(200, 4);
  // Both sides use the same call lengths, since a different split could round differently and
  // break the exact match. Each run advances its own object, so a history shared between the two
  // would show here.
  EXPECT_EQ(RunCalls(copy, more, {37, 163}, false), RunCalls(convolver, more, {37, 163}, false));

  // Cleared, silence gives silence and the response is still loaded.
  convolver.clearState();
  // Longer than the response of 100 samples, so any input left over from before the clear would
  // have to come out.
  const std::vector<float> silence(300, 0.0f);
  EXPECT_EQ(RunCalls(convolver, silence, {300}, false), silence);
  ExpectNear(RunCalls(convolver, x, {400}, false), DirectConvolution(x, left), 1e-4);

  FFTConvolver empty;
  EXPECT_FALSE(empty.init(0, left.data(), left.size()));
  // A block size of 0 is refused, but an empty response is a valid load on the same object.
  EXPECT_TRUE(empty.init(16, left.data(), 0));
  std::vector<float> output(10, 5.0f);
  // The output is prefilled with 5 to show that silence is really written, not merely left alone.
  empty.process(x.data(), output.data(), output.size());
  EXPECT_EQ(output, std::vector<float>(10, 0.0f));
  // A call of no samples must be harmless even without a response.
  empty.process(x.data(), output.data(), 0);
}

// Impulse lengths around the tail block T: head only, a first tail stage
// of one sample, no second stage, a second stage of one segment, and longer.
class TwoStageLengths : public testing::TestWithParam<int>
{};

TEST_P(TwoStageLengths, EqualsDirectConvolutionInPlaceAndApart)
{
  constexpr size_t kHead = 16, kTail = 128;
  // 128, 129, 256, 257 and 677 samples. LengthName lists its names in this same order, so the two
  // arrays and the range of the instantiation have to change together.
  const size_t lengths[] = {kTail, kTail + 1, 2 * kTail, 2 * kTail + 1, 5 * kTail + 37};
  const size_t irLen = lengths[GetParam()];
  const std::vector<float> h = Noise(irLen, unsigned(irLen));
  // 2000 is 125 calls of 16 and also 25 calls of 80, so the whole-block call sets cover the input
  // with no remainder. A remainder would stay unprocessed and fail the comparison.
  const std::vector<float> x = Noise(2000, 11);
  const std::vector<float> expected = DirectConvolution(x, h);
  // Calls of whole head blocks let the first tail stage take the head's
  // spectrum; random lengths mostly end inside a block.
  const std::vector<size_t> callSets[] = {RandomCallLengths(x.size(), 300, unsigned(irLen)),
                                          std::vector<size_t>(x.size() / kHead, kHead),
                                          std::vector<size_t>(x.size() / (5 * kHead), 5 * kHead)};
  for (const std::vector<size_t>& calls : callSets)
    for (const bool inPlace : {false, true})
    {
      TwoStageFFTConvolver convolver;
      ASSERT_TRUE(convolver.init(kHead, kTail, h.data(), h.size()));
      EXPECT_EQ(convolver.getImpulseLength(), irLen);
      // The first call length tells the call sets apart in a failure message: 16 and 80 are the
      // whole-block ones.
      SCOPED_TRACE(testing::Message() << "ir " << irLen << " in place " << inPlace << " first call " << calls[0]);
      ExpectNear(RunCalls(convolver, x, calls, inPlace), expected, 5e-5 * std::sqrt(double(irLen)));
    }
}

std::string LengthName(const testing::TestParamInfo<int>& info)
{
  const char* names[] = {"T", "TPlus1", "TwoT", "TwoTPlus1", "FiveTPlus37"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(AroundTheTailBlock, TwoStageLengths, testing::Range(0, 5), LengthName);

TEST(TwoStageFFTConvolver, BlockSizesAreRaisedAndOrdered)
{
  const std::vector<float> h = Noise(50, 1);
  TwoStageFFTConvolver convolver;
  // Each size is raised to a power of two, 3 to 4 and 100 to 128.
  ASSERT_TRUE(convolver.init(3, 100, h.data(), h.size()));
  EXPECT_EQ(convolver.getHeadBlockSize(), 4u);
  EXPECT_EQ(convolver.getTailBlockSize(), 128u);
  // Sizes given the wrong way round are exchanged, so the head is the smaller one.
  ASSERT_TRUE(convolver.init(128, 16, h.data(), h.size()));
  EXPECT_EQ(convolver.getHeadBlockSize(), 16u);
  EXPECT_EQ(convolver.getTailBlockSize(), 128u);
  EXPECT_FALSE(convolver.init(0, 16, h.data(), h.size()));
  EXPECT_FALSE(convolver.init(16, 0, h.data(), h.size()));
  EXPECT_TRUE(convolver.init(16, 64, h.data(), 0));
  // Loading an empty response replaces the 50 samples loaded before.
  EXPECT_EQ(convolver.getImpulseLength(), 0u);
}

TEST(TwoStageFFTConvolver, CallsLongerThanTheHeadBlockAllocateNothing)
{
  const std::vector<float> h = Noise(700, 5);
  const std::vector<float> x = Noise(3000, 6);
  for (const bool copied : {false, true})
  {
    TwoStageFFTConvolver loaded;
    ASSERT_TRUE(loaded.init(16, 128, h.data(), h.size()));
    TwoStageFFTConvolver copy;
    copy.copyFrom(loaded);
    TwoStageFFTConvolver& convolver = copied ? copy : loaded;
    std::vector<float> output(x.size());
    // The counter starts after the output vector exists but before the first process call. There
    // is no warm-up block here, so init and copyFrom must already have made every buffer that the
    // long calls need.
    Korva::Testing::CAllocationCounter counter;
    convolver.process(x.data(), output.data(), 1000);
    // The two calls together cover all 3000 samples, so the whole output can be compared below.
    convolver.process(x.data() + 1000, output.data() + 1000, 2000);
    EXPECT_EQ(counter.GetThreadAllocations(), 0) << "copied " << copied;
    ExpectNear(output, DirectConvolution(x, h), 2e-3);
  }
}

TEST(TwoStageFFTConvolver, CopyAndClearKeepTheResponse)
{
  const std::vector<float> h = Noise(700, 2);
  const std::vector<float> x = Noise(900, 3);
  TwoStageFFTConvolver convolver;
  ASSERT_TRUE(convolver.init(32, 128, h.data(), h.size()));
  // 333 samples end 13 into a head block of 32 and 77 into a tail block of 128, so the copy is
  // taken with both blocks partly filled.
  RunCalls(convolver, x, {333}, false);

  TwoStageFFTConvolver copy;
  copy.copyFrom(convolver);
  EXPECT_EQ(copy.getImpulseLength(), 700u);
  const std::vector<float> more = Noise(800, 4);
  EXPECT_EQ(RunCalls(copy, more, {100, 1, 699}, false), RunCalls(convolver, more, {100, 1, 699}, false));

  convolver.clearState();
  // 1000 samples outlast the response of 700, so history that survived the clear would be heard.
  const std::vector<float> silence(1000, 0.0f);
  EXPECT_EQ(RunCalls(convolver, silence, {1000}, false), silence);
  ExpectNear(RunCalls(convolver, x, {450, 450}, false), DirectConvolution(x, h), 2e-3);
}

} // namespace
