#include "Korva/Audio/DSP/Convolution/CNonUniformConvolver.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace Korva::Audio::DSP {
namespace {

std::vector<float> Noise(size_t n, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& sample : x)
    sample = value(generator);
  return x;
}

// A decaying response, as rooms give, so that long ones keep the output's
// scale near the input's.
std::vector<float> Response(size_t n, unsigned seed)
{
  std::vector<float> h = Noise(n, seed);
  for (size_t k = 0; k < n; ++k)
    h[k] *= float(std::exp(-3.0 * double(k) / double(n)) / std::sqrt(double(n) / 64.0 + 1.0));
  return h;
}

// Output n of x * h, summed in double.
double DirectSample(const std::vector<float>& x, const std::vector<float>& h, size_t n)
{
  double sum = 0;
  for (size_t k = 0; k <= n && k < h.size(); ++k)
    sum += double(h[k]) * x[n - k];
  return sum;
}

// Calls of random lengths up to longest, a quarter of them single samples.
std::vector<size_t> RandomCallLengths(size_t total, size_t longest, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_int_distribution<size_t> length(1, longest);
  std::vector<size_t> lengths;
  for (size_t done = 0; done < total;)
  {
    const size_t next = std::min(total - done, length(generator) % 4 == 0 ? size_t(1) : length(generator));
    lengths.push_back(next);
    done += next;
  }
  return lengths;
}

template <class Convolver>
std::vector<float> RunCalls(Convolver& convolver, const std::vector<float>& x, const std::vector<size_t>& lengths,
                            bool inPlace)
{
  std::vector<float> y = inPlace ? x : std::vector<float>(x.size());
  size_t position = 0;
  for (const size_t length : lengths)
  {
    convolver.Process(inPlace ? y.data() + position : x.data() + position, y.data() + position, length);
    position += length;
  }
  return y;
}

// Every sample up to the end of the response's first stretch, then a spread.
void ExpectDirectConvolution(const std::vector<float>& y, const std::vector<float>& x, const std::vector<float>& h,
                             double tolerance)
{
  for (size_t n = 0; n < y.size(); n += n < 2048 ? 1 : 61)
    ASSERT_NEAR(y[n], DirectSample(x, h, n), tolerance) << "at sample " << n;
}

// Runs each deferred stage only when it is collected, as late as the
// contract allows: the calls must leave the stage alone in between.
class CLateStages : public CNonUniformConvolver
{
protected:
  void StartStage(size_t stage) override { m_pending.at(stage) = true; }
  void WaitForStage(size_t stage) override
  {
    if (m_pending.at(stage))
      RunStage(stage);
    m_pending.at(stage) = false;
  }

private:
  std::vector<bool> m_pending = std::vector<bool>(8, false);
};

// Runs each deferred stage on a thread of its own.
class CThreadedStages : public CNonUniformConvolver
{
public:
  ~CThreadedStages() override { WaitForStages(); }

protected:
  void StartStage(size_t stage) override
  {
    m_threads.at(stage) = std::thread([this, stage] { RunStage(stage); });
  }
  void WaitForStage(size_t stage) override
  {
    if (m_threads.at(stage).joinable())
      m_threads.at(stage).join();
  }

private:
  std::vector<std::thread> m_threads = std::vector<std::thread>(8);
};

struct SPlanCase
{
  const char* name;
  size_t head;
  std::vector<SConvolverStage> stages;
};

// Heads of odd and round sizes, immediate and deferred stages in every
// order, and a deferred stage whose predecessor ends where it starts.
const SPlanCase kPlans[] = {
    {"HeadOnly", 16, {}},
    {"OneImmediate", 16, {{64, false}}},
    {"OneDeferred", 16, {{64, true}}},
    {"ImmediateThenDeferred", 13, {{64, false}, {256, true}}},
    {"DeferredThenImmediate", 16, {{32, true}, {256, false}}},
    {"FourStages", 32, {{128, false}, {512, false}, {2048, true}, {8192, true}}},
};

class NonUniformPlans : public testing::TestWithParam<SPlanCase>
{};

// Responses that end inside the head, where a stage starts, one sample past
// it, and far beyond the last stage's start.
TEST_P(NonUniformPlans, EqualsDirectConvolutionForAnyCallsAndResponse)
{
  const SPlanCase& plan = GetParam();
  std::vector<size_t> lengths = {1, 7, 40000};
  for (const SConvolverStage& stage : plan.stages)
  {
    lengths.push_back(StageStart(stage));
    lengths.push_back(StageStart(stage) + 1);
  }
  const std::vector<float> x = Noise(50000, 5);
  for (const size_t irLen : lengths)
  {
    const std::vector<float> h = Response(irLen, unsigned(irLen));
    const double tolerance = 2e-5 * std::sqrt(std::log2(double(irLen) + 1.0)) + 1e-6;
    const std::vector<size_t> callSets[] = {RandomCallLengths(x.size(), 3 * plan.head, unsigned(irLen)),
                                            std::vector<size_t>(x.size() / plan.head, plan.head)};
    for (const std::vector<size_t>& calls : callSets)
      for (const bool inPlace : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "ir " << irLen << " first call " << calls[0] << " in place " << inPlace);
        CNonUniformConvolver convolver;
        ASSERT_TRUE(convolver.Init(plan.head, plan.stages, h.data(), h.size()));
        EXPECT_EQ(convolver.GetImpulseLength(), irLen);
        const std::vector<float> input(x.begin(), x.begin() + std::accumulate(calls.begin(), calls.end(), size_t(0)));
        ExpectDirectConvolution(RunCalls(convolver, input, calls, inPlace), input, h, tolerance);
      }
  }
}

