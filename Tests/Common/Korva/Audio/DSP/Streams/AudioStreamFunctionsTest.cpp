/*
 * Runs the copy, add, clear, gain, fade and comparison functions over audio streams of different
 * strides, lengths and silence states, and checks both the samples and the silent flag they leave.
 * Table tests build small channels between guard floats and push them through one common operation
 * signature. Other tests recompute the result one sample at a time, or send two equal pairs of
 * sets through the same function, once as their concrete classes and once behind pointer views,
 * and compare. Streams mostly point into vectors or arrays of the test, so that memory must stay
 * alive and in place while they are used. Where exact floats are compared, the order of additions
 * and the flushing of denormals are part of what is fixed.
 */
#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"
#include "Korva/Audio/DSP/Streams/CAudioStream.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Math/Functions/CConstantFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Korva::Audio::DSP;

namespace {

// A channel over its own memory laid out with a given stride, with guard
// floats around it that must never change.
class CStridedChannel
{
public:
  // The storage is sized before the stream points into it, which relies on m_memory being declared
  // ahead of m_stream. Three samples at stride 2 take 4 + 6 + 4 = 14 floats, with the samples at
  // 4, 6 and 8. A stride of 0 counts as 1 here, so a constant channel still has its one float.
  CStridedChannel(std::vector<float> samples, int stride, bool silent = false)
      : m_memory(kGuard * 2 + std::max<size_t>(1, samples.size() * std::max(stride, 1)), kGuardValue),
        m_stream(m_memory.data(), static_cast<int>(samples.size()), kGuard, stride)
  {
    for (size_t index = 0; index < samples.size(); ++index)
      m_memory[kGuard + index * stride] = samples[index];
    // An empty constant channel still has one slot behind it, which would otherwise hold the guard
    // value.
    if (stride == 0 && samples.empty())
      m_memory[kGuard] = 0.0f;
    // Silence comes after the samples are stored, because SetSilent(true) zeroes them; the other
    // order would leave a silent channel with sound in its memory.
    if (silent)
    {
      m_stream.SetSilent(true);
    }
  }

