// The pitch shifter and the pitch bender: transpositions measured by FFT
// (numpy), the latency they report against the delay of their output, the
// zero-bend fade, spread, tails and channel layouts.
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"
#include "Common/Korva/Audio/DSP/Filters/PitchTestSupport.h"

#include "Korva/Audio/DSP/Filters/Pitch/CPitchBender.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimplePitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using PS = CSimplePitchShifter;
using PB = CPitchBender;

constexpr double kRate = 44100.0;

// Where the energy of a response is centred: the delay of its linear phase
// for a response symmetric about it.
double EnergyCentre(const std::vector<float>& samples)
{
  double weighted = 0.0;
  double energy = 0.0;
  for (size_t index = 0; index < samples.size(); ++index)
  {
    const double power = static_cast<double>(samples[index]) * samples[index];
    weighted += power * static_cast<double>(index);
    energy += power;
  }
  return weighted / energy;
}

} // namespace

// A 440 Hz sine comes out at 440 x 2^(shift / 12) in every mode, with and
// without the oversampler: +12 lands on 880 Hz.
TEST(CSimplePitchShifter, ShiftsASineByTheSemitonesAsked)
{
  struct Case
  {
    double shift;
    int mode;
    bool antialias;
  };
  const Case cases[] = {{12.0, 2, true}, {12.0, 1, false}, {12.0, 0, true}, {-12.0, 2, true}, {-12.0, 1, true},
                        {7.0, 1, true},  {1.0, 2, false},  {-5.0, 0, false}, {3.5, 2, true}};
  std::vector<std::vector<float>> outputs;
  for (const Case& example : cases)
  {
    PS shifter(1);
    CEffectBench bench(shifter, kRate, 512);
    bench.SetParam(PS::kShift, example.shift);
    bench.SetParam(PS::kMode, example.mode);
    bench.SetParam(PS::kAntialias, example.antialias ? 1.0 : 0.0);
    outputs.push_back(bench.Run(MakeSine(1, 88200, 440.0, kRate, 0.5))[0]);
  }
  const std::vector<double> measured = MeasurePeakFrequencies(outputs, kRate, 22050);
  ASSERT_EQ(measured.size(), std::size(cases));
  for (size_t index = 0; index < measured.size(); ++index)
  {
    const Case& example = cases[index];
    const double expected = 440.0 * std::exp2(example.shift / 12.0);
    EXPECT_NEAR(measured[index], expected, 0.003 * expected)
        << "shift " << example.shift << " mode " << example.mode << " antialias " << example.antialias;
  }
}

// With "Compensate" the dry path is delayed by the lookahead and that is the
// latency reported: trunc(25 ms x 44.1 kHz) = 1102. Unshifted, in Regular
// without the oversampler, the wet path is exactly that delay too, so every
// mix is the input delayed by the reported latency.
TEST(CSimplePitchShifter, CompensatedOutputIsTheInputDelayedByTheReportedLatency)
{
  PS shifter(2);
  CEffectBench bench(shifter, kRate, 256);
  EXPECT_EQ(shifter.GetLatency(), 0);
  bench.SetParam(PS::kCompensate, 1.0);
  EXPECT_EQ(shifter.GetLatency(), 1102);
  bench.SetParam(PS::kAntialias, 0.0);
  bench.SetParam(PS::kMode, 1.0);
  for (double mix : {100.0, 50.0, 0.0})
  {
    bench.SetParam(PS::kMix, mix);
    shifter.Reset();
    const Signal input = MakeSine(2, 6000, 300.0, kRate, 0.5);
    const Signal output = bench.Run(input);
    const int latency = shifter.GetLatency();
    for (int channel = 0; channel < 2; ++channel)
    {
      for (int index = 0; index < latency; ++index)
        ASSERT_EQ(output[channel][index], 0.0f) << mix << "% at " << index;
      for (int index = latency; index < 6000; ++index)
        ASSERT_NEAR(output[channel][index], input[channel][index - latency], 1e-6) << mix << "% at " << index;
    }
  }
  bench.SetParam(PS::kLookahead, 80.0);
  EXPECT_EQ(shifter.GetLatency(), 3528);
}

