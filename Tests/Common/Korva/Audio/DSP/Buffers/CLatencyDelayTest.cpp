/*
 * Checks CLatencyDelay by feeding it short, known sample sequences and comparing what comes out,
 * sample for sample. The helper classes own plain float vectors and expose them as CAudioStreams,
 * so a test fills or reads the vectors while the delay works on the streams. A line's content is
 * observed only through the public calls: the delay is set to the full line size and silence is
 * processed, which pushes the stored samples out oldest first. CopyAndWrite has no expected values
 * of its own; it is held against a second delay that does the copy and the write separately. The
 * last test counts allocations on the calling thread once everything is set up.
 */
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"

#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Korva::Audio::DSP;

namespace {

// Channels over plain vectors, one per channel.
class CChannels
{
public:
  CChannels(int channels, int samples) : m_memory(channels, std::vector<float>(samples, 0.0f))
  {
    m_streams = new CAudioStream[channels];
    for (int channel = 0; channel < channels; ++channel)
      m_streams[channel].Attach(m_memory[channel].data(), samples);
    m_vector.Attach(channels, m_streams, true);
  }
  // Gives the samples for filling or comparing. Assigning a list is fine as long as it has no more
  // values than the channel was built with; a longer one could move the memory away from the
  // attached stream.
  std::vector<float>& operator[](int channel) { return m_memory[channel]; }
  CAudioStreams& Streams() { return m_vector; }

private:
  std::vector<std::vector<float>> m_memory;
  CAudioStream* m_streams;
  CAudioStreams m_vector;
};

TEST(CLatencyDelay, LineSizesFollowTheMaximumDelay)
{
  struct CCase
  {
    int maximumDelay;
    int expectedSize;
  };
  // Sizes are powers of two, at least 2: 512 already is one and stays, 600 goes up to 1024, 3 to
  // 4, and 0, 1 and -7 all end at 2.
  for (const CCase& testCase : {CCase{512, 512}, CCase{600, 1024}, CCase{0, 2}, CCase{1, 2}, CCase{3, 4}, CCase{-7, 2}})
  {
    CLatencyDelay delay(2);
    delay.Configure(testCase.maximumDelay, 2);
    EXPECT_EQ(delay.GetLineSize(0), testCase.expectedSize) << testCase.maximumDelay;
    EXPECT_EQ(delay.GetLineSize(1), testCase.expectedSize) << testCase.maximumDelay;
  }
  CLatencyDelay delay(2);
  // A channel count of -1 leaves the two channels given to the constructor.
  delay.Configure(512, -1);
  EXPECT_EQ(delay.GetCount(), 2);
  delay.SetChannelDelay(0, 600);
  EXPECT_EQ(delay.GetLineSize(0), 512) << "a channel delay does not resize";
  delay.SetChannelDelay(5, 3); // ignored
  // Unlike the channel delay above, this one does resize: 600 does not fit in 512, so the lines
  // grow to 1024, and channel 1 gets the new delay too.
  delay.SetDelay(600);
  EXPECT_EQ(delay.GetLineSize(0), 1024);
  EXPECT_EQ(delay.GetChannelDelay(1), 600);
}

TEST(CLatencyDelay, DelaysZeroPassesAndWriteContinuesTheLine)
{
  CLatencyDelay delay(1);
  delay.Configure(8, 1);
  delay.SetDelay(3);
  CChannels in(1, 5), out(1, 5);
  in[0] = {1, 0, 0, 0, 0};
  delay.Process(&in.Streams(), &out.Streams(), 5);
  EXPECT_EQ(out[0], (std::vector<float>{0, 0, 0, 1, 0}));

  // Write keeps the line running: the samples written come out delay samples
  // later in a following Process, with no gap and no repeat.
  CLatencyDelay continued(1);
  continued.Configure(8, 1);
  continued.SetDelay(3);
  CChannels first(1, 4), second(1, 4), result(1, 4);
  first[0] = {1, 2, 3, 4};
  second[0] = {5, 6, 7, 8};
  continued.Write(&first.Streams(), 4);
  continued.Process(&second.Streams(), &result.Streams(), 4);
  // Sample k of this block is sample 4 + k - 3 of the joined input 1 to 8, hence 2, 3, 4 from the
  // written block and 5 from the current one.
  EXPECT_EQ(result[0], (std::vector<float>{2, 3, 4, 5}));

  // Delay 0 copies and zeroes a line that had content once.
  continued.SetDelay(0);
  continued.Process(&second.Streams(), &result.Streams(), 4);
  EXPECT_EQ(result[0], second[0]);
  continued.SetDelay(2);
  continued.Process(&first.Streams(), &result.Streams(), 4);
  // The two leading zeros show that the pass with delay 0 emptied the line; with its old content
  // they would be 7 and 8.
  EXPECT_EQ(result[0], (std::vector<float>{0, 0, 1, 2}));

  // A delay equal to the line size yields the oldest sample.
  CLatencyDelay full(1);
  full.Configure(4, 1);
  full.SetChannelDelay(0, 4);
  CChannels ramp(1, 8), delayed(1, 8);
  ramp[0] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The block is twice the line, so its first four samples have to enter the line and leave it
  // again within this one call.
  full.Process(&ramp.Streams(), &delayed.Streams(), 8);
  EXPECT_EQ(delayed[0], (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4}));
}