  CAudioStream& Stream() { return m_stream; }
  std::vector<float> Samples() const
  {
    std::vector<float> samples;
    // The pointer already includes the stream's offset, so the index starts at the first sample
    // and not at the guard. The product is taken in 64 bits to keep it from overflowing an int.
    const float* data = m_stream.GetReadData();
    for (int index = 0; index < m_stream.GetSize(); ++index)
      samples.push_back(data[static_cast<long long>(index) * m_stream.GetStride()]);
    return samples;
  }
  bool GuardsIntact() const
  {
    // Walks inwards from both ends at once, four floats on each side. The gaps between the samples
    // of a wider stride are not part of this check.
    for (int index = 0; index < kGuard; ++index)
      if (m_memory[index] != kGuardValue || m_memory[m_memory.size() - 1 - index] != kGuardValue)
        return false;
    return true;
  }

private:
  static constexpr int kGuard = 4;
  // A value that no case uses as a sample, so a stray write of case data cannot look like an
  // intact guard.
  static constexpr float kGuardValue = 77.0f;
  // Must stay ahead of m_stream and keep its size: the stream holds a raw pointer into it.
  std::vector<float> m_memory;
  CAudioStream m_stream;
};

// One row of the table: two channels, an operation on them and the state the destination must end
// in. The expected list has as many samples as the destination even if n is smaller or larger, so
// samples beyond n are checked as well.
struct CStreamCase
{
  std::string name;
  std::vector<float> source;
  int sourceStride;
  bool sourceSilent;
  std::vector<float> destination;
  int destinationStride;
  bool destinationSilent;
  int n;
  // Takes source, destination and n; operations that work in place ignore the source.
  std::function<void(IAudioStream&, IAudioStream&, int)> operation;
  std::vector<float> expected;
  bool expectedSilent;
};

void Copy(IAudioStream& s, IAudioStream& d, int n)
{
  CopyStream(s, d, n);
}
void Add(IAudioStream& s, IAudioStream& d, int n)
{
  AddStream(s, d, n);
}
void Clear(IAudioStream&, IAudioStream& d, int n)
{
  ClearStream(d, n);
}
void Negate(IAudioStream&, IAudioStream& d, int n)
{
  // Wraps the single stream as a set of one channel without taking ownership, so the case's stream
  // survives the wrapper.
  CAudioStreamToStreams streams(&d);
  NegateStreams(streams, n);
}
std::function<void(IAudioStream&, IAudioStream&, int)> Gain(float gain)
{
  // The gain is captured by value, since the returned function is called long after Gain has
  // returned.
  return [gain](IAudioStream&, IAudioStream& d, int n) { ApplyGain(d, n, gain); };
}
// Sanitizing has no length argument and covers the whole stream, which is why its rows carry an n
// of 0.
void Sanitize(IAudioStream&, IAudioStream& d, int)
{
  CAudioStreamToStreams streams(&d);
  SanitizeStreams(streams);
}

// Below the smallest normal float, about 1.18e-38, so it is a denormal.
constexpr float kDenormal = 1e-39f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(AudioStreamFunctions, TableOfCases)
{
  // The rows pin down three rules. Lengths are cut to the shorter stream: n = 100 with two source
  // samples writes two. Silence is marked when the whole destination is covered, while a part gets
  // real zeros: n = 2 of 4 gives 0, 0, 9, 9 and no flag. Gains below 1 flush denormal products to
  // +0, so 2e-39 x 0.5 gives 0, whereas a gain of 2 keeps kDenormal / 2.
  const std::vector<CStreamCase> cases = {
      {"copy contiguous", {1, 2, 3}, 1, false, {0, 0, 0}, 1, false, 3, Copy, {1, 2, 3}, false},
      {"copy stride 2 to 1", {1, 2, 3}, 2, false, {0, 0, 0}, 1, false, 3, Copy, {1, 2, 3}, false},
      {"copy 1 to stride 2", {1, 2, 3}, 1, false, {0, 0, 0}, 2, false, 3, Copy, {1, 2, 3}, false},
      {"copy constant into contiguous", {5}, 0, false, {0, 0, 0}, 1, false, 3, Copy, {5, 5, 5}, false},
      {"copy into constant takes one value", {4, 5, 6}, 1, false, {0}, 0, false, 3, Copy, {4}, false},
      {"copy silent whole length marks silent", {0, 0, 0}, 1, true, {9, 9, 9}, 1, false, 3, Copy, {0, 0, 0}, true},
      {"copy silent part writes zeros", {0, 0}, 1, true, {9, 9, 9, 9}, 1, false, 2, Copy, {0, 0, 9, 9}, false},
      {"copy beyond sizes is bounded", {1, 2}, 1, false, {9, 9, 9}, 1, false, 100, Copy, {1, 2, 9}, false},
      {"copy n 0 changes nothing", {1, 2}, 1, false, {9, 9}, 1, false, 0, Copy, {9, 9}, false},
      {"add contiguous", {1, 2, 3}, 1, false, {10, 10, 10}, 1, false, 3, Add, {11, 12, 13}, false},
      {"add stride 2", {1, 2, 3}, 2, false, {10, 10, 10}, 2, false, 2, Add, {11, 12, 10}, false},
      // The wide loop's blocks of eight and the rest after them.
      {"add contiguous past a block of eight", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1, false,
       {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 7}, 1, false, 11, Add,
       {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 7}, false},
      {"add constant", {1}, 0, false, {10, 10}, 1, false, 2, Add, {11, 11}, false},
      {"add from silent changes nothing", {0, 0}, 1, true, {3, 4}, 1, false, 2, Add, {3, 4}, false},
      {"add into silent copies", {3, 4}, 1, false, {0, 0}, 1, true, 2, Add, {3, 4}, false},
      {"add beyond sizes is bounded", {1, 1, 1, 1}, 1, false, {1, 1}, 1, false, 50, Add, {2, 2}, false},
      {"clear whole marks silent", {}, 1, false, {1, 2, 3}, 1, false, 3, Clear, {0, 0, 0}, true},
      {"clear more than size marks silent", {}, 1, false, {1, 2, 3}, 2, false, 9, Clear, {0, 0, 0}, true},
      {"clear part zeroes", {}, 1, false, {1, 2, 3}, 1, false, 2, Clear, {0, 0, 3}, false},
      {"clear part of stride 2", {}, 1, false, {1, 2, 3}, 2, false, 1, Clear, {0, 2, 3}, false},
      {"negate flips sign bit", {}, 1, false, {1, -2, 0}, 1, false, 3, Negate, {-1, 2, -0.0f}, false},
      {"negate stride 2 part", {}, 1, false, {1, 2, 3}, 2, false, 2, Negate, {-1, -2, 3}, false},
      {"negate bounded", {}, 1, false, {1, 2}, 1, false, 9, Negate, {-1, -2}, false},
      {"negate skips silent", {}, 1, false, {0, 0}, 1, true, 2, Negate, {0, 0}, true},
      {"gain 0.5", {}, 1, false, {2, 4}, 1, false, 2, Gain(0.5f), {1, 2}, false},
      {"gain 0.5 flushes denormal", {}, 1, false, {2e-39f, 1}, 1, false, 2, Gain(0.5f), {0, 0.5f}, false},
      {"gain 2 keeps denormal", {}, 1, false, {kDenormal / 4}, 1, false, 1, Gain(2.0f), {kDenormal / 2}, false},
      // The wide loop's blocks of eight and the rest after them compute what
      // each sample alone would: tiny products flushed to +0 in every lane.
      {"gain 0.5 past a block of eight", {}, 1, false,
       {2e-39f, 2, 4, 6, 8, 10, 12, -2e-39f, 14, 16, 18, 20, 22, 24, 26, 28, -2e-39f, 30, 2e-39f}, 1, false, 19,
       Gain(0.5f), {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15, 0}, false},
      {"gain 2 past a block of eight", {}, 1, false, {1, 2, 3, 4, 5, 6, 7, kDenormal / 4, 9, 10}, 1, false, 9,
       Gain(2.0f), {2, 4, 6, 8, 10, 12, 14, kDenormal / 2, 18, 10}, false},
      {"gain 0 over whole marks silent", {}, 1, false, {2, 4}, 1, false, 2, Gain(0.0f), {0, 0}, true},
      {"gain on stride 2 bounded", {}, 1, false, {2, 4}, 2, false, 7, Gain(3.0f), {6, 12}, false},
      {"gain on constant", {}, 1, false, {2}, 0, false, 5, Gain(3.0f), {6}, false},
      {"sanitize", {}, 1, false, {kDenormal, kNaN, kInf, -kInf, 0.5f}, 1, false, 0, Sanitize, {0, 0, 0, 0, 0.5f},
       false},
      {"sanitize stride 2", {}, 1, false, {kNaN, 1}, 2, false, 0, Sanitize, {0, 1}, false},
  };
  for (const CStreamCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.name);
    // Both channels are built anew for each row, so no row sees the samples or flags left by
    // another.
    CStridedChannel source(testCase.source, testCase.sourceStride, testCase.sourceSilent);
    CStridedChannel destination(testCase.destination, testCase.destinationStride, testCase.destinationSilent);
    testCase.operation(source.Stream(), destination.Stream(), testCase.n);
    const std::vector<float> actual = destination.Samples();
    // The loop below indexes both lists by the same number, so a difference in length has to stop
    // the test.
    ASSERT_EQ(actual.size(), testCase.expected.size());
    for (size_t index = 0; index < actual.size(); ++index)
    {
      EXPECT_EQ(actual[index], testCase.expected[index]) << "sample " << index;
      // 0 and -0 compare equal, so the sign bit is checked separately. It tells a negated 0, which
      // is -0, from a flushed negative product, which must be +0.
      EXPECT_EQ(std::signbit(actual[index]), std::signbit(testCase.expected[index])) << "sample " << index;
    }
    EXPECT_EQ(destination.Stream().IsSilent(), testCase.expectedSilent);
    EXPECT_TRUE(destination.GuardsIntact());
    EXPECT_TRUE(source.GuardsIntact());
  }
}

