#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using C = CSimpleChorus;

// The index of the largest sample after the first.
int EchoIndex(const std::vector<float>& samples)
{
  int best = 1;
  for (int index = 1; index < static_cast<int>(samples.size()); ++index)
    if (std::fabs(samples[index]) > std::fabs(samples[best]))
      best = index;
  return best;
}

struct MixCase
{
  double dryWet;
  double gaindB;
  float dry;
  float wet;
};

class ChorusMix : public testing::TestWithParam<MixCase>
{};

// With no depth the delay is exactly "Delay" (10 ms, 480 samples): the dry
// impulse at 0 and the wet one at 480, each at its share of the gain.
TEST_P(ChorusMix, DryAndWetAtTheirShares)
{
  C chorus(C::Config{1});
  CEffectBench bench(chorus, 48000.0, 256);
  bench.SetParam(C::kDepth, 0.0);
  bench.SetParam(C::kDelay, 10.0);
  bench.SetParam(C::kDryWet, GetParam().dryWet);
  bench.SetParam(C::kGain, GetParam().gaindB);
  chorus.Reset();
  const Signal output = bench.Run(MakeImpulse(1, 2000));
  EXPECT_NEAR(output[0][0], GetParam().dry, 1e-6);
  EXPECT_NEAR(output[0][480], GetParam().wet, 1e-6);
  EXPECT_NEAR(PeakOf(output[0], 1, 480), 0.0f, 1e-7);
  EXPECT_NEAR(PeakOf(output[0], 481), 0.0f, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(CSimpleChorus, ChorusMix,
                         testing::Values(MixCase{50.0, 0.0, 0.5f, 0.5f}, MixCase{0.0, 0.0, 1.0f, 0.0f},
                                         MixCase{100.0, 0.0, 0.0f, 1.0f},
                                         MixCase{50.0, 6.0, 0.5f * 1.9952623f, 0.5f * 1.9952623f}));

struct StillSweepCase
{
  double dephase;
  int delay;
};

class ChorusStillSweep : public testing::TestWithParam<StillSweepCase>
{};

// "Sync" on and no transport yet: the LFO stands where its locked phase
// puts it. A locked cycle starts a quarter before the sine's top, so
// "Dephase" 0 holds the sine at +1 (delay (1 + Depth') D) and 50 at -1
// (delay (1 - Depth') D).
TEST_P(ChorusStillSweep, DelayFollowsTheLFOValue)
{
  C chorus(C::Config{1});
  CEffectBench bench(chorus, 48000.0, 256);
  bench.SetParam(C::kDelay, 10.0);
  bench.SetParam(C::kDepth, 50.0);
  bench.SetParam(C::kSync, 1.0);
  bench.SetParam(C::kDephase, GetParam().dephase);
  bench.SetParam(C::kDryWet, 100.0);
  chorus.Reset();
  const Signal output = bench.Run(MakeImpulse(1, 2000));
  EXPECT_EQ(EchoIndex(output[0]), GetParam().delay);
  EXPECT_NEAR(output[0][GetParam().delay], 1.0f, 1e-5);
  EXPECT_EQ(chorus.GetTailSize(), 960);
}

INSTANTIATE_TEST_SUITE_P(CSimpleChorus, ChorusStillSweep,
                         testing::Values(StillSweepCase{0.0, 720}, StillSweepCase{50.0, 240}));

TEST(CSimpleChorus, DefaultTailIsTwiceTheDelay)
{
  C chorus(C::Config{2});
  CEffectBench bench(chorus, 48000.0, 256);
  EXPECT_EQ(chorus.GetTailSize(), 1920);
}

// A shape switch while playing keeps the LFO's phase: the switched chorus
// stands where one that never switched stands.
TEST(CSimpleChorus, ShapeSwitchKeepsThePhase)
{
  C switched(C::Config{1});
  C steady(C::Config{1});
  CEffectBench switchedBench(switched, 48000.0, 256);
  CEffectBench steadyBench(steady, 48000.0, 256);
  for (CEffectBench* bench : {&switchedBench, &steadyBench})
    bench->SetParam(C::kRate, 3.0);
  const Signal input = MakeSine(1, 5000, 440.0, 48000.0);
  switchedBench.Run(input);
  steadyBench.Run(input);
  switchedBench.SetParam(C::kShape, 1.0);
  switchedBench.Run(input);
  steadyBench.Run(input);
  EXPECT_DOUBLE_EQ(switched.GetModulationPhase(), steady.GetModulationPhase());
  // The triangle is read now: a quarter cycle on, both shapes reach +1,
  // elsewhere they differ.
  switched.UpdateOutputParams();
  steady.UpdateOutputParams();
  EXPECT_NE(switched.GetPrivateOutputParamsValues().GetValue(0), steady.GetPrivateOutputParamsValues().GetValue(0));
}

// "1/4" at 120 quarter notes a minute is 2 Hz in 4/4 and in 6/8.
TEST(CSimpleChorus, SyncRateFollowsQuarterNotes)
{
  for (int denominator : {4, 8})
  {
    C chorus(C::Config{2});
    CEffectBench bench(chorus, 48000.0, 256);
    bench.SetParam(C::kSync, 1.0);
    CScriptedTransport transport(48000.0, 120.0, denominator == 8 ? 6 : 4, denominator);
    bench.SetTransport(&transport);
    bench.Run(MakeConstant(2, 256, 0.5f));
    EXPECT_DOUBLE_EQ(chorus.GetModulationRate(), 2.0) << denominator;
  }
}

} // namespace