TEST(CSimplePitchShifter, MixZeroWithoutCompensationPassesTheInputTimesGain)
{
  PS shifter(1);
  CEffectBench bench(shifter, kRate, 256);
  bench.SetParam(PS::kShift, 7.0);
  bench.SetParam(PS::kMix, 0.0);
  bench.SetParam(PS::kGain, 6.0);
  const Signal input = MakeSine(1, 2000, 1000.0, kRate, 0.4);
  const Signal output = bench.Run(input);
  const double gain = std::pow(10.0, 6.0 / 20.0);
  for (int index = 0; index < 2000; ++index)
    ASSERT_NEAR(output[0][index], input[0][index] * gain, 1e-6) << index;
}

// "Spread" 100 % with +12 on a stereo pair: left an octave up, right an
// octave down.
TEST(CSimplePitchShifter, FullSpreadMovesTheLastChannelTheOtherWay)
{
  PS shifter(2);
  CEffectBench bench(shifter, kRate, 512);
  bench.SetParam(PS::kShift, 12.0);
  bench.SetParam(PS::kSpread, 100.0);
  EXPECT_DOUBLE_EQ(shifter.GetVoice(0).engine.GetRate(), 1.0 - 2.0);
  EXPECT_DOUBLE_EQ(shifter.GetVoice(1).engine.GetRate(), 1.0 - 0.5);
  const Signal output = bench.Run(MakeSine(2, 88200, 600.0, kRate, 0.5));
  const std::vector<double> measured = MeasurePeakFrequencies(output, kRate, 22050);
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_NEAR(measured[0], 1200.0, 3.0);
  EXPECT_NEAR(measured[1], 300.0, 1.0);
}

// The tail is the first voice's window at the host rate: three lookaheads
// in Smooth, two in Fast and Regular, with or without the oversampler.
TEST(CSimplePitchShifter, TailIsTheWindowAtTheHostRate)
{
  struct Case
  {
    int mode;
    bool antialias;
    int tail;
  };
  for (const Case& example : {Case{2, true, 3306}, Case{2, false, 3306}, Case{1, true, 2204}, Case{0, false, 2204}})
  {
    PS shifter(2);
    CEffectBench bench(shifter, kRate, 256);
    bench.SetParam(PS::kMode, example.mode);
    bench.SetParam(PS::kAntialias, example.antialias ? 1.0 : 0.0);
    EXPECT_EQ(shifter.GetTailSize(), example.tail) << example.mode << " " << example.antialias;
    EXPECT_EQ(shifter.GetOversamplingFactor(), example.antialias ? 2 : 1);
  }
}

// Switching "Antialias" and "Mode" while playing, at every channel count,
// keeps the output finite; outputs past the inputs stay silent.
TEST(CSimplePitchShifter, SwitchingWhilePlayingAtEveryLayout)
{
  for (int channels = 1; channels <= 8; ++channels)
  {
    PS shifter(8);
    CEffectBench bench(shifter, kRate, 128, channels, channels);
    bench.SetParam(PS::kShift, -7.0);
    const Signal input = MakeSine(channels, 1000, 500.0, kRate, 0.5);
    for (int step = 0; step < 6; ++step)
    {
      bench.SetParam(step % 2 == 0 ? PS::kAntialias : PS::kMode, step % 3);
      ASSERT_TRUE(AllFinite(bench.Run(input))) << channels << " channels, step " << step;
    }
  }
  PS wider(2);
  CEffectBench bench(wider, kRate, 256, 1, 2);
  bench.SetParam(PS::kShift, 5.0);
  const Signal output = bench.Run(MakeSine(1, 3000, 500.0, kRate, 0.5));
  EXPECT_GT(PeakOf(output[0]), 0.1f);
  EXPECT_EQ(PeakOf(output[1]), 0.0f);
}

// The bend runs linearly in semitones from "Lo Shift" to "Hi Shift": at 75 %
// of -12 ... +12 it is +6.
TEST(CPitchBender, PositionBendsBetweenTheTwoShifts)
{
  PB bender(1);
  CEffectBench bench(bender, kRate, 512);
  bench.SetParam(PB::kLoShift, -12.0);
  bench.SetParam(PB::kHiShift, 12.0);
  bench.SetParam(PB::kPosition, 75.0);
  bench.SetParam(PB::kMix, 100.0);
  std::vector<std::vector<float>> outputs{bench.Run(MakeSine(1, 88200, 400.0, kRate, 0.5))[0]};
  EXPECT_DOUBLE_EQ(bender.GetEngine().GetRate(), 1.0 - std::exp2(0.5));
  bench.SetParam(PB::kPosition, 100.0);
  bench.SetParam(PB::kMode, 2.0);
  outputs.push_back(bench.Run(MakeSine(1, 88200, 400.0, kRate, 0.5))[0]);
  const std::vector<double> measured = MeasurePeakFrequencies(outputs, kRate, 22050);
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_NEAR(measured[0], 400.0 * std::exp2(0.5), 1.5);
  EXPECT_NEAR(measured[1], 800.0, 2.5);
}