// Sums and gains on runs of every length up to past two wide steps give
// what each sample alone gives; a destination that overlaps its source a few
// samples ahead sees each block of eight read before it is written, as it
// always has.
TEST(AudioStreamFunctions, SumsAndGainsOfEveryLengthGoSampleBySample)
{
  // A ramp that goes from negative to positive between index 13 and 14, so both signs pass through
  // the sums and gains.
  auto sample = [](int index) { return 0.37f * static_cast<float>(index) - 5.0f + (index % 7 == 3 ? 1e-38f : 0.0f); };
  // Lengths up to 70 cover the empty run, runs shorter than a block of eight, and every remainder
  // after whole blocks.
  for (int count = 0; count <= 70; ++count)
  {
    SCOPED_TRACE(count);
    std::vector<float> source(static_cast<size_t>(count));
    std::vector<float> sum(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
      source[static_cast<size_t>(index)] = sample(index);
      sum[static_cast<size_t>(index)] = sample(count - index);
    }
    // Copied before any operation runs, so the gain works on the plain source samples and not on a
    // sum.
    std::vector<float> scaled = source;
    CAudioStream from(source.data(), count);
    CAudioStream into(sum.data(), count);
    CAudioStream gained(scaled.data(), count);
    AddStream(from, into, count);
    ApplyGain(gained, count, 0.125f);
    for (int index = 0; index < count; ++index)
    {
      const float expectedSum = sample(count - index) + sample(index);
      const float product = sample(index) * 0.125f;
      // The gain is below 1, so a product smaller than the smallest normal float is expected as 0,
      // as ApplyGain leaves it.
      const float expectedScaled = std::fabs(product) < kSmallestNormalFloat ? 0.0f : product;
      ASSERT_EQ(sum[static_cast<size_t>(index)], expectedSum) << index;
      ASSERT_EQ(scaled[static_cast<size_t>(index)], expectedScaled) << index;
    }
  }
  // Several sources in one pass add as one after the other would: magnitudes
  // far apart make any other order round differently.
  for (int count = 0; count <= 70; ++count)
  {
    SCOPED_TRACE(count);
    std::vector<std::vector<float>> sources(3, std::vector<float>(static_cast<size_t>(count)));
    std::vector<float> sum(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
      // Near 1e8 neighbouring floats are 8 apart, so 1e8 - 5 is stored as 99999992. Adding -1e8
      // any earlier than last would cancel the large part and keep digits that the right order
      // rounds away.
      sources[0][static_cast<size_t>(index)] = 1e8f + sample(index);
      sources[1][static_cast<size_t>(index)] = sample(index + 1);
      sources[2][static_cast<size_t>(index)] = -1e8f;
      sum[static_cast<size_t>(index)] = sample(count - index);
    }
    std::vector<float> expected = sum;
    // The sources are added one whole run after the other, which fixes for each sample the order
    // source 0, 1, 2.
    for (const std::vector<float>& source : sources)
      for (int index = 0; index < count; ++index)
        expected[static_cast<size_t>(index)] += source[static_cast<size_t>(index)];
    const float* const pointers[] = {sources[0].data(), sources[1].data(), sources[2].data()};
    AddSamplesInOrder(sum.data(), pointers, 3, count);
    ASSERT_EQ(sum, expected);
  }
  constexpr int kCount = 40;
  constexpr int kAhead = 3;
  // Three floats more than the run, because the destination begins three samples after the source
  // in the same memory.
  std::vector<float> memory(kCount + kAhead);
  for (size_t index = 0; index < memory.size(); ++index)
    memory[index] = static_cast<float>(index + 1);
  std::vector<float> expected = memory;
  for (int block = 0; block < kCount; block += 8)
  {
    // All eight sums are taken before the first is stored. With memory 1, 2, 3, ... lane 3 adds 7
    // + 4 = 11; a plain forward loop would already have turned that 4 into 5 and got 12. The next
    // block does read what this one wrote.
    float read[8];
    for (int lane = 0; lane < 8; ++lane)
      read[lane] = expected[static_cast<size_t>(kAhead + block + lane)] + expected[static_cast<size_t>(block + lane)];
    for (int lane = 0; lane < 8; ++lane)
      expected[static_cast<size_t>(kAhead + block + lane)] = read[lane];
  }
  CAudioStream behind(memory.data(), kCount);
  CAudioStream ahead(memory.data() + kAhead, kCount);
  AddStream(behind, ahead, kCount);
  EXPECT_EQ(memory, expected);
}

// The one-pass scaled sum gives the samples of its three steps: the first
// source copied, the others added in order, the gain applied as ApplyGain
// does (a gain below 1 flushing denormal products, 1 leaving the sum as it
// is). Magnitudes far apart round differently in any other order; an
// output that is one of the sources sees each tile read before it is
// written.
TEST(AudioStreamFunctions, ScaledSumIsTheSumThenTheGain)
{
  // Source 0 and source 2 bring in 1e8 and -1e8, so the order of adding shows in the rounding. The
  // sources other than these two have a tiny value at every seventh index.
  auto sample = [](int source, int index) {
    const float base = 0.37f * static_cast<float>(index * (source + 1)) - 5.0f;
    if (source == 0)
      return 1e8f + base;
    if (source == 2)
      return -1e8f;
    return index % 7 == 3 ? 1e-38f * static_cast<float>(source) : base;
  };
  // 1/3 has no exact float, so its products round; 1 must leave the sum as it is. The one-source
  // runs reduce the function to a copy with a gain.
  for (const float gain : {0.125f, 1.0f / 3.0f, 1.0f, 2.5f})
    for (const int sourcesCount : {1, 3, 8})
      for (int count = 0; count <= 70; ++count)
        for (const int aliased : {-1, 0, sourcesCount - 1})
        {
          SCOPED_TRACE(::testing::Message() << "gain " << gain << ", " << sourcesCount << " sources, " << count
                                            << " samples, out at source " << aliased);
          std::vector<std::vector<float>> sources(static_cast<size_t>(sourcesCount),
                                                  std::vector<float>(static_cast<size_t>(count)));
          for (int source = 0; source < sourcesCount; ++source)
            for (int index = 0; index < count; ++index)
              sources[static_cast<size_t>(source)][static_cast<size_t>(index)] = sample(source, index);
          // The expected run is finished before the call under test, which may overwrite one of
          // the sources.
          std::vector<float> expected = count > 0 ? sources[0] : std::vector<float>{};
          std::vector<const float*> rest;
          for (int source = 1; source < sourcesCount; ++source)
            rest.push_back(sources[static_cast<size_t>(source)].data());
          AddSamplesInOrder(expected.data(), rest.data(), sourcesCount - 1, count);
          CAudioStream scaled(expected.data(), count);
          ApplyGain(scaled, count, gain);

          // The 7s would show up in the comparison if a sample were left unwritten.
          std::vector<float> separate(static_cast<size_t>(count), 7.0f);
          float* out = aliased < 0 ? separate.data() : sources[static_cast<size_t>(aliased)].data();
          std::vector<const float*> pointers;
          for (const std::vector<float>& source : sources)
            pointers.push_back(source.data());
          // The pointer list includes the source that out may alias, so that source is both read
          // and overwritten in this one call.
          ScaleSumOfSamplesInOrder(out, pointers.data(), sourcesCount, count, gain);
          ASSERT_EQ(std::vector<float>(out, out + count), expected);
        }
}

