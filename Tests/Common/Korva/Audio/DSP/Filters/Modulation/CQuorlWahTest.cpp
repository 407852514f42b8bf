#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/RotorShapes.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using W = CQuorlWah;

// With both peaks at 0 dB the section is flat: the wah passes the signal
// unchanged wherever the pedal is.
TEST(CQuorlWah, FlatPeaksPassTheSignal)
{
  W wah(2);
  CEffectBench bench(wah, 48000.0, 256);
  bench.SetParam(W::kPosition, 60.0);
  const Signal input = MakeSine(2, 4000, 700.0, 48000.0, 0.7);
  const Signal output = bench.Run(input);
  for (int index = 0; index < 4000; index += 97)
    ASSERT_NEAR(output[1][index], input[1][index], 1e-6) << index;
}

// The curves: the Lo setting at position 0, the Hi setting at position 1,
// each peaking at its "Peak" and carrying its "Gain"; the current curve
// follows "Position".
TEST(CQuorlWah, CurvesShowBothEndsAndThePedal)
{
  W wah(1);
  CEffectBench bench(wah, 48000.0, 256);
  bench.SetParam(W::kLoPeak, 12.0);
  bench.SetParam(W::kHiPeak, -9.0);
  bench.SetParam(W::kHiGain, 3.0);
  ASSERT_TRUE(wah.UpdateOutputData());
  const auto& curves = wah.GetOutputCurves();
  EXPECT_NEAR(curves.GetValue(0).Evaluate(400.0), 12.0, 1e-9);
  EXPECT_NEAR(curves.GetValue(2).Evaluate(2200.0), -9.0 + 3.0, 1e-9);
  EXPECT_NEAR(curves.GetValue(1).Evaluate(400.0), 12.0, 1e-9) << "the pedal at rest";
  EXPECT_NEAR(curves.GetValue(0).Evaluate(20000.0), 0.0, 0.05);
  bench.SetParam(W::kPosition, 100.0);
  wah.UpdateOutputData();
  EXPECT_NEAR(curves.GetValue(1).Evaluate(2200.0), -6.0, 1e-9);
  EXPECT_FALSE(wah.UpdateOutputData()) << "nothing moved";
}

struct PushCase
{
  double depth;
  double position;
  double expected;
};

class WahEnvelopePush : public testing::TestWithParam<PushCase>
{};

