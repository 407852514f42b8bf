/*
 * Checks the second-order equalizer filters, mostly through the coefficients they compute from
 * their parameters. A filter needs a sample rate from its preparation before a parameter change
 * can produce a design, so the tests prepare first and set parameters after. Audio is run where
 * the coefficients can't tell enough: at ramp starts, with refused blocks, with surplus channels
 * and for decay near Nyquist. Response curves and their dirty flags are tested as a separate
 * output, refreshed on request.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

const CBiquadFilter::Create kStereo{2};

// Compares without a tolerance: both designs must come from the same arithmetic on the same
// values, not from a sum of small steps.
void ExpectSameCoefficients(const CBiquadFilter::Coefficients& a, const CBiquadFilter::Coefficients& b)
{
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.a1, b.a1);
  EXPECT_EQ(a.a2, b.a2);
}

// Both poles of the section lie inside the unit circle.
bool IsStable(const CBiquadFilter::Coefficients& c)
{
  // z^2 - a1 z - a2 = 0
  const std::complex<double> root = std::sqrt(std::complex<double>(c.a1 * c.a1 + 4.0 * c.a2));
  return std::abs((c.a1 + root) / 2.0) < 1.0 && std::abs((c.a1 - root) / 2.0) < 1.0;
}

} // namespace

TEST(CBiquadFilter, IsSilentBeforeItsFirstDesign)
{
  CResonantLowPassFilter filter(kStereo);
  // No sample rate is known yet, so this must leave b0 at 0. The same value is set again after
  // Prepare to get the design.
  SetParams(filter, {{0, 1000.0}});
  EXPECT_EQ(filter.GetCoefficients().b0, 0.0);
  Prepare(filter, 48000.0);
  SetParams(filter, {{0, 1000.0}});
  EXPECT_NE(filter.GetCoefficients().b0, 0.0);
}

TEST(CBiquadFilter, ARefusedBlockClearsItsOutputsInsteadOfLeavingStaleAudio)
{
  CPeakFilter filter(kStereo);
  Prepare(filter, 48000.0);
  CDynamicAudioStreams input;
  // One input stream where the filter was prepared for two makes the block one it refuses.
  input.SetSize(1);
  input.GetItem(0).SetSize(64);
  CDynamicAudioStreams output;
  output.SetSize(2);
  for (int channel = 0; channel < 2; ++channel)
  {
    output.GetItem(channel).SetSize(64);
    // Stands for audio left over from an earlier block; it would still be there if the refusal
    // just returned.
    std::fill(output.GetItem(channel).GetWriteData(), output.GetItem(channel).GetWriteData() + 64, 0.75f);
  }
  FilterProcessRecord record;
  record.inputs = &input;
  record.outputs = &output;
  record.samplesCount = 64;
  filter.Process(record);
  for (int channel = 0; channel < 2; ++channel)
  {
    const IAudioStream& stream = *output.GetAt(channel);
    // A stream may be cleared either by its silence flag or by zeros in its data, and both count.
    EXPECT_TRUE(stream.IsSilent() || stream.GetReadData()[10] == 0.0f) << channel;
  }
}

// make returns a new filter that the caller owns. It is a plain function pointer, so the lambdas
// below capture nothing and cast to IFilter*, since a lambda returning a derived pointer would not
// convert.
struct RampCase
{
  const char* name;
  IFilter* (*make)();
  ParamValues start;
  ParamValues end;
};

class CBiquadRamps : public testing::TestWithParam<RampCase>
{};

TEST_P(CBiquadRamps, EndExactlyOnTheDesignOfTheEndValues)
{
  std::unique_ptr<IFilter> ramped(GetParam().make());
  std::unique_ptr<IFilter> direct(GetParam().make());
  Prepare(*ramped, 44100.0);
  Prepare(*direct, 44100.0);
  // The ramp's start values are set first, so that it begins from a settled design; the direct
  // filter jumps straight to the end values and serves as the reference.
  SetParams(*ramped, GetParam().start);
  (void)ProcessRamp(*ramped, {Noise(512, 3), Noise(512, 4)}, GetParam().start, GetParam().end);
  SetParams(*direct, GetParam().end);
  ExpectSameCoefficients(dynamic_cast<CBiquadFilter&>(*ramped).GetCoefficients(),
                         dynamic_cast<CBiquadFilter&>(*direct).GetCoefficients());
}

INSTANTIATE_TEST_SUITE_P(
    Effects, CBiquadRamps,
    testing::Values(RampCase{"PeakGain", [] { return static_cast<IFilter*>(new CPeakFilter(kStereo)); },
                             {{0, 1000.0}, {2, -12.0}}, {{0, 3000.0}, {2, 12.0}}},
                    RampCase{"LowPassSweep", [] { return static_cast<IFilter*>(new CResonantLowPassFilter(kStereo)); },
                             {{0, 200.0}, {1, 0.0}}, {{0, 22000.0}, {1, 18.0}}},
                    RampCase{"ShelfGain", [] { return static_cast<IFilter*>(new CHighShelfFilter(kStereo)); },
                             {{1, -20.0}}, {{1, 20.0}}},
                    RampCase{"MultiModeType", [] { return static_cast<IFilter*>(new CSimpleMultiModeFilter(kStereo)); },
                             {{0, 0.0}, {2, 0.0}}, {{0, 3.0}, {2, 100.0}}}),
    [](const testing::TestParamInfo<RampCase>& info) { return info.param.name; });

TEST(CBiquadFilter, ARampStartsOnTheStartDesignAndMovesEverySample)
{
  // A gain ramp of the peak: the first sample runs with the start design, so
  // with a unit impulse it equals b0 of the start design.
  CPeakFilter filter(CBiquadFilter::Create{1});
  Prepare(filter, 48000.0);
  SetParams(filter, {{0, 1000.0}, {2, -12.0}});
  const double startB0 = filter.GetCoefficients().b0;
  const Channels out = ProcessRamp(filter, {Impulse(256)}, {{0, 1000.0}, {2, -12.0}}, {{0, 1000.0}, {2, 12.0}});
  // With empty states the first output is b0 times the input, and the input is 1.
  EXPECT_FLOAT_EQ(out[0][0], static_cast<float>(startB0));
  SetParams(filter, {{0, 1000.0}, {2, 12.0}});
  EXPECT_NE(filter.GetCoefficients().b0, startB0);
}

TEST(CBiquadFilter, DesignsAtOrAboveNyquistStayStable)
{
  // Nyquist is 16000 Hz here, so the values lie on it and above it. The design has to limit the
  // frequency, or the poles could reach the unit circle.
  for (double frequency : {16000.0, 20000.0, 22000.0})
  {
    CResonantLowPassFilter low(kStereo);
    Prepare(low, 32000.0);
    SetParams(low, {{0, frequency}, {1, 20.0}});
    EXPECT_TRUE(IsStable(low.GetCoefficients())) << frequency;
    CPeakFilter peak(kStereo);
    Prepare(peak, 32000.0);
    SetParams(peak, {{0, frequency}, {1, 0.01}, {2, 40.0}});
    EXPECT_TRUE(IsStable(peak.GetCoefficients())) << frequency;
    const Channels out = Process(low, {Impulse(8192), Impulse(8192)});
    EXPECT_LT(std::abs(out[0].back()), 1e-3f) << frequency;
  }
  // Below Nyquist the design is the one asked for.
  EXPECT_DOUBLE_EQ(CBiquadFilter::AngularFrequency(22000.0, 1.0 / 44100.0), 2.0 * std::numbers::pi * 22000.0 / 44100.0);
}

TEST(CBiquadFilter, TheMultiModeCurvesFollowItsModeAndParameters)
{
  CSimpleMultiModeFilter filter(kStereo);
  Prepare(filter, 48000.0);
  ASSERT_TRUE(filter.UpdateOutputData());
  // The reference is taken once and read again after the mode change, so an update must refill
  // this curve in place. At 10 kHz mode 0 gives almost nothing and mode 1 almost full gain.
  const auto& gain = filter.GetOutputCurves().GetValue(0);
  EXPECT_LT(gain.Evaluate(10000.0), 0.1);
  filter.GetOutputCurvesDirtyFlags().GetAt(0);
  SetParams(filter, {{0, 1.0}});
  ASSERT_TRUE(filter.UpdateOutputData());
  EXPECT_GT(gain.Evaluate(10000.0), 0.9);
  EXPECT_TRUE(filter.GetOutputCurvesDirtyFlags().GetAt(0)->IsDirty());
}

TEST(CBiquadFilter, UpdateOutputDataReportsOnlyNewDesigns)
{
  CBandFilter filter(kStereo);
  Prepare(filter, 48000.0);
  EXPECT_TRUE(filter.UpdateOutputData());
  EXPECT_FALSE(filter.UpdateOutputData());
  for (int index = 0; index < 3; ++index)
    const_cast<Korva::Core::IDirty*>(filter.GetOutputCurvesDirtyFlags().GetAt(index))->ClearDirty();
  SetParams(filter, {{0, 650.0}});
  EXPECT_TRUE(filter.UpdateOutputData());
  // The return value and the flags are separate signals: here a new design is reported while the
  // cleared flags stay clear.
  for (int index = 0; index < 3; ++index)
    EXPECT_FALSE(filter.GetOutputCurvesDirtyFlags().GetAt(index)->IsDirty()) << index;
}

TEST(CBiquadFilter, MultiModeTypeRoundsHalfUpToItsMode)
{
  struct Case
  {
    double type;
    int mode;
  };
  // The results match adding 0.5 and cutting off the fraction: 0.5 gives 1, 2.49 gives 2, and -2.0
  // gives -1 because -1.5 is cut towards zero. Nothing is clamped, so -1 and 4 come out although
  // the ramp above uses modes 0 to 3.
  for (const Case c : {Case{-2.0, -1}, Case{0.4, 0}, Case{0.5, 1}, Case{1.5, 2}, Case{2.49, 2}, Case{3.7, 4}})
    EXPECT_EQ(CSimpleMultiModeFilter::ModeOf(c.type), c.mode) << c.type;
}

TEST(CBiquadFilter, KeepsStatesForTheSmallerChannelCountAndZeroesSurplusOutputs)
{
  CResonantHighPassFilter filter(CBiquadFilter::Create{2});
  Prepare(filter, 48000.0, 1, 2);
  // One input and two outputs leave one channel to filter, so one state is kept. The second output
  // has no source and must be zeroed, not left as it was.
  EXPECT_EQ(filter.GetChannelStatesCount(), 1);
  const Channels out = Process(filter, {Noise(128, 1)}, 2);
  EXPECT_EQ(out[1], Channel(128, 0.0f));
  EXPECT_NE(out[0], Channel(128, 0.0f));
}

TEST(CBiquadFilter, DefaultsAreTransparentForThePeakAndTheShelves)
{
  for (IFilter* filter : std::initializer_list<IFilter*>{new CPeakFilter(kStereo), new CLowShelfFilter(kStereo),
                                                         new CHighShelfFilter(kStereo)})
  {
    // Takes ownership of the raw pointer from the list.
    std::unique_ptr<IFilter> owned(filter);
    Prepare(*owned, 48000.0);
    const Channel input = Noise(256, 9);
    const Channels out = Process(*owned, {input, input});
    // Here the tolerance allows for rounding: the signal still runs through the filter's
    // arithmetic.
    for (int index = 0; index < 256; ++index)
      ASSERT_NEAR(out[0][index], input[index], 1e-6f) << owned->GetProductInfo().GetName();
  }
}