TEST(AudioStreamFunctions, ThresholdsAndSignalLengths)
{
  struct CCase
  {
    std::vector<float> samples;
    int stride;
    bool silent;
    float threshold;
    bool below;
    int signalLength;
  };
  // The signal length is the index of the last sample above the threshold plus one: 0, 0.5, 0, 0
  // gives 2. It counts samples and not floats, so 0.5 as the fourth sample at stride 2 gives 4. A
  // NaN is not greater than the threshold and counts as below. The last two rows place
  // kSilenceThreshold at 1e-10 or more, but under 2e-10.
  const std::vector<CCase> cases = {
      {{0, 0.5f, 0, 0}, 1, false, 0.1f, false, 2},
      {{0, 0.05f, 0}, 1, false, 0.1f, true, 0},
      {{0.1f, 0}, 1, false, 0.1f, true, 0}, // at the threshold counts as below
      {{1, 1}, 1, true, 0.1f, true, 0},     // silent: not read
      {{}, 1, false, 0.1f, true, 0},
      {{kNaN, 0}, 1, false, 0.1f, true, 0},
      {{0, 0, 0, 0.5f}, 2, false, 0.1f, false, 4},
      {{0.5f}, 0, false, 0.1f, false, 1},
      {{0.1f}, 0, false, 0.1f, false, 1}, // a constant is below only strictly
      {{0.05f}, 0, false, 0.1f, true, 0},
      {{2e-10f, 0}, 1, false, kSilenceThreshold, false, 1},
      {{1e-10f, 0}, 1, false, kSilenceThreshold, true, 0},
  };
  for (size_t index = 0; index < cases.size(); ++index)
  {
    SCOPED_TRACE(index);
    CStridedChannel channel(cases[index].samples, cases[index].stride, cases[index].silent);
    EXPECT_EQ(IsStreamBelowThreshold(channel.Stream(), cases[index].threshold), cases[index].below);
    EXPECT_EQ(GetSignalLength(channel.Stream(), cases[index].threshold), cases[index].signalLength);
  }

  CStridedChannel quiet({0, 0}, 1);
  CStridedChannel loud({0, 0, 1}, 1);
  CAudioStream pair[2];
  pair[0] = CAudioStream(quiet.Stream());
  pair[1] = CAudioStream(loud.Stream());
  // The set refers to the local array and does not own it. One loud channel is enough for the set
  // not to be below the threshold, and the longest channel gives the length: 0 and 3 make 3.
  CAudioStreams streams(2, pair);
  EXPECT_FALSE(AreStreamsBelowThreshold(streams, 0.5f));
  EXPECT_EQ(GetStreamsSignalLength(streams, 0.5f), 3);
  CEmptyStreams none(0, 0);
  // A set without channels has nothing above the threshold, so it counts as below with a length of
  // 0.
  EXPECT_TRUE(AreStreamsBelowThreshold(none, 0.5f));
  EXPECT_EQ(GetStreamsSignalLength(none, 0.5f), 0);
}

TEST(AudioStreamFunctions, ChannelSetsCopyAddAndClear)
{
  float mono[4] = {1, 2, 3, 4};
  float left[4] = {9, 9, 9, 9};
  float right[4] = {9, 9, 9, 9};
  // With true the set takes over the array made with new[] and frees it; the floats stay with the
  // test.
  CAudioStreams source(1, new CAudioStream[1]{CAudioStream(mono, 4)}, true);
  CAudioStreams stereo(2, new CAudioStream[2]{CAudioStream(left, 4), CAudioStream(right, 4)}, true);

  // With fewer sources than destinations the last source is repeated, so the right channel gets
  // the mono samples too.
  CopyStreams(source, stereo, 4);
  EXPECT_EQ(std::vector<float>(right, right + 4), std::vector<float>(mono, mono + 4));

  std::fill_n(right, 4, 9.0f);
  // Here destinations without a source are cleared instead: right becomes silent and loses its 9s.
  CopyStreamsAndClear(source, stereo, 4);
  EXPECT_EQ(left[3], 4.0f);
  EXPECT_TRUE(stereo.GetAt(1)->IsSilent());
  EXPECT_EQ(right[0], 0.0f);

  // Left already holds the mono samples and doubles to 2, 4, 6, 8, while right is silent and takes
  // them as they are.
  AddStreams(source, stereo, 4);
  EXPECT_EQ(left[0], 2.0f);
  EXPECT_EQ(right[3], 4.0f) << "a silent destination receives a copy of the last source";

  // Two channels into one: only channel 0 is copied.
  CopyStreams(stereo, source, 4);
  EXPECT_EQ(mono[0], 2.0f);

  CEmptyStreams nothing(0, 4);
  std::fill_n(left, 4, 9.0f);
  // Without any source there is no last one to repeat, so the destination keeps its samples; the
  // clearing form below silences it.
  CopyStreams(nothing, stereo, 4);
  EXPECT_EQ(left[0], 9.0f);
  CopyStreamsAndClear(nothing, stereo, 4);
  EXPECT_TRUE(stereo.GetAt(0)->IsSilent());
}

// How a channel of a dynamic set starts a case.
enum class EChannelState
{
  kSounding,
  kSilent,
  // A clear still pending: it reads as zeros.
  kPendingClear
};

struct SDynamicChannel
{
  EChannelState state;
  int size;
};