// Write keeps the last line-size samples whatever the blocks: short ones,
// ones that wrap the line, ones longer than it, silent ones, and inputs
// shorter than the block (the rest is silence).
TEST(CLatencyDelay, WrittenBlocksLeaveTheLastSamplesInTheLine)
{
  struct SBlock
  {
    int samples;
    int inputSize; // -1: a silent input
  };
  // The first case writes 25 samples, fewer than the line holds, so 7 zeros stay in front. In the
  // fourth, 39 are written and the line keeps 8, 9, 10, then 9 zeros, then the last 20.
  const std::vector<std::vector<SBlock>> cases = {
      {{3, 3}, {17, 17}, {5, 5}},
      {{30, 30}, {30, 30}},
      {{70, 70}},
      {{10, 10}, {9, -1}, {20, 20}},
      {{12, 7}, {40, 40}, {6, 2}},
  };
  constexpr int kLine = 32; // Configure(20) rounds the lines up to 32
  for (size_t index = 0; index < cases.size(); ++index)
  {
    CLatencyDelay delay(1);
    delay.Configure(20, 1);
    ASSERT_EQ(delay.GetLineSize(0), kLine);
    std::vector<float> written;
    // Counts on across the blocks of a case and starts at 1, so each written sample is distinct
    // and a 0 can only mean silence.
    float next = 1.0f;
    for (const SBlock& block : cases[index])
    {
      if (block.inputSize < 0)
      {
        CEmptyStreams silent(1, block.samples);
        delay.Write(&silent, block.samples);
        written.insert(written.end(), static_cast<size_t>(block.samples), 0.0f);
        continue;
      }
      CChannels in(1, block.inputSize);
      for (int k = 0; k < block.inputSize; ++k)
        in[0][static_cast<size_t>(k)] = next++;
      delay.Write(&in.Streams(), block.samples);
      written.insert(written.end(), in[0].begin(), in[0].end());
      written.insert(written.end(), static_cast<size_t>(block.samples - block.inputSize), 0.0f);
    }
    // A delay of the line size reads the whole line back, oldest first.
    delay.SetChannelDelay(0, kLine);
    CEmptyStreams silence(1, kLine);
    CChannels out(1, kLine);
    delay.Process(&silence, &out.Streams(), kLine);
    std::vector<float> expected(static_cast<size_t>(kLine), 0.0f);
    const size_t kept = std::min(written.size(), static_cast<size_t>(kLine));
    // Aligns the newest samples to the end; when fewer than 32 were written, the front stays zero
    // like the untouched part of the line.
    std::copy(written.end() - static_cast<long>(kept), written.end(), expected.end() - static_cast<long>(kept));
    EXPECT_EQ(out[0], expected) << "case " << index;
  }
}

// Streams of given sizes and strides over memory of their own, holding
// first, first + 1, ... (the memory between strided samples holds -1).
struct SStreamShape
{
  int size;
  int stride = 1;
  bool silent = false;
};

