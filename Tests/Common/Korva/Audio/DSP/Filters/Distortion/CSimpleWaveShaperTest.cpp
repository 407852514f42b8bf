/*
 * Checks a wave shaper at two levels: its transfer curve alone, in double precision, and the whole
 * oversampled filter. The curve is rebuilt from a plain array of parameter values and evaluated at
 * single points, which allows a very tight tolerance. The filter tests look at the oversampling
 * chosen for a sample rate and at the peak of a clipped sine, where the filters' ringing calls for
 * a loose one.
 */
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// Shape, softness %, rectify %, drive, mix %.
double Curve(const std::array<double, 5>& values, double x)
{
  // Rebuild must come before Evaluate, and reads the five values through a bare pointer, so their
  // order in the array is the contract.
  CSimpleWaveShaper::CTransferFunction transfer;
  transfer.Rebuild(values.data());
  return transfer.Evaluate(x);
}

struct CurveCase
{
  const char* name;
  std::array<double, 5> values;
  double x;
  double y;
};

} // namespace

class CSimpleWaveShaperCurves : public testing::TestWithParam<CurveCase>
{};

// The values follow from the breakpoints: below xUp the line through the
// origin, above it the line to (1, yEnd), a knee of half-width
// min((xUp - xDown) / 2, (1 - xUp) softness) between.
TEST_P(CSimpleWaveShaperCurves, FollowTheBreakpointFormulas)
{
  EXPECT_NEAR(Curve(GetParam().values, GetParam().x), GetParam().y, 1e-12);
}

// The hard clip has its breakpoint at (0.75, 1), so 0.6 gives 0.8. With full softness the knee
// spans 0.5 to 1: its middle drops from 1 to about 0.9167, while 0.4 still lies on the straight
// line. Rectifying scales the negative side: -0.3 gives -0.4 at 0 %, 0 at 50 % and 0.4 at 100 %.
// One unit of drive moves the breakpoint from 0.75 to about 0.376, so 0.3 comes out near 0.798.
INSTANTIATE_TEST_SUITE_P(
    Breakpoints, CSimpleWaveShaperCurves,
    testing::Values(CurveCase{"ClipHardBelow", {{1, 0, 0, 0, 100}}, 0.6, 0.6 / 0.75},
                    CurveCase{"ClipHardAbove", {{1, 0, 0, 0, 100}}, 1.5, 1.0},
                    CurveCase{"ClipHardOdd", {{1, 0, 0, 0, 100}}, -0.3, -0.4},
                    // Knee half-width 0.25 centred at 0.75: the quadratic meets both lines.
                    CurveCase{"ClipSoftKneeMiddle", {{1, 100, 0, 0, 100}}, 0.75, (0.25) * (0.0 - 4.0 / 3.0) / 4.0 + 1.0},
                    CurveCase{"ClipSoftOutsideKnee", {{1, 100, 0, 0, 100}}, 0.4, 0.4 / 0.75},
                    CurveCase{"SaturateBelow", {{0, 0, 0, 0, 100}}, 0.3, 0.3 * 0.8 / 0.75},
                    CurveCase{"SaturateAbove", {{0, 0, 0, 0, 100}}, 0.9, 0.8 + 0.15 * 0.8},
                    CurveCase{"FreakOutRise", {{2, 0, 0, 0, 100}}, 0.125, 0.5},
                    CurveCase{"FreakOutFall", {{2, 0, 0, 0, 100}}, 0.5, 0.5},
                    CurveCase{"FreakOutClimb", {{2, 0, 0, 0, 100}}, 1.0, 1.0},
                    CurveCase{"RectifyHalfRemovesNegatives", {{1, 0, 50, 0, 100}}, -0.3, 0.0},
                    CurveCase{"RectifyFullMirrors", {{1, 0, 100, 0, 100}}, -0.3, 0.4},
                    CurveCase{"MixZeroReturnsTheInput", {{2, 50, 30, 4, 0}}, -0.37, -0.37},
                    CurveCase{"ZeroStaysZero", {{0, 100, 0, 0, 40}}, 0.0, 0.0},
                    // Drive 1: breakpoints scaled by FromdB(-6).
                    CurveCase{"DriveMovesTheBreakpoint", {{1, 0, 0, 1, 100}}, 0.3, 0.3 / (0.75 * 0.50118723362727224)}),
    [](const testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST(CSimpleWaveShaper, OversamplesTwiceAbove34kHzAndFourTimesBelow)
{
  // The first element names the pair type, and the bare braces after it take theirs from it. One
  // stage doubles the rate, so 44100 Hz runs at 88200 with one and 22050 Hz reaches the same with
  // two.
  for (const auto& [rate, stages] : {std::pair{48000.0, 1}, {44100.0, 1}, {96000.0, 1}, {32000.0, 2}, {22050.0, 2}})
  {
    CSimpleWaveShaper shaper(2);
    Prepare(shaper, rate);
    EXPECT_EQ(shaper.GetOversamplingStages(), stages) << rate;
  }
}

TEST(CSimpleWaveShaper, ClipsALoudSineToTheCurvesCeiling)
{
  CSimpleWaveShaper shaper(1);
  Prepare(shaper, 48000.0);
  SetParams(shaper, {{0, 1.0}, {1, 0.0}});
  // Ten whole periods at amplitude 2, far above the breakpoint. Drive and mix keep their defaults,
  // so the ceiling of 1 also depends on those letting no dry signal through.
  const Channel out = Process(shaper, {Sine(100.0, 48000.0, 4800, 2.0)})[0];
  float peak = 0.0f;
  for (float sample : out)
    peak = std::max(peak, std::fabs(sample));
  // The half-band filters ring a little around the corners.
  EXPECT_NEAR(peak, 1.0f, 0.1f);
}