// Fills a set so that two calls with the same arguments give equal sets, which the comparisons
// rely on. Sample k of a channel is offset + k / 4 + channel: with offset 1, channel 1 starts 2,
// 2.25, 2.5.
void BuildDynamicSet(CDynamicAudioStreams& set, const std::vector<SDynamicChannel>& channels, float offset)
{
  set.SetSize(static_cast<int>(channels.size()));
  for (size_t channel = 0; channel < channels.size(); ++channel)
  {
    CDynamicAudioStream& stream = set.GetItem(static_cast<int>(channel));
    stream.SetSize(channels[channel].size);
    float* data = stream.GetWriteData();
    for (int k = 0; k < channels[channel].size; ++k)
      data[k] = offset + 0.25f * static_cast<float>(k) + static_cast<float>(channel);
    if (channels[channel].state == EChannelState::kSilent)
      stream.SetSilent(true);
    if (channels[channel].state == EChannelState::kPendingClear)
    {
      // Deferral is switched on first, so going silent only notes the clear. Going back to
      // non-silent leaves it pending: the flag says sounding, and the stream must still read as
      // zeros.
      stream.SetDeferClearing(true);
      stream.SetSilent(true);
      stream.SetSilent(false);
    }
  }
}

// Each channel's silence and samples, as a reader sees them.
std::vector<std::vector<float>> StateOf(const IConstAudioStreams& set)
{
  std::vector<std::vector<float>> state;
  for (int channel = 0; channel < set.GetCount(); ++channel)
  {
    const AudioStreamView view = set.GetAt(channel)->GetReadView();
    std::vector<float> samples{view.silent ? 1.0f : 0.0f};
    for (int k = 0; k < view.size; ++k)
      samples.push_back(view.silent ? 0.0f : view.data[k]);
    state.push_back(samples);
  }
  return state;
}

// A copy or sum between two sets of channels, compared between two roads.
struct SSetPairCase
{
  const char* name;
  std::vector<SDynamicChannel> sources;
  std::vector<SDynamicChannel> destinations;
  int n;
};
using SetPairOperation = void (*)(const IConstAudioStreams&, IAudioStreams&, int);
// The functions are called through the interface types, so both roads enter at the same place and
// the concrete class has to be recognised at run time.
const std::pair<const char*, SetPairOperation> kSetPairOperations[] = {{"copy", &CopyStreams}, {"add", &AddStreams}};

// Copies and sums between two dynamic sets (the grid's rows and sum) walk
// the streams as their own class; the same sets seen through pointer views
// take the interface's road. Both leave the same samples and silence, for
// sounding, silent and pending-clear channels, fewer sources than
// destinations, lengths shorter and longer than a stream, and none.
TEST(AudioStreamFunctions, DynamicSetsCopyAndAddAsEveryOtherSet)
{
  using EState = EChannelState;
  const SSetPairCase cases[] = {
      {"sounding into sounding", {{EState::kSounding, 64}, {EState::kSounding, 64}},
       {{EState::kSounding, 64}, {EState::kSounding, 64}}, 64},
      {"silent and pending sources", {{EState::kSilent, 64}, {EState::kPendingClear, 64}},
       {{EState::kSounding, 64}, {EState::kSounding, 64}}, 64},
      {"into silent and pending destinations", {{EState::kSounding, 64}, {EState::kSounding, 64}},
       {{EState::kSilent, 64}, {EState::kPendingClear, 64}}, 64},
      {"a silent source into part of a destination", {{EState::kSilent, 64}},
       {{EState::kSounding, 64}, {EState::kSounding, 64}}, 40},
      {"one source for two destinations", {{EState::kSounding, 64}},
       {{EState::kSounding, 64}, {EState::kSilent, 64}}, 64},
      {"a short source", {{EState::kSounding, 32}, {EState::kSounding, 32}},
       {{EState::kSounding, 64}, {EState::kSilent, 64}}, 64},
      {"a short destination", {{EState::kSounding, 64}, {EState::kSounding, 64}},
       {{EState::kSounding, 16}, {EState::kSounding, 64}}, 64},
      {"no samples", {{EState::kSounding, 64}}, {{EState::kSounding, 64}}, 0},
      {"no sources", {}, {{EState::kSounding, 64}}, 64},
  };
  for (const SSetPairCase& c : cases)
    for (const auto& [operationName, operation] : kSetPairOperations)
    {
      SCOPED_TRACE(std::string(operationName) + ": " + c.name);
      CDynamicAudioStreams dynamicSources;
      CDynamicAudioStreams dynamicDestinations;
      CDynamicAudioStreams viewedSources;
      CDynamicAudioStreams viewedDestinations;
      // Sources start at 1 and destinations at -5, so a sample left alone, copied or added can be
      // told apart.
      BuildDynamicSet(dynamicSources, c.sources, 1.0f);
      BuildDynamicSet(viewedSources, c.sources, 1.0f);
      BuildDynamicSet(dynamicDestinations, c.destinations, -5.0f);
      BuildDynamicSet(viewedDestinations, c.destinations, -5.0f);
      // The views hold plain pointers to the channels. The sets must not be resized from here on,
      // since growing a set moves its streams.
      Korva::Containers::TPointersVectorView<IAudioStream, IAudioStream*> sourceView;
      Korva::Containers::TPointersVectorView<IAudioStream, IAudioStream*> destinationView;
      for (int channel = 0; channel < viewedSources.GetCount(); ++channel)
        sourceView.items.push_back(&viewedSources.GetItem(channel));
      for (int channel = 0; channel < viewedDestinations.GetCount(); ++channel)
        destinationView.items.push_back(&viewedDestinations.GetItem(channel));

      operation(dynamicSources, dynamicDestinations, c.n);
      operation(sourceView, destinationView, c.n);
      EXPECT_EQ(StateOf(dynamicDestinations), StateOf(viewedDestinations));
      // Sources are compared as well, because settling a pending clear on one road must not change
      // what a reader sees.
      EXPECT_EQ(StateOf(dynamicSources), StateOf(viewedSources)) << "the sources are only read";
    }
}

// A plug-in host's buffers, each channel over memory of its own (a pending
// clear is the dynamic streams' own and reads as silence here).
void BuildHostSet(CHostBufferChannels& set, std::vector<std::vector<float>>& memory,
                  const std::vector<SDynamicChannel>& channels, float offset)
{
  memory.assign(channels.size(), {});
  set.Resize(static_cast<int>(channels.size()));
  for (size_t channel = 0; channel < channels.size(); ++channel)
  {
    std::vector<float>& samples = memory[channel];
    samples.resize(static_cast<size_t>(channels[channel].size));
    for (size_t k = 0; k < samples.size(); ++k)
      samples[k] = offset + 0.25f * static_cast<float>(k) + static_cast<float>(channel);
    // A host channel has just the two states, so a pending clear is passed as silent.
    set[static_cast<int>(channel)].Point(samples.data(), channels[channel].size,
                                         channels[channel].state != EChannelState::kSounding);
  }
  // The count is set after every channel has been pointed at its samples.
  set.SetCount(static_cast<int>(channels.size()));
}

