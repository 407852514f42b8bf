/*
 * Checks a cascade of second-order sections, with an extra first-order stage for odd orders,
 * against closed-form Butterworth results. DesignLowPass writes the coefficients, and the
 * magnitude is then obtained in two independent ways: from the coefficients through the gain
 * response, and from the running filter through its impulse response. BiquadFiltersCascadeProc
 * holds coefficients and weights while BiquadFiltersCascadeState holds the sample history, so one
 * processor needs a state of the same order passed to each call. ButterworthFilterProc keeps
 * history per channel itself and takes a channel index instead. The remaining tests cover blending
 * weights, tiny outputs and copying.
 */
#include "Korva/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Korva/Audio/DSP/Functions/CFilterCascadeGainResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using Korva::Audio::DSP::Algorithm::BiquadCoefficients;
using Korva::Audio::DSP::Algorithm::BiquadFiltersCascadeProc;
using Korva::Audio::DSP::Algorithm::BiquadFiltersCascadeState;
using Korva::Audio::DSP::Algorithm::ButterworthFilterProc;
using Korva::Audio::DSP::Functions::CFilterCascadeGainResponse;

namespace {

constexpr double kSampleRate = 48000;

// A bilinear Butterworth low-pass laid out the way the owning filters lay it
// out: section k has Q = 1 / (2 cos φk), its poles at φk = (k + 1/2)·step
// from the real axis for an even order and (k + 1)·step for an odd one (whose
// real pole is the first-order stage), step being the pole angle step
// π / order.
std::vector<double> DesignLowPass(BiquadFiltersCascadeProc<double>& cascade, int order, double cutoff)
{
  const double w0 = 2 * std::numbers::pi * cutoff / kSampleRate;
  std::vector<double> qs;
  for (int k = 0; k < cascade.GetSectionsCount(); ++k)
  {
    // For order 4 the angles are π/8 and 3π/8, giving Q 0.5412 and 1.3066; for order 5 they are
    // π/5 and 2π/5, giving 0.6180 and 1.6180. The sharpest section therefore comes last, which is
    // the one the last-section weight fades.
    const double poleAngle = ((order & 1) ? k + 1.0 : k + 0.5) * cascade.GetPoleAngleStep();
    const double q = 1 / (2 * std::cos(poleAngle));
    qs.push_back(q);
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    BiquadCoefficients<double>& c = cascade.GetSections()[k];
    c.b0 = (1 - std::cos(w0)) / 2 / a0;
    c.b1 = (1 - std::cos(w0)) / a0;
    c.b2 = c.b0;
    // Both feedback coefficients are stored with the sign that lets the recursion add them: y =
    // b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2. The textbook denominator has the opposite signs, so
    // copying its values here unchanged would give a different filter.
    c.a1 = 2 * std::cos(w0) / a0;
    c.a2 = -(1 - alpha) / a0;
  }
  if (order & 1)
  {
    // The arguments are the two feedforward gains and the feedback gain. Their DC gain is 2k/(1 +
    // k) divided by 1 - (1 - k)/(1 + k), which is exactly 1, so the stage leaves the level at
    // frequency 0 alone.
    const double k = std::tan(w0 / 2);
    cascade.SetOddStage(k / (1 + k), k / (1 + k), (1 - k) / (1 + k));
    cascade.SetOddStageWeight(1);
  }
  return qs;
}

double ButterworthMagnitude(int order, double frequency, double cutoff)
{
  // The tangents apply the frequency warping of the bilinear transform, so the formula matches the
  // digital filter and not just the analog prototype. At the cutoff the ratio is 1 and the result
  // is √0.5 for any order.
  const double ratio = std::tan(std::numbers::pi * frequency / kSampleRate) / std::tan(std::numbers::pi * cutoff / kSampleRate);
  return 1 / std::sqrt(1 + std::pow(ratio, 2 * order));
}

// |DFT| of the processor's impulse response at one frequency.
double MeasuredMagnitude(ButterworthFilterProc<double> processor, double frequency)
{
  // The processor arrives by value, so the impulse runs through a copy and the caller's history
  // stays as it was for the next frequency. The 16384 samples must outlast the ringing, since a
  // cut-off tail would show up as an error in the sum.
  std::complex<double> sum = 0;
  for (int n = 0; n < 16384; ++n)
    sum += processor.ProcessSample(0, n == 0 ? 1.0 : 0.0) * std::polar(1.0, -2 * std::numbers::pi * frequency * n / kSampleRate);
  return std::abs(sum);
}

TEST(BiquadFiltersCascadeProc, LayoutFollowsTheOrder)
{
  const BiquadFiltersCascadeProc<double> four(4), five(5);
  EXPECT_EQ(four.GetSectionsCount(), 2);
  EXPECT_FALSE(four.IsOddOrder());
  EXPECT_DOUBLE_EQ(four.GetPoleAngleStep(), std::numbers::pi / 4);
  EXPECT_EQ(five.GetSectionsCount(), 2);
  EXPECT_TRUE(five.IsOddOrder());
  EXPECT_DOUBLE_EQ(five.GetPoleAngleStep(), std::numbers::pi / 5);
  EXPECT_EQ(five.GetSections()[1].b0, 0.0);

  BiquadFiltersCascadeState<double> state(4);
  // Values are planted in the history first, so the zeros read after SetOrder show that changing
  // the order clears what was there as well as resizing it.
  state.GetSections()[1].y1 = 3;
  state.OddX1() = 2;
  state.SetOrder(6);
  EXPECT_EQ(state.GetOrder(), 6);
  ASSERT_EQ(state.GetSections().GetSize(), 3);
  EXPECT_EQ(state.GetSections().GetCapacity(), 3);
  EXPECT_EQ(state.GetSections()[1].y1, 0.0);
  EXPECT_EQ(state.OddX1(), 0.0);
}

TEST(BiquadFiltersCascadeProc, PublishedButterworthSectionsAndMagnitude)
{
  const struct
  {
    // The expected Q values are rounded to four decimals, which is why they are compared within
    // 5e-5.
    int order;
    std::vector<double> qs;
  } designs[] = {{2, {0.7071}}, {4, {0.5412, 1.3066}}, {5, {0.6180, 1.6180}}};
  for (const auto& design : designs)
  {
    SCOPED_TRACE(design.order);
    ButterworthFilterProc<double> processor(1, design.order);
    const std::vector<double> qs = DesignLowPass(processor, design.order, 1000);
    ASSERT_EQ(qs.size(), design.qs.size());
    for (size_t k = 0; k < qs.size(); ++k)
      EXPECT_NEAR(qs[k], design.qs[k], 5e-5);

    CFilterCascadeGainResponse response;
    response.SetSampleRate(kSampleRate);
    // Assign reports whether the response changed: true for the first set of coefficients, false
    // when the same ones are assigned again.
    EXPECT_TRUE(response.Assign(processor));
    EXPECT_FALSE(response.Assign(processor));
    EXPECT_EQ(response.GetUseOddStage(), (design.order & 1) != 0);
    for (const double frequency : {0.0, 100.0, 700.0, 1000.0, 1500.0, 5000.0, 20000.0})
    {
      const double expected = ButterworthMagnitude(design.order, frequency, 1000);
      EXPECT_NEAR(response.Evaluate(frequency), expected, 1e-9) << frequency;
      EXPECT_NEAR(MeasuredMagnitude(processor, frequency), expected, 1e-6) << frequency;
    }
    EXPECT_NEAR(response.Evaluate(1000), std::sqrt(0.5), 1e-12);
  }
}

TEST(BiquadFiltersCascadeProc, WeightsAndPassThrough)
{
  BiquadFiltersCascadeProc<double> cascade(4);
  // With b0 = 1 and the other coefficients still at their initial zero, a section returns its
  // input unchanged, so exact comparison is valid.
  for (auto& section : cascade.GetSections())
    section.b0 = 1;
  BiquadFiltersCascadeState<double> state(4);
  for (const double x : {0.5, -2.0, 3.25})
    EXPECT_EQ(cascade.ProcessSample(state, x), x);

  // A blocking last section at half weight passes half of its input.
  cascade.GetSections()[1].b0 = 0;
  // The weight blends from the section's output towards its input: 0 · 0.5 + 0.8 · 0.5 = 0.4.
  // Weight 0 is the full section and weight 1 bypasses it.
  cascade.SetLastSectionWeight(0.5);
  EXPECT_EQ(cascade.ProcessSample(state, 0.8), 0.4);

  BiquadFiltersCascadeProc<double> odd(1);
  odd.SetOddStage(1, 0, 0.5);
  // This weight runs the other way from the last section's: 1 applies the odd stage in full. With
  // feedback 0.5 an impulse then gives 1, 0.5, 0.25.
  odd.SetOddStageWeight(1);
  BiquadFiltersCascadeState<double> oddState(1);
  EXPECT_EQ(odd.ProcessSample(oddState, 1), 1.0);
  EXPECT_EQ(odd.ProcessSample(oddState, 0), 0.5);
  EXPECT_EQ(odd.ProcessSample(oddState, 0), 0.25);
}

// An order just above an integer keeps the last section at (almost) full
// strength, like the integer order: the weight does not jump at 0.
TEST(BiquadFiltersCascadeProc, LastSectionWeightIsContinuousAtZero)
{
  ButterworthFilterProc<double> full(1, 4), nearlyFull(1, 4), halfway(1, 4), faded(1, 4);
  for (auto* processor : {&full, &nearlyFull, &halfway, &faded})
    DesignLowPass(*processor, 4, 2000);
  nearlyFull.SetLastSectionWeight(1e-9);
  halfway.SetLastSectionWeight(0.5);
  faded.SetLastSectionWeight(1);
  ButterworthFilterProc<double> oneSection(1, 2);
  // Holds only the first of the two order 4 sections, so it is the reference for a cascade whose
  // last section is faded out; it is not an order 2 Butterworth design.
  oneSection.GetSections()[0] = full.GetSections()[0];
  for (int n = 0; n < 200; ++n)
  {
    const double x = std::sin(0.3 * n) + (n == 0 ? 1 : 0);
    const double a = full.ProcessSample(0, x);
    EXPECT_NEAR(nearlyFull.ProcessSample(0, x), a, 1e-8) << n;
    // Weight 1 leaves only the first section.
    EXPECT_NEAR(faded.ProcessSample(0, x), oneSection.ProcessSample(0, x), 1e-12) << n;
    const double h = halfway.ProcessSample(0, x);
    EXPECT_TRUE(std::isfinite(h));
  }
}

TEST(BiquadFiltersCascadeProc, TinyOutputsAreStoredAsZero)
{
  BiquadFiltersCascadeProc<double> cascade(2);
  cascade.GetSections()[0].b0 = 1;
  BiquadFiltersCascadeState<double> state(2);
  // 1e-310 is below the smallest normal double, about 2.2e-308. The output and its stored copy
  // become 0, which keeps subnormal numbers out of the feedback, while the input history keeps the
  // raw value. 1e-300 is still a normal number and passes unchanged.
  EXPECT_EQ(cascade.ProcessSample(state, 1e-310), 0.0);
  EXPECT_EQ(state.GetSections()[0].y1, 0.0);
  EXPECT_EQ(state.GetSections()[0].x1, 1e-310);
  EXPECT_EQ(cascade.ProcessSample(state, 1e-300), 1e-300);
}

TEST(ButterworthFilterProc, CopiesCarryCoefficientsAndHistory)
{
  ButterworthFilterProc<double> source(2, 3);
  DesignLowPass(source, 3, 500);
  for (int n = 0; n < 10; ++n)
    source.ProcessSample(1, 1.0);
  ButterworthFilterProc<double> copy(source);
  EXPECT_EQ(copy.GetChannelsCount(), 2);
  // Both objects advance once per pass, so the outputs agree only if the copy started with the
  // history of channel 1 and each then keeps its own.
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(copy.ProcessSample(1, 0.25), source.ProcessSample(1, 0.25));
}

} // namespace