class CShapedChannels
{
public:
  CShapedChannels(const std::vector<SStreamShape>& shapes, float first)
  {
    const int count = static_cast<int>(shapes.size());
    m_memory.resize(shapes.size());
    m_streams = new CAudioStream[static_cast<size_t>(count)];
    for (int channel = 0; channel < count; ++channel)
    {
      const SStreamShape& shape = shapes[static_cast<size_t>(channel)];
      std::vector<float>& memory = m_memory[static_cast<size_t>(channel)];
      memory.assign(static_cast<size_t>(std::max(shape.size * shape.stride, 1)), -1.0f);
      // The value runs on from channel to channel: two shapes of 24 starting at 1 hold 1 to 24 and
      // 25 to 48, so swapped channels would show.
      for (int k = 0; k < shape.size; ++k)
        memory[static_cast<size_t>(k * shape.stride)] = first++;
      m_streams[channel].Attach(memory.data(), shape.size, 0, shape.stride);
      if (shape.silent)
        m_streams[channel].SetSilent(true);
    }
    m_vector.Attach(count, m_streams, true);
  }
  CAudioStreams& Streams() { return m_vector; }

private:
  std::vector<std::vector<float>> m_memory;
  CAudioStream* m_streams;
  CAudioStreams m_vector;
};

// Reads the whole stream, not just the processed block, so a comparison also covers samples past
// the block's end. A silent stream counts as zeros whatever its memory holds.
std::vector<float> Samples(const IAudioStream& stream)
{
  std::vector<float> samples;
  const float* data = stream.GetReadData();
  for (int k = 0; k < stream.GetSize(); ++k)
    samples.push_back(stream.IsSilent() || data == nullptr ? 0.0f : data[static_cast<long long>(k) * stream.GetStride()]);
  return samples;
}

// What each line holds, oldest first: a delay of the line size reads it all.
std::vector<std::vector<float>> LineContents(CLatencyDelay& delay, int lineSize)
{
  delay.SetDelay(lineSize);
  CEmptyStreams silence(delay.GetCount(), lineSize);
  CChannels out(delay.GetCount(), lineSize);
  delay.Process(&silence, &out.Streams(), lineSize);
  std::vector<std::vector<float>> lines;
  for (int channel = 0; channel < delay.GetCount(); ++channel)
    lines.push_back(out[channel]);
  return lines;
}

// CopyAndWrite against its definition, a copy of the streams and then a
// Write of the outputs, over two blocks (the second wraps the line).
TEST(CLatencyDelay, CopyAndWriteIsTheCopyThenTheWrite)
{
  struct SCase
  {
    const char* name;
    std::vector<SStreamShape> inputs;
    std::vector<SStreamShape> outputs;
    int lines;
    int samples;
    bool inPlace = false;
  };
  // Each shape is size, stride, silent; the numbers after the two lists are the lines and the
  // block length.
  const std::vector<SCase> cases = {
      {"plain", {{24}, {24}}, {{24}, {24}}, 2, 24},
      {"longer streams than the block", {{30}, {30}}, {{28}, {30}}, 2, 24},
      {"a silent input", {{24}, {24, 1, true}}, {{24}, {24}}, 2, 24},
      {"a short input", {{10}, {24}}, {{24}, {24}}, 2, 24},
      {"a short output", {{24}, {24}}, {{10}, {24}}, 2, 24},
      {"a strided input", {{24, 2}, {24}}, {{24}, {24}}, 2, 24},
      {"a strided output", {{24}, {24}}, {{24, 3}, {24}}, 2, 24},
      {"in place", {{24}, {24}}, {{24}, {24}}, 2, 24, true},
      {"fewer inputs than outputs, more outputs than lines", {{24}}, {{24}, {24}, {24}}, 2, 24},
      {"a block longer than the line", {{40}, {40}}, {{40}, {40}}, 2, 40},
      {"an empty block", {{24}, {24}}, {{24}, {24}}, 2, 0},
  };
  constexpr int kLine = 32;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CLatencyDelay fused(c.lines);
    CLatencyDelay twoSteps(c.lines);
    fused.Configure(20, c.lines);
    twoSteps.Configure(20, c.lines);
    for (int block = 0; block < 2; ++block)
    {
      // The second block starts at 101 and outputs are prefilled from 1001 or 1101, so leftovers
      // of an earlier block or untouched output samples differ from freshly copied ones.
      const float first = 1.0f + 100.0f * static_cast<float>(block);
      CShapedChannels fusedInputs(c.inputs, first);
      CShapedChannels twoStepsInputs(c.inputs, first);
      CShapedChannels fusedOutputs(c.inPlace ? c.inputs : c.outputs, first + 1000.0f);
      CShapedChannels twoStepsOutputs(c.inPlace ? c.inputs : c.outputs, first + 1000.0f);
      // In place, the inputs serve as the target too and the separate output sets go unused.
      CAudioStreams& fusedTarget = c.inPlace ? fusedInputs.Streams() : fusedOutputs.Streams();
      CAudioStreams& twoStepsTarget = c.inPlace ? twoStepsInputs.Streams() : twoStepsOutputs.Streams();
      fused.CopyAndWrite(fusedInputs.Streams(), fusedTarget, c.samples);
      CopyStreamsAndClear(twoStepsInputs.Streams(), twoStepsTarget, c.samples);
      // The write takes the outputs, not the inputs: with an output of 10 samples and a block of
      // 24, the line gets those 10 and then 14 of silence.
      twoSteps.Write(&twoStepsTarget, c.samples);
      for (int channel = 0; channel < fusedTarget.GetCount(); ++channel)
      {
        EXPECT_EQ(fusedTarget.GetAt(channel)->IsSilent(), twoStepsTarget.GetAt(channel)->IsSilent()) << channel;
        EXPECT_EQ(Samples(*fusedTarget.GetAt(channel)), Samples(*twoStepsTarget.GetAt(channel))) << channel;
      }
    }
    // Compared after both blocks: with 24 samples each, the second runs past the end of the
    // 32-sample line and wraps.
    EXPECT_EQ(LineContents(fused, kLine), LineContents(twoSteps, kLine));
  }
}