using CStreamsView = Korva::Containers::TPointersVectorView<IAudioStream, IAudioStream*>;

// Lists set's channels in view, whose calls then go through the interface.
template <class TSet>
void ListChannels(TSet& set, CStreamsView& view)
{
  for (int channel = 0; channel < set.GetCount(); ++channel)
    view.items.push_back(set.GetAt(channel));
}

// The grid's copy in from a host's buffers and its sum out into them walk
// both sets as their own classes; the same sets seen through pointer views
// take the interface's road, and both leave the same samples and silence.
TEST(AudioStreamFunctions, HostBuffersCopyAndAddAsEveryOtherSet)
{
  using EState = EChannelState;
  const SSetPairCase cases[] = {
      {"sounding into sounding", {{EState::kSounding, 64}, {EState::kSounding, 64}},
       {{EState::kSounding, 64}, {EState::kSounding, 64}}, 64},
      {"silent channels both ways", {{EState::kSilent, 64}, {EState::kSounding, 64}},
       {{EState::kSounding, 64}, {EState::kSilent, 64}}, 64},
      {"pending clears", {{EState::kPendingClear, 64}}, {{EState::kPendingClear, 64}}, 64},
      {"one source for two destinations", {{EState::kSounding, 64}},
       {{EState::kSounding, 64}, {EState::kSilent, 64}}, 64},
      {"a short source", {{EState::kSounding, 32}}, {{EState::kSounding, 64}}, 64},
      {"a silent source into part of a destination", {{EState::kSilent, 64}}, {{EState::kSounding, 64}}, 40},
      {"no sources", {}, {{EState::kSounding, 64}}, 64},
  };
  for (const SSetPairCase& c : cases)
    for (const auto& [operationName, operation] : kSetPairOperations)
      for (const bool fromHost : {true, false})
      {
        SCOPED_TRACE(std::string(operationName) + (fromHost ? " from the host: " : " to the host: ") + c.name);
        // Index 0 of each pair goes through the operation as its own class, index 1 behind the
        // views. Both are built from the same case.
        std::vector<std::vector<float>> memory[2];
        CHostBufferChannels host[2];
        CDynamicAudioStreams dynamic[2];
        for (int set = 0; set < 2; ++set)
        {
          // The host side plays the source or the destination depending on fromHost; the channels
          // and the offset switch together, so sources start at 1 in both directions.
          BuildHostSet(host[set], memory[set], fromHost ? c.sources : c.destinations, fromHost ? 1.0f : -5.0f);
          BuildDynamicSet(dynamic[set], fromHost ? c.destinations : c.sources, fromHost ? -5.0f : 1.0f);
        }
        CStreamsView hostView;
        CStreamsView dynamicView;
        ListChannels(host[1], hostView);
        ListChannels(dynamic[1], dynamicView);
        if (fromHost)
        {
          operation(host[0], dynamic[0], c.n);
          operation(hostView, dynamicView, c.n);
        }
        else
        {
          operation(dynamic[0], host[0], c.n);
          operation(dynamicView, hostView, c.n);
        }
        // Both sides are compared, so a change to the source set would show as well as a wrong
        // destination.
        EXPECT_EQ(StateOf(host[0]), StateOf(host[1]));
        EXPECT_EQ(StateOf(dynamic[0]), StateOf(dynamic[1]));
      }
}

TEST(AudioStreamFunctions, EqualityAndOverlap)
{
  float memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CAudioStream first(memory, 4);
  CAudioStream second(memory + 4, 4);
  CAudioStream overlapping(memory + 3, 2);
  // Offset 1 and stride 2 reach the floats at 1, 3, 5 and 7. It shares 5 and 7 with second, which
  // covers 4 to 7, so the overlap test has to take the stride into account.
  CAudioStream interleaved(memory, 4, 1, 2); // 2, 4, 6, 8
  EXPECT_FALSE(StreamsOverlap(first, second));
  EXPECT_TRUE(StreamsOverlap(first, overlapping));
  EXPECT_TRUE(StreamsOverlap(first, first));
  EXPECT_TRUE(StreamsOverlap(second, interleaved));
  CAudioStream empty;
  EXPECT_FALSE(StreamsOverlap(first, empty));

  float copy[4] = {2, 4, 6, 8};
  CAudioStream contiguousCopy(copy, 4);
  // A length of -1 asks for the whole streams. The layouts differ, but the samples 2, 4, 6, 8
  // agree.
  EXPECT_TRUE(StreamEqual(interleaved, contiguousCopy, -1));
  copy[3] = 9;
  EXPECT_FALSE(StreamEqual(interleaved, contiguousCopy, -1));
  EXPECT_TRUE(StreamEqual(interleaved, contiguousCopy, 3));
  CAudioStream shorter(copy, 2);
  EXPECT_FALSE(StreamEqual(contiguousCopy, shorter, -1)) << "only one of the sizes is below n";
  // Both streams have the two samples asked for, so their different sizes no longer matter.
  EXPECT_TRUE(StreamEqual(contiguousCopy, shorter, 2));
  float nan[1] = {kNaN};
  // The two streams share one float but differ in stride, so they do not count as the same memory
  // and the NaN is really compared with itself.
  CAudioStream nanA(nan, 1, 0, 0);
  CAudioStream nanB(nan, 1, 0, 1);
  EXPECT_FALSE(StreamEqual(nanA, nanB, 1)) << "NaN compares unequal sample by sample";
  EXPECT_TRUE(StreamEqual(nanB, nanB, 1)) << "the same memory is equal without a look";

  CEmptyStreams a(2, 4);
  CEmptyStreams b(2, 4);
  CEmptyStreams c(3, 4);
  EXPECT_TRUE(StreamsEqual(a, b, -1));
  // Sets with different channel counts are unequal, although every stream in them is alike.
  EXPECT_FALSE(StreamsEqual(a, c, -1));
}

