/*
 * Checks a compressor, a gate and a ducker that share one base class and one parameter order. Most
 * tests set attack and release to 0, so the envelope follows the level at once and the last output
 * sample shows the static curve. Levels are given in dB and compared with the output and with the
 * gain reduction the filter reports. Further tests cover the release, channel linking, the side
 * chain, a threshold ramp and the parameter mappings.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleCompressor.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleDucker.h"
#include "Korva/Audio/DSP/Filters/Dynamics/CSimpleGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// These are positions in the filters' parameter lists, so the values must match the order in which
// the filters declare their parameters.
enum EParam
{
  kThreshold = 0,
  kRatio = 1,
  kAttack = 2,
  kRelease = 3,
};

enum class Kind
{
  kCompressor,
  kGate,
  kDucker,
};

std::unique_ptr<CSimpleDynamicsFilter> MakeDynamics(Kind kind, int channels = 2)
{
  const DynamicsConfig config{channels};
  switch (kind)
  {
  case Kind::kCompressor:
    return std::make_unique<CSimpleCompressor>(config);
  case Kind::kGate:
    return std::make_unique<CSimpleGate>(config);
  // Leaves the switch for the return below, so that every path through the function returns a
  // filter.
  case Kind::kDucker:
    break;
  }
  return std::make_unique<CSimpleDucker>(config);
}

double TodB(double value)
{
  return 20.0 * std::log10(value);
}

double GainReduction(IFilter& filter)
{
  // The output values are refreshed on request: without this call the reading could be older than
  // the last block.
  filter.UpdateOutputParams();
  return filter.GetPrivateOutputParamsValues().GetValue(0);
}

// A steady level with instantaneous envelopes: the static curve itself.
struct StaticCase
{
  Kind kind;
  double thresholddB;
  double ratio;
  double inputdB;
  double outputdB;
  double gainReductiondB;
};

class StaticCurve : public testing::TestWithParam<StaticCase>
{};

TEST_P(StaticCurve, SteadyLevelComesOutOnTheCurve)
{
  const StaticCase& example = GetParam();
  auto filter = MakeDynamics(example.kind);
  CEffectBench bench(*filter, 44100.0, 256);
  bench.SetParam(kThreshold, example.thresholddB);
  bench.SetParam(kRatio, example.ratio);
  bench.SetParam(kAttack, 0.0);
  bench.SetParam(kRelease, 0.0);
  const float level = static_cast<float>(std::pow(10.0, example.inputdB / 20.0));
  const Signal output = bench.Run(MakeConstant(2, 1024, level));
  // Both channels get the same level, so they must end on the same point of the curve. The last
  // sample is taken to leave the start behind.
  for (int channel = 0; channel < 2; ++channel)
  {
    const float last = output[channel].back();
    if (example.outputdB < -200.0)
      EXPECT_EQ(last, 0.0f);
    else
      EXPECT_NEAR(TodB(last), example.outputdB, 0.01);
  }
  EXPECT_NEAR(GainReduction(*filter), example.gainReductiondB, 0.01);
}

// In dB the curves are straight lines. The compressor at threshold -20, ratio 0.25 and input -4
// gives -20 + 16 * 0.25 = -16; the gate at -40, ratio 2 and input -50 gives -40 - 10 * 2 = -60. At
// 200 % the ducker's exponent is -1, so a louder input comes out quieter. In the last case the
// gain is -80 dB, but the reported reduction stops at -60.
INSTANTIATE_TEST_SUITE_P(
    Dynamics, StaticCurve,
    testing::Values(
        // Compressor: t (e / t)^r above the threshold; r = 1 passes.
        StaticCase{Kind::kCompressor, -20.0, 0.5, 0.0, -10.0, -10.0},
        StaticCase{Kind::kCompressor, -20.0, 0.25, -4.0, -16.0, -12.0},
        StaticCase{Kind::kCompressor, -20.0, 0.0, -3.0, -20.0, -17.0},
        StaticCase{Kind::kCompressor, -20.0, 0.5, -30.0, -30.0, 0.0},
        StaticCase{Kind::kCompressor, 0.0, 1.0, -6.0, -6.0, 0.0},
        // Gate: t (e / t)^R below the threshold.
        StaticCase{Kind::kGate, -40.0, 2.0, -50.0, -60.0, -10.0},
        StaticCase{Kind::kGate, -40.0, 3.0, -45.0, -55.0, -10.0},
        StaticCase{Kind::kGate, -40.0, 2.0, -20.0, -20.0, 0.0},
        StaticCase{Kind::kGate, -60.0, 1.0, -70.0, -70.0, 0.0},
        // Ducker: t (e / t)^(1 - R / 100) above the threshold, R from 0 to 200 %.
        StaticCase{Kind::kDucker, -20.0, 0.0, 0.0, 0.0, 0.0},
        StaticCase{Kind::kDucker, -20.0, 50.0, 0.0, -10.0, -10.0},
        StaticCase{Kind::kDucker, -20.0, 100.0, -5.0, -20.0, -15.0},
        StaticCase{Kind::kDucker, -20.0, 200.0, 0.0, -40.0, -40.0},
        StaticCase{Kind::kDucker, -40.0, 200.0, 0.0, -80.0, -60.0}));

TEST(CSimpleGate, SilenceIsClosedAtFullRatio)
{
  CSimpleGate gate(DynamicsConfig{2});
  CEffectBench bench(gate, 44100.0, 256);
  bench.SetParam(kRatio, 30.0);
  const Signal output = bench.Run(MakeConstant(2, 512, 0.0f));
  // With an envelope of 0 the gain is exactly 0, which has no finite value in dB; the reported
  // reduction therefore rests on its floor of -60, and the output must hold no NaN.
  EXPECT_EQ(gate.GetCurrentGain(), 0.0);
  EXPECT_EQ(GainReduction(gate), -60.0);
  EXPECT_TRUE(AllFinite(output));
}

TEST(CSimpleCompressor, SineIsHeldNearTheCurveThroughTheRelease)
{
  CSimpleCompressor compressor(DynamicsConfig{2});
  CEffectBench bench(compressor, 44100.0, 256);
  bench.SetParam(kThreshold, -20.0);
  bench.SetParam(kRatio, 0.5);
  bench.SetParam(kAttack, 0.0);
  // Release is left at its default, so the gain must hold between the peaks of the sine, which has
  // a period of 100 samples. The peak is read at sample 22050, well after the start, and 0 dB in
  // gives -20 + 20 * 0.5 = -10 dB.
  const Signal output = bench.Run(MakeSine(2, 44100, 441.0, 44100.0));
  EXPECT_NEAR(TodB(PeakOf(output[0], 22050)), -10.0, 0.2);
  EXPECT_NEAR(GainReduction(compressor), -10.0, 0.3);
  // 17640 samples are 0.4 s at 44100 Hz; the tail is four times that.
  EXPECT_EQ(compressor.GetTailSize(), 4 * 17640);
}

TEST(CSimpleCompressor, ChannelsAreLinked)
{
  CSimpleCompressor compressor(DynamicsConfig{2});
  CEffectBench bench(compressor, 44100.0, 256);
  bench.SetParam(kThreshold, -20.0);
  bench.SetParam(kRatio, 0.5);
  bench.SetParam(kAttack, 0.0);
  bench.SetParam(kRelease, 0.0);
  Signal input = MakeConstant(2, 512, 1.0f);
  // At -40 dB this channel is below the threshold and would pass unchanged on its own. The loud
  // one sets the gain: 0.1 * (1 / 0.1)^0.5 = sqrt(0.1).
  std::fill(input[1].begin(), input[1].end(), 0.01f);
  const Signal output = bench.Run(input);
  EXPECT_NEAR(output[0].back(), std::sqrt(0.1), 1e-5);
  EXPECT_NEAR(output[1].back(), 0.01 * std::sqrt(0.1), 1e-6) << "the quiet channel gets the loud one's gain";
}

TEST(CSimpleDucker, ExtraInputsAreTheSideChain)
{
  CSimpleDucker ducker(DynamicsConfig{4});
  CEffectBench bench(ducker, 44100.0, 256, 4, 2);
  ASSERT_EQ(bench.GetInputs(), 4);
  ASSERT_EQ(bench.GetOutputs(), 2);
  bench.SetParam(kThreshold, -20.0);
  bench.SetParam(kRatio, 200.0);
  bench.SetParam(kAttack, 0.0);
  bench.SetParam(kRelease, 0.0);
  // The main inputs at 0.05, about -26 dB, stay under the threshold and would cause no ducking
  // themselves. Input 2 at 1.0 gives 0.1 * (1 / 0.1)^-1 = 0.01, a gain of -40 dB, so 0.05 comes
  // out as 0.0005 on both outputs although input 3 is silent.
  Signal input = MakeConstant(4, 512, 0.05f);
  std::fill(input[2].begin(), input[2].end(), 1.0f);
  std::fill(input[3].begin(), input[3].end(), 0.0f);
  const Signal output = bench.Run(input);
  // The side chain at 0 dB, 20 dB over the threshold: -40 dB of gain on top
  // of the threshold's -20 dB, so 0.05 * 0.01 * 10.
  EXPECT_NEAR(output[0].back(), 0.05 * 0.001 * 10.0, 1e-6);
  EXPECT_NEAR(output[1].back(), output[0].back(), 1e-9);
}

TEST(CSimpleCompressor, ThresholdRampsAlongTheBlock)
{
  CSimpleCompressor compressor(DynamicsConfig{1});
  CEffectBench bench(compressor, 44100.0, 200);
  bench.SetParam(kRatio, 0.5);
  bench.SetParam(kAttack, 0.0);
  bench.SetParam(kRelease, 0.0);
  // The block size equals the signal length, so a single block carries the whole ramp. It starts
  // from the default threshold, as none was set before.
  const Signal output = bench.RunRamp(MakeConstant(1, 200, 1.0f), kThreshold, -20.0);
  // Threshold t dB gives t/2 dB out of 0 dB; the sample after k steps sees
  // the threshold at -0.1 k dB.
  EXPECT_NEAR(TodB(output[0][0]), 0.0, 1e-4);
  EXPECT_NEAR(TodB(output[0][100]), -5.0, 0.01);
  const Signal after = bench.Run(MakeConstant(1, 10, 1.0f));
  EXPECT_NEAR(TodB(after[0][0]), -10.0, 0.01) << "the end value is taken";
}

TEST(CSimpleDynamicsFilter, RatioAndTimeParameters)
{
  CSimpleCompressor compressor(DynamicsConfig{2});
  const auto& ratio = *compressor.GetInputParamsInfo().GetAt(kRatio);
  // ValueToText hands back an array through this pointer, and the caller frees it with delete[].
  char* text = nullptr;
  ratio.GetValueToText()->ValueToText(0.5, text);
  EXPECT_STREQ(text, "2.00:1");
  delete[] text;
  // The stored ratio is the slope above the threshold, so 0.5 reads as 2.00:1. The control runs
  // downwards, from 1 (no compression) to 0 (a flat ceiling).
  EXPECT_DOUBLE_EQ(ratio.GetPositionMapper()->PositionToValue(0.0), 1.0);
  EXPECT_DOUBLE_EQ(ratio.GetPositionMapper()->PositionToValue(1.0), 0.0);
  const auto& attack = *compressor.GetInputParamsInfo().GetAt(kAttack);
  EXPECT_NEAR(attack.GetPositionMapper()->PositionToValue(1.0), 1000.0, 1e-9);
  // The position maps to 1001^p - 1 at the tested points: halfway is about 30.6, and the end is
  // 1000.
  EXPECT_NEAR(attack.GetPositionMapper()->PositionToValue(0.5), std::sqrt(1001.0) - 1.0, 1e-9);
  EXPECT_STREQ(compressor.GetPrivateOutputParamsInfo().GetAt(0)->GetName(), "GR");
  EXPECT_STREQ(compressor.GetProductInfo().GetName(), "Compressor");
  CSimpleGate gate(DynamicsConfig{2});
  EXPECT_EQ(gate.GetInputParamsInfo().GetAt(kThreshold)->GetMin(), -80.0);
  EXPECT_STREQ(gate.GetProductInfo().GetName(), "Gate");
}

} // namespace