TEST(CLatencyDelay, TailAndExtraOutputs)
{
  CLatencyDelay delay(2);
  delay.Configure(512, 2);
  delay.SetDelay(300);
  CChannels in(2, 256), out(3, 256);
  in[0][0] = 1.0f;
  delay.Process(&in.Streams(), &out.Streams(), 256);
  EXPECT_TRUE(delay.ProcessTail(&out.Streams(), 256)); // flushed 0
  // The impulse went in at sample 0 and is due at 300, beyond the first block of 256, so it
  // appears at sample 44 of the first tail block.
  EXPECT_EQ(out[0][300 - 256], 1.0f);
  EXPECT_TRUE(delay.ProcessTail(&out.Streams(), 256));  // flushed 256
  EXPECT_FALSE(delay.ProcessTail(&out.Streams(), 256)); // flushed 512 >= 300
  // A null input is accepted; with the tail already run out the result is false.
  EXPECT_FALSE(delay.Process(nullptr, &out.Streams(), 256));

  // Fewer inputs than outputs: outputs beyond, up to the lines, go silent.
  CChannels mono(1, 256), stereoOut(2, 256);
  // A stale value that has to be gone afterwards: the output must be zeroed in memory as well as
  // flagged silent.
  stereoOut[1][0] = 5.0f;
  delay.Process(&mono.Streams(), &stereoOut.Streams(), 256);
  EXPECT_TRUE(stereoOut.Streams().GetAt(1)->IsSilent());
  EXPECT_EQ(stereoOut[1][0], 0.0f);
}

TEST(CLatencyDelay, ProcessingAllocatesNothing)
{
  CLatencyDelay delay(2);
  delay.Configure(1024, 2);
  delay.SetDelay(700);
  CChannels in(2, 256), out(2, 256);
  // Created after the lines are sized and the buffers exist, so only the processing calls are
  // counted.
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 8; ++block)
  {
    delay.Write(&in.Streams(), 256);
    delay.Process(&in.Streams(), &out.Streams(), 256);
    (void)delay.ProcessTail(&out.Streams(), 256);
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);

  // Copied after the count is read, so whatever the copy allocates is not included. The copy takes
  // over line sizes and channel delays.
  CLatencyDelay copy(delay);
  EXPECT_EQ(copy.GetLineSize(1), 1024);
  EXPECT_EQ(copy.GetChannelDelay(1), 700);
}

} // namespace