TEST(AudioStreamFunctions, InterleavedBuffers)
{
  std::vector<float> frames(512);
  // Both channels start in the same block, one float apart with stride 2: 256 frames of two
  // channels fill the 512 floats.
  CAudioStream channels[2] = {CAudioStream(frames.data(), 256, 0, 2), CAudioStream(frames.data(), 256, 1, 2)};
  CAudioStreams stereo(2, channels);
  int length = -1;
  EXPECT_EQ(GetInterleavedBuffer(stereo, &length), frames.data());
  EXPECT_EQ(length, 512);
  EXPECT_EQ(GetInterleavedChannelOffset(stereo, 1), 1);
  // Channel 2 is outside the set and gives -1, a value no real offset can have.
  EXPECT_EQ(GetInterleavedChannelOffset(stereo, 2), -1);

  // Channels of one block with other strides and sizes: the block ends
  // after the last sample any of them reaches (offset 6 + 2 x 1 + 1 and
  // offset 0 + 18 x 1 + 1), not at largest offset + largest stride.
  std::vector<float> block(20);
  // The first channel ends at float 8 and the second at float 18, so 19 floats are in use. Largest
  // offset plus largest stride would be 6 + 18 = 24, past the 20 floats of the block.
  CAudioStream mixed[2] = {CAudioStream(block.data(), 2, 6, 2), CAudioStream(block.data(), 2, 0, 18)};
  CAudioStreams uneven(2, mixed);
  EXPECT_EQ(GetInterleavedBuffer(uneven, &length), block.data());
  EXPECT_EQ(length, 19);

  std::vector<float> left(256), right(256);
  CAudioStream separate[2] = {CAudioStream(left.data(), 256), CAudioStream(right.data(), 256)};
  CAudioStreams apart(2, separate);
  // Channels in separate allocations have no common block, so the buffer is null, the length is
  // reset to 0 and even channel 0 has no offset.
  EXPECT_EQ(GetInterleavedBuffer(apart, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(GetInterleavedChannelOffset(apart, 0), -1);
  CEmptyStreams none(0, 0);
  EXPECT_EQ(GetInterleavedBuffer(none, &length), nullptr);
}

TEST(AudioStreamFunctions, CrossFadesLandOnTheirEnds)
{
  std::vector<float> a(4, 1.0f), b(4, 3.0f), out(4, 0.0f);
  CAudioStream streamA(a.data(), 4), streamB(b.data(), 4), streamOut(out.data(), 4);
  CAudioStreams vectorA(1, &streamA), vectorB(1, &streamB), vectorOut(1, &streamOut);

  float gain = 0.0f;
  // True means the fade is still under way: two steps of 0.25 bring the gain to 0.5. The gain is
  // passed by reference and carries over to a following call.
  EXPECT_TRUE(CrossFadeStreams(vectorA, vectorB, vectorOut, 2, gain, -1, 0.25f));
  EXPECT_FLOAT_EQ(gain, 0.5f);
  gain = 0.0f;
  EXPECT_FALSE(CrossFadeStreams(vectorA, vectorB, vectorOut, 4, gain, -1, 0.25f));
  EXPECT_EQ(gain, 1.0f);
  // Each sample uses the gain before its step, so the weights are 0, 0.25, 0.5 and 0.75: the
  // second sample is 1 x 0.75 + 3 x 0.25 = 1.5. The gain is 1 after the block, though no sample of
  // it was mixed with that.
  EXPECT_EQ(out, (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f}));

  // Missing channels of either side read as 0; denormal results become 0.
  std::vector<float> tiny(4, 2e-38f), outLeft(4), outRight(4, 5.0f);
  CAudioStream streamTiny(tiny.data(), 4), left(outLeft.data(), 4), right(outRight.data(), 4);
  CAudioStreams tinyVector(1, &streamTiny);
  // The copied streams do not own their floats and still write into outLeft and outRight.
  CAudioStreams stereoOut(2, new CAudioStream[2]{left, right}, true);
  CEmptyStreams nothing(0, 4);
  gain = 0.9f;
  // Four steps of 0.05 from 0.9 would pass 1, so the gain is held at exactly 1 and the fade
  // reports its end.
  EXPECT_FALSE(CrossFadeStreams(tinyVector, nothing, stereoOut, 4, gain, -1, 0.05f)); // ends at 1.0
  EXPECT_EQ(gain, 1.0f);
  EXPECT_EQ(outLeft[1], 0.0f) << "2e-38 * 0.05 is denormal";
  // Neither side has a second channel, so the right output must change from 5 to 0 and not keep
  // its old samples.
  EXPECT_EQ(outRight, (std::vector<float>(4, 0.0f)));

  // A destination shorter than n is written only within its size; the gain
  // still steps n times.
  std::vector<float> shortOut(2, 7.0f);
  CAudioStream shortStream(shortOut.data(), 2);
  gain = 0.0f;
  EXPECT_FALSE(CrossFadeStream(streamA, streamB, shortStream, 4, gain, 0.25f));
  EXPECT_EQ(gain, 1.0f);
}

// Squares the ramp position. It has no base class: a ramp takes a shape of this kind by its
// Evaluate alone.
struct CSquareShape
{
  double Evaluate(double value) const { return value * value; }
};

TEST(AudioStreamFunctions, GainRampsForwardsAndBackwards)
{
  std::vector<float> in(4, 2.0f), out(4, 9.0f);
  CAudioStream input(in.data(), 4), output(out.data(), 4);
  CAudioStreams inputs(1, &input), outputs(1, &output);
  float gain = 0.0f;
  // Without a shape the gain itself is the weight: 2 x 0, 0.25, 0.5 and 0.75. The step comes after
  // each sample.
  EXPECT_FALSE(ApplyGainRamp(inputs, outputs, 4, gain, nullptr, 0.25f));
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f}));
  EXPECT_EQ(gain, 1.0f) << "after four steps of 0.25";

  gain = 0.0f;
  const CSquareShape square;
  // The ramp starts at the last sample and walks to the first. The gains 0, 0.5, 1 and 1, held at
  // 1, are squared to 0, 0.25, 1 and 1, so out[3] is 0, out[2] is 0.5 and the first two are 2.
  ApplyGainRampBackwards(inputs, outputs, 4, gain, &square, 0.5f);
  EXPECT_EQ(out, (std::vector<float>{2.0f, 2.0f, 0.5f, 0.0f}));
  EXPECT_EQ(gain, 1.0f);

  // Any function object of the formula engine shapes a ramp; a denormal
  // weight counts as 0.
  const Korva::Math::CConstantFunction quarter(0.25);
  // Passes the shape as the interface type, while the call with tiny passes the concrete class.
  // Both kinds of pointer have to work.
  const Korva::Math::IBaseFunction& shape = quarter;
  gain = 0.0f;
  ApplyGainRamp(inputs, outputs, 4, gain, &shape, 0.25f);
  EXPECT_EQ(out, (std::vector<float>(4, 0.5f)));
  const Korva::Math::CConstantFunction tiny(1e-40);
  // The gain is still 1 from the previous ramp, which does not matter as a constant shape ignores
  // it. A weight of 1e-40 would give tiny products, but it counts as 0 and so the output is
  // exactly 0.
  ApplyGainRamp(inputs, outputs, 4, gain, &tiny, 0.25f);
  EXPECT_EQ(out, (std::vector<float>(4, 0.0f)));

  // n of 0 writes nothing but the destination is no longer silent.
  output.SetSilent(true);
  gain = 0.5f;
  // No step is taken, so the gain stays at 0.5 and the ramp still counts as running.
  EXPECT_TRUE(ApplyGainRamp(inputs, outputs, 0, gain, nullptr, 0.1f));
  EXPECT_FALSE(output.IsSilent());
}