// No latency is reported and the dry path is not delayed: with no mix an
// impulse comes out where it went in. The wet path still lags by half its
// window (the centre of the taps' sweep): half of 2 x 30 ms x 4 at the
// fourfold rate is 1323 host samples in Regular, where the unbent wet path is
// one tap at that delay; in Smooth two equal taps at 1323 and 2646 centre on
// 1.5 times it. The tail is the longest tap delay.
TEST(CPitchBender, ReportsNoLatencyAndPassesTheDryPathUndelayed)
{
  struct Case
  {
    int mode;
    double mix;
    double shift;
    double centre;
  };
  for (const Case& example : {Case{1, 100.0, 0.001, 1323.0}, Case{1, 0.0, 0.0, 0.0}, Case{2, 100.0, 0.001, 1985.0},
                              Case{1, 0.0, 0.001, 0.0}})
  {
    SCOPED_TRACE(testing::Message() << "mode " << example.mode << " mix " << example.mix);
    PB bender(1);
    CEffectBench bench(bender, kRate, 256);
    bench.SetParam(PB::kMode, example.mode);
    bench.SetParam(PB::kMix, example.mix);
    bench.SetParam(PB::kLoShift, example.shift);
    bench.SetParam(PB::kHiShift, example.shift);
    EXPECT_EQ(bender.GetLatency(), 0);
    EXPECT_EQ(bender.GetTailSize(), (example.mode == 2 ? 3 : 2) * 1323);
    const Signal output = bench.Run(MakeImpulse(1, 8192));
    // The half-band stages add a few samples to the wet path, as in the
    // pitch shifter's compensation.
    EXPECT_NEAR(EnergyCentre(output[0]), example.centre, 8.0);
    if (example.mix == 0.0)
      EXPECT_FLOAT_EQ(output[0][0], 1.0f) << "the dry impulse comes out undelayed";
  }
}

// "Lo Shift" = "Hi Shift" = 0: the wet share fades from "Mix" to 0 over a
// few tens of milliseconds, after which the output is the dry signal alone,
// in time with the input. (The fade settles within 1e-13 of its
// end, far below single precision.)
TEST(CPitchBender, AZeroBendFadesToTheDrySignal)
{
  PB bender(2);
  CEffectBench bench(bender, kRate, 256);
  bench.SetParam(PB::kMix, 100.0);
  const Signal input = MakeSine(2, 88200, 300.0, kRate, 0.5);
  const Signal output = bench.Run(input);
  EXPECT_NEAR(bender.GetZeroBendLevel(), 1.0, 1e-13);
  // Early on the wet signal is still audible.
  double early = 0.0;
  for (int index = 0; index < 400; ++index)
    early = std::max(early, std::fabs(static_cast<double>(output[0][index]) - input[0][index]));
  EXPECT_GT(early, 0.01);
  for (int channel = 0; channel < 2; ++channel)
    for (int index = 66150; index < 88200; ++index)
      ASSERT_NEAR(output[channel][index], input[channel][index], 1e-9) << channel << " at " << index;
}

TEST(CPitchBender, ProcessesTheChannelsThatHaveBothAnInputAndAnOutput)
{
  {
    PB bender(2);
    CEffectBench bench(bender, kRate, 256, 1, 2);
    bench.SetParam(PB::kHiShift, 5.0);
    bench.SetParam(PB::kPosition, 100.0);
    const Signal output = bench.Run(MakeSine(1, 4000, 500.0, kRate, 0.5));
    EXPECT_GT(PeakOf(output[0]), 0.1f);
    EXPECT_EQ(PeakOf(output[1]), 0.0f);
  }
  {
    PB bender(2);
    CEffectBench bench(bender, kRate, 256, 2, 1);
    bench.SetParam(PB::kHiShift, 5.0);
    bench.SetParam(PB::kPosition, 100.0);
    const Signal output = bench.Run(MakeSine(2, 4000, 500.0, kRate, 0.5));
    ASSERT_EQ(output.size(), 1u);
    EXPECT_GT(PeakOf(output[0]), 0.1f);
  }
}