// A steady full-scale input brings the follower to 1, where the push is
// "Depth" itself: +100 drives the pedal to 1, -100 to 0, whatever
// "Position" is.
TEST_P(WahEnvelopePush, FullEnvelopeReachesTheEnd)
{
  W wah(2);
  CEffectBench bench(wah, 48000.0, 256);
  bench.SetParam(W::kAutoMode, 1.0);
  bench.SetParam(W::kDepth, GetParam().depth);
  bench.SetParam(W::kPosition, GetParam().position);
  bench.Run(MakeConstant(2, 48000, 1.0f));
  EXPECT_NEAR(wah.GetEnvelope(), 1.0, 1e-9);
  EXPECT_NEAR(wah.CurrentPedalPosition(), GetParam().expected, 1e-9);
  wah.UpdateOutputParams();
  EXPECT_NEAR(wah.GetPrivateOutputParamsValues().GetValue(0), 100.0 * GetParam().expected, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(CQuorlWah, WahEnvelopePush,
                         testing::Values(PushCase{100.0, 30.0, 1.0}, PushCase{100.0, 0.0, 1.0},
                                         PushCase{-100.0, 70.0, 0.0}, PushCase{25.0, 0.0, 0.5},
                                         PushCase{0.0, 40.0, 0.4}));

struct SwingCase
{
  double swing;
  double cycle; // where in the LFO's cycle the pedal is read
  double mix;   // the LFO mix there
};

class WahSwing : public testing::TestWithParam<SwingCase>
{};

// "LFO Wah" with "Depth" 100 and the pedal at rest: position = (m + 1) / 2,
// m the mix of the cosine and the pulse that "Swing" sets. Swing 0 follows
// the cosine, +100 the inverted pulse half a cycle on, -100 the pulse.
TEST_P(WahSwing, PositionFollowsTheMix)
{
  W wah(1);
  CEffectBench bench(wah, 48000.0, 100);
  bench.SetParam(W::kAutoMode, 1.0);
  bench.SetParam(W::kAutoType, 1.0);
  bench.SetParam(W::kDepth, 100.0);
  bench.SetParam(W::kRate, 1.0);
  bench.SetParam(W::kSwing, GetParam().swing);
  wah.Reset();
  bench.Run(MakeConstant(1, static_cast<int>(GetParam().cycle * 48000.0), 0.1f));
  EXPECT_NEAR(wah.CurrentPedalPosition(), 0.5 * (GetParam().mix + 1.0), 2e-4);
}

INSTANTIATE_TEST_SUITE_P(CQuorlWah, WahSwing,
                         testing::Values(SwingCase{0.0, 0.0, 1.0}, SwingCase{0.0, 0.25, 0.0},
                                         SwingCase{0.0, 0.5, -1.0}, SwingCase{100.0, 0.0, 1.0},
                                         SwingCase{100.0, 0.25, -RotorPulse(0.75)},
                                         SwingCase{-100.0, 0.0, 1.0}, SwingCase{-100.0, 0.25, RotorPulse(0.25)},
                                         SwingCase{50.0, 0.125, 0.5 * RotorCosine(0.125) - 0.5 * RotorPulse(0.625)}));

// The "Attack" knob's travel ends where its value does (1000 ms), not at
// 2000 ms halfway beyond the range.
TEST(CQuorlWah, AttackTravelEndsAtTheLongestAttack)
{
  W wah(1);
  const auto* mapper = wah.GetInputParamsInfo().GetAt(W::kAttack)->GetPositionMapper();
  ASSERT_NE(mapper, nullptr);
  EXPECT_NEAR(mapper->ValueToPosition(1000.0), 1.0, 1e-12);
  EXPECT_NEAR(mapper->PositionToValue(1.0), 1000.0, 1e-9);
  EXPECT_NEAR(mapper->PositionToValue(0.0), 0.1, 1e-12);
}

// Synced, "1/4" at 120 quarter notes a minute is 2 Hz in 4/4 and in 6/8,
// and the LFOs meet the song position within 20 ms.
TEST(CQuorlWah, SyncLocksToQuarterNotes)
{
  for (int denominator : {4, 8})
  {
    W wah(2);
    CEffectBench bench(wah, 48000.0, 256);
    bench.SetParam(W::kAutoMode, 1.0);
    bench.SetParam(W::kAutoType, 1.0);
    bench.SetParam(W::kSync, 1.0);
    CScriptedTransport transport(48000.0, 120.0, denominator == 8 ? 6 : 4, denominator);
    transport.quarterNotes = 5.6;
    bench.SetTransport(&transport);
    bench.Run(MakeConstant(2, 48000, 0.1f));
    EXPECT_DOUBLE_EQ(wah.GetModulationRate(), 2.0) << denominator;
    const double song = transport.quarterNotes - std::floor(transport.quarterNotes);
    double error = std::fabs(wah.GetModulationPhase() - song);
    error = std::min(error, 1.0 - error);
    EXPECT_LT(error / 2.0, 0.020) << denominator;
  }
}

TEST(CQuorlWah, TailIsThreeReleasesInAutoMode)
{
  W wah(2);
  CEffectBench bench(wah, 48000.0, 256);
  EXPECT_EQ(wah.GetTailSize(), 0);
  bench.SetParam(W::kAutoMode, 1.0);
  EXPECT_EQ(wah.GetTailSize(), 72000);
}

// A "Hi Freq" at or beyond Nyquist (22 kHz at 22.05 and 32 kHz) tunes the
// section close below Nyquist, where it stays stable: with the pedal down,
// loud noise for 10 s stays finite and bounded by the peak gain.
TEST(CQuorlWah, CentresAtNyquistStayStable)
{
  for (double sampleRate : {22050.0, 32000.0, 44100.0})
  {
    W wah(1);
    CEffectBench bench(wah, sampleRate, 512);
    bench.SetParam(W::kPosition, 100.0);
    bench.SetParam(W::kHiFreq, 22000.0);
    bench.SetParam(W::kHiBW, 2.0);
    bench.SetParam(W::kHiPeak, 20.0);
    Signal noise(1, std::vector<float>(static_cast<size_t>(sampleRate * 10)));
    unsigned state = 7;
    for (float& sample : noise[0])
    {
      state = state * 1664525u + 1013904223u;
      sample = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    const Signal output = bench.Run(noise);
    ASSERT_TRUE(AllFinite(output)) << sampleRate;
    EXPECT_LT(PeakOf(output[0]), 1000.0f) << sampleRate;
  }
}

} // namespace