TEST(AudioStreams, SilenceOfTheStreamClasses)
{
  CDynamicAudioStream dynamic;
  dynamic.SetSize(4);
  std::fill_n(dynamic.GetWriteData(), 4, 3.0f);
  dynamic.SetSilent(true);
  dynamic.SetSize(8);
  // Growing a silent stream makes it non-silent, so its old samples must really be zero and not
  // just be flagged so.
  EXPECT_FALSE(dynamic.IsSilent());
  for (int index = 0; index < 8; ++index)
    EXPECT_EQ(dynamic.GetReadData()[index], 0.0f) << "grown samples are cleared too";

  // Growing within the capacity also clears the added samples.
  std::fill_n(dynamic.GetWriteData(), 8, 5.0f);
  dynamic.SetSize(2);
  // Shrinking keeps the allocation. The 5s beyond sample 2 are still in memory, and growing back
  // to 6 has to clear them.
  EXPECT_EQ(dynamic.GetCapacity(), 8);
  dynamic.SetSize(6);
  EXPECT_EQ(dynamic.GetReadData()[1], 5.0f);
  EXPECT_EQ(dynamic.GetReadData()[2], 0.0f);
  // With true the spare capacity is given back as well.
  dynamic.SetSize(2, true);
  EXPECT_EQ(dynamic.GetCapacity(), 2);

  CDynamicAudioStreams collection;
  collection.SetSize(1);
  collection.GetItem(0).SetSize(3);
  collection.GetItem(0).GetWriteData()[2] = 4.0f;
  collection.SetSize(5); // reallocates: the first stream is copied
  EXPECT_EQ(collection.GetAt(0)->GetReadData()[2], 4.0f);
  // Streams added by growing the set start without samples.
  EXPECT_EQ(collection.GetAt(4)->GetSize(), 0);

  float memory[6] = {1, 2, 3, 4, 5, 6};
  CAudioStream interleaved(memory, 3, 1, 2);
  interleaved.SetSilent(true);
  // Only the stream's own floats at 1, 3 and 5 are zeroed; the other channel's samples between
  // them stay.
  EXPECT_EQ(std::vector<float>(memory, memory + 6), (std::vector<float>{1, 0, 3, 0, 5, 0}));
  interleaved.SetSilent(false);
  memory[1] = 7;
  EXPECT_EQ(interleaved.GetReadData()[0], 7.0f) << "becoming non-silent leaves the samples";

  float* owned = new float[3]{1, 2, 3};
  // The last argument hands the array to the stream. A copy of an owning stream needs its own
  // array, or both would free the same one.
  CAudioStream original(owned, 3, 0, 1, true);
  CAudioStream deepCopy(original);
  EXPECT_NE(deepCopy.GetReadData(), original.GetReadData());
  EXPECT_EQ(deepCopy.GetReadData()[2], 3.0f);
  float* constant = new float[2]{0, 8};
  // Sixteen samples at stride 0 all read the float at offset 1, in an array of just two. The copy
  // must follow the stride and not the size, or it would read past the end.
  CAudioStream ownedConstant(constant, 16, 1, 0, true);
  CAudioStream constantCopy(ownedConstant);
  EXPECT_EQ(constantCopy.GetReadData()[0], 8.0f) << "a constant stream's one sample is copied";

  CAudioStream deferred(memory, 6);
  deferred.SetDeferClearing(true);
  deferred.SetSilent(true);
  // The clear is noted and not carried out: the memory keeps its 1, while a read through the
  // stream gives 0.
  EXPECT_EQ(memory[0], 1.0f);
  EXPECT_EQ(deferred.GetReadData()[0], 0.0f);

  CEmptyStreams empty(3, 64);
  EXPECT_EQ(empty.GetCount(), 3);
  // All channels are one and the same stream object, so writing to one or changing its silence
  // affects each of them.
  EXPECT_EQ(empty.GetAt(0), empty.GetAt(2));
  EXPECT_TRUE(empty.GetAt(1)->IsSilent());
  // With stride 0 a single float serves every sample, however large the samples count is.
  EXPECT_EQ(empty.GetAt(1)->GetStride(), 0);
  empty.GetAt(0)->GetWriteData()[0] = 1.0f;
  // Asking for write access ends the silence, and it takes an explicit SetSilent(true) to bring it
  // back.
  EXPECT_FALSE(empty.GetAt(0)->IsSilent());
  empty.GetAt(0)->SetSilent(false);
  EXPECT_FALSE(empty.GetAt(0)->IsSilent());
  empty.GetAt(0)->SetSilent(true);
  EXPECT_TRUE(empty.GetAt(0)->IsSilent());
  empty.SetSamplesCount(128);
  EXPECT_EQ(empty.GetAt(0)->GetSize(), 128);

  // With true the wrapper owns the stream and frees it; without a stream it is a set of no
  // channels.
  CAudioStreamToStreams single(new CDynamicAudioStream, true);
  EXPECT_EQ(single.GetCount(), 1);
  CAudioStreamToStreams none;
  EXPECT_EQ(none.GetCount(), 0);
  CAudioStreams nullArray(5, nullptr);
  // A null array counts as no channels whatever count is given, so a loop over the set does not
  // reach the null pointer.
  EXPECT_EQ(nullArray.GetCount(), 0);
}

} // namespace