// The deferred stages run late, or on other threads: the same samples.
TEST_P(NonUniformPlans, DeferredStagesRunAnywhereBetweenStartAndCollection)
{
  const SPlanCase& plan = GetParam();
  const std::vector<float> h = Response(15000, 3);
  const std::vector<float> x = Noise(20000, 4);
  const std::vector<size_t> calls = RandomCallLengths(x.size(), 2 * plan.head, 6);
  CNonUniformConvolver atOnce;
  CLateStages late;
  CThreadedStages threaded;
  ASSERT_TRUE(atOnce.Init(plan.head, plan.stages, h.data(), h.size()));
  ASSERT_TRUE(late.Init(plan.head, plan.stages, h.data(), h.size()));
  ASSERT_TRUE(threaded.Init(plan.head, plan.stages, h.data(), h.size()));
  const std::vector<float> expected = RunCalls(atOnce, x, calls, false);
  EXPECT_EQ(RunCalls(late, x, calls, false), expected);
  EXPECT_EQ(RunCalls(threaded, x, calls, false), expected);
}

INSTANTIATE_TEST_SUITE_P(Plans, NonUniformPlans, testing::ValuesIn(kPlans),
                         [](const testing::TestParamInfo<SPlanCase>& info) { return info.param.name; });

TEST(CNonUniformConvolver, RejectsBrokenPlansAndDropsStagesPastTheEnd)
{
  const std::vector<float> h = Response(1000, 1);
  CNonUniformConvolver convolver;
  EXPECT_FALSE(convolver.Init(0, {}, h.data(), h.size()));
  // Not a power of two; a start that does not grow (64 deferred and 128
  // immediate both start at 128).
  EXPECT_FALSE(convolver.Init(16, {{96, false}}, h.data(), h.size()));
  EXPECT_FALSE(convolver.Init(16, {{64, true}, {128, false}}, h.data(), h.size()));
  ASSERT_TRUE(convolver.Init(16, {{64, false}, {256, false}, {1024, true}, {4096, false}}, h.data(), h.size()));
  EXPECT_EQ(convolver.GetStageCount(), 2u);
  EXPECT_EQ(convolver.GetStage(1), (SConvolverStage{256, false}));
  EXPECT_EQ(convolver.GetHeadBlockSize(), 16u);

  // An empty response: silence out.
  ASSERT_TRUE(convolver.Init(16, {{64, false}}, h.data(), 0));
  std::vector<float> output(100, 1.0f);
  const std::vector<float> x = Noise(100, 2);
  convolver.Process(x.data(), output.data(), output.size());
  EXPECT_EQ(output, std::vector<float>(100, 0.0f));
  EXPECT_EQ(convolver.GetImpulseLength(), 0u);
}

TEST(CNonUniformConvolver, CopyAndClearKeepTheResponseAndProcessingAllocatesNothing)
{
  const std::vector<float> h = Response(5000, 2);
  const std::vector<float> x = Noise(6000, 3);
  CNonUniformConvolver convolver;
  ASSERT_TRUE(convolver.Init(32, {{128, false}, {512, true}}, h.data(), h.size()));
  RunCalls(convolver, x, {777}, false);

  // A copy carries the running state and the response.
  CThreadedStages copy;
  copy.CopyFrom(convolver);
  const std::vector<float> more = Noise(3000, 4);
  const std::vector<size_t> calls = {100, 1, 32, 2867};
  EXPECT_EQ(RunCalls(copy, more, calls, false), RunCalls(convolver, more, calls, false));

  // Cleared, it starts afresh: silence gives silence, then the convolution.
  convolver.ClearState();
  const std::vector<float> silence(2000, 0.0f);
  EXPECT_EQ(RunCalls(convolver, silence, {2000}, false), silence);
  std::vector<float> output(x.size());
  Korva::Testing::CAllocationCounter counter;
  for (size_t done = 0; done < x.size(); done += 100)
    convolver.Process(x.data() + done, output.data() + done, std::min<size_t>(100, x.size() - done));
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  ExpectDirectConvolution(output, x, h, 1e-4);
}

// Blocks grow fourfold from the head, the long ones deferred, while a stage
// saves more products than its transforms cost.
TEST(PlanConvolverStages, GrowsFourfoldWhileAStagePays)
{
  struct Case
  {
    size_t head;
    size_t length;
    size_t maxBlock;
    size_t deferFrom;
    std::vector<SConvolverStage> stages;
  };
  const Case cases[] = {
      // The head holds it, or a stage would not pay for its transforms.
      {64, 256, 16384, 4096, {}},
      {64, 1000, 16384, 4096, {}},
      {64, 4000, 16384, 4096, {{256, false}}},
      {64, 65536, 16384, 4096, {{256, false}, {1024, false}, {4096, true}}},
      {64, 524288, 16384, 4096, {{256, false}, {1024, false}, {4096, true}, {16384, true}}},
      {256, 524288, 16384, 4096, {{1024, false}, {4096, true}, {16384, true}}},
      {1024, 524288, 16384, 16384, {{4096, false}, {16384, true}}},
      // No block beyond the largest.
      {64, 524288, 1024, 4096, {{256, false}, {1024, false}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanConvolverStages(c.head, c.length, c.maxBlock, c.deferFrom), c.stages)
        << c.head << " " << c.length << " " << c.maxBlock;
}

} // namespace
} // namespace Korva::Audio::DSP
