/*
 * Runs a phaser over generated signals at 48 kHz and compares the output with results that follow
 * from theory: a plain gain, a pure delay, an unchanged energy and a bounded level. Each case
 * builds its own phaser and bench, so no filter state passes from one to the next. Parameters go
 * in through the bench before the signal runs. The last case attaches a scripted transport and
 * reads the modulation rate and LFO output from the phaser itself.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CSimplePhaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using P = CSimplePhaser;

TEST(CSimplePhaser, EmptyChainWithoutFeedbackIsTheGain)
{
  P phaser(P::Config{2});
  CEffectBench bench(phaser, 48000.0, 256);
  bench.SetParam(P::kIntensity, 0.0);
  bench.SetParam(P::kGain, -6.0);
  const Signal input = MakeSine(2, 1000, 440.0, 48000.0, 0.5);
  const Signal output = bench.Run(input);
  // -6 dB is a factor of 10^(-6/20), about 0.501. The dry/wet mix stays at its default, because
  // with an empty chain both paths carry the same signal.
  EXPECT_NEAR(output[0][123], input[0][123] * std::pow(10.0, -6.0 / 20.0), 1e-6);
}

// With the coefficient at 0 every section is a one-sample delay.
TEST(CSimplePhaser, ZeroDepthDelaysBySections)
{
  P phaser(P::Config{1});
  CEffectBench bench(phaser, 48000.0, 256);
  bench.SetParam(P::kIntensity, 25.0); // 8 sections
  bench.SetParam(P::kDepth, 0.0);
  bench.SetParam(P::kDryWet, 100.0);
  const Signal output = bench.Run(MakeImpulse(1, 64));
  EXPECT_FLOAT_EQ(output[0][8], 1.0f);
  // The ranges exclude their end, so 0 to 8 and 9 to 64 leave out just sample 8, where the impulse
  // arrives after eight one-sample delays.
  EXPECT_EQ(PeakOf(output[0], 0, 8), 0.0f);
  EXPECT_EQ(PeakOf(output[0], 9, 64), 0.0f);
}

// A still LFO leaves an all-pass chain: the wet signal keeps the energy of
// the input.
TEST(CSimplePhaser, StillChainIsAllPass)
{
  P phaser(P::Config{1});
  CEffectBench bench(phaser, 48000.0, 256);
  // Rate 0 keeps the coefficients constant. Sections whose coefficients move would not preserve
  // the energy exactly.
  bench.SetParam(P::kRate, 0.0);
  bench.SetParam(P::kDryWet, 100.0);
  bench.SetParam(P::kDepth, 90.0);
  phaser.Reset();
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.2f);
  Signal input(1, std::vector<float>(96000));
  for (float& value : input[0])
    value = noise(random);
  const Signal output = bench.Run(input);
  double in = 0.0;
  double out = 0.0;
  for (size_t index = 0; index < input[0].size(); ++index)
  {
    in += double(input[0][index]) * input[0][index];
    out += double(output[0][index]) * output[0][index];
  }
  // Energy still ringing in the chain at the end is not counted, so the ratio is only close to 1;
  // over 96000 samples that loss fits within 1%.
  EXPECT_NEAR(out / in, 1.0, 0.01);
}

// Full feedback around the chain was an integrator: a full-scale input for
// 60 s now stays finite and bounded.
TEST(CSimplePhaser, FullFeedbackStaysBounded)
{
  // Intensity 0 closes the feedback loop around an empty chain, 50 around a chain with sections.
  for (double intensity : {0.0, 50.0})
  {
    P phaser(P::Config{1});
    CEffectBench bench(phaser, 48000.0, 4096);
    bench.SetParam(P::kIntensity, intensity);
    bench.SetParam(P::kFeedback, 100.0);
    bench.SetParam(P::kDryWet, 100.0);
    const Signal output = bench.Run(MakeConstant(1, 60 * 48000, 1.0f));
    ASSERT_TRUE(AllFinite(output));
    // A constant 1.0 in a loop of gain g settles at 1 / (1 - g), so 1000 corresponds to g = 0.999.
    // A pure integrator would reach 2.88 million in these 60 s.
    EXPECT_LE(PeakOf(output[0]), 1000.5f) << "intensity " << intensity;
  }
}

TEST(CSimplePhaser, SyncRateAndLFOOutput)
{
  P phaser(P::Config{2});
  CEffectBench bench(phaser, 48000.0, 256);
  bench.SetParam(P::kSync, 1.0);
  bench.SetParam(P::kSyncRate, 10.0); // 1/8: two cycles per quarter note
  CScriptedTransport transport(48000.0, 90.0, 6, 8);
  bench.SetTransport(&transport);
  bench.Run(MakeConstant(2, 48000, 0.1f));
  // 90 BPM is 1.5 quarter notes a second, and two cycles on each give 3 Hz; the 6/8 metre does not
  // change it.
  EXPECT_DOUBLE_EQ(phaser.GetModulationRate(), 3.0);
  phaser.UpdateOutputParams();
  const double lfo = phaser.GetPrivateOutputParamsValues().GetValue(0);
  EXPECT_GE(lfo, 0.0);
  EXPECT_LE(lfo, 100.0);
}

} // namespace
