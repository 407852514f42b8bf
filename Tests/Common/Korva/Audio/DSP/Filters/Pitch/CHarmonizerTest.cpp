// The two harmonizers: the scale table against one derived from the major
// scale, detected notes and the intervals they give, the pan law, tails and
// sizes, the per-channel detection of the multichannel form, and the sample
// rates and layouts where per-channel state or lag ranges could be
// overrun.
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"
#include "Common/Korva/Audio/DSP/Filters/PitchTestSupport.h"

#include "Korva/Audio/DSP/Filters/Pitch/CSimpleHarmonizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using H = CHarmonizerBase;

// "V1 Shift" values.
constexpr double kMinus3rd = -2.0;
constexpr double kPlus3rd = 2.0;
constexpr double kPlus4th = 3.0;
constexpr double kPlus5th = 4.0;
constexpr double kPlusOct = 7.0;

double RateFor(double semitones)
{
  return 1.0 - std::exp2(semitones / 12.0);
}

double NoteFrequency(int midiNote)
{
  return 440.0 * std::exp2((midiNote - 69) / 12.0);
}

// The shift that lands a voice steps scale notes away, computed from the
// major scale alone: from the scale note at or below the played one, count
// the steps along the scale. The augmented fourth is the one note whose
// fourth is taken from itself (to the seventh, 5 semitones) rather than from
// the fourth below it.
int MajorScaleShift(int steps, int degree)
{
  const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  if (steps < 0)
    return MajorScaleShift(steps + 7, degree) - 12;
  if (degree == 6 && steps == 3)
    return 5;
  int base = 0;
  for (int index = 0; index < 7; ++index)
    if (scale[index] <= degree)
      base = index;
  const int target = base + steps;
  return scale[target % 7] + 12 * (target / 7) - scale[base];
}

} // namespace

TEST(CHarmonizer, ScaleTableIsTheMajorScale)
{
  for (int steps = -7; steps <= 7; ++steps)
    for (int degree = 0; degree < 12; ++degree)
      EXPECT_EQ(H::ScaleShift(steps, degree), MajorScaleShift(steps, degree)) << steps << " steps from " << degree;
}

// The note detected in the input, placed in the scale of "Key", sets the
// voice's shift: A4 in C, "+3rd" is 3 semitones (to C5), "-3rd" -4 (to F4).
TEST(CHarmonizer, DetectedNotesGiveTheIntervalsOfTheScale)
{
  struct Case
  {
    int key;
    int note;
    double shift;
    int semitones;
  };
  const Case cases[] = {
      {0, 69, kPlus3rd, 3},  {0, 69, kMinus3rd, -4}, {0, 69, kPlus5th, 7},  {0, 69, kPlusOct, 12},
      {0, 71, kPlus5th, 6},  {0, 65, kPlus4th, 6},   {0, 66, kPlus4th, 5},  {0, 62, kPlus3rd, 3},
      {0, 64, kPlus3rd, 3},  {0, 65, kPlus3rd, 4},   {9, 69, kPlus3rd, 4},  {7, 54, kPlus3rd, 3},
      {0, 57, 0.0, 0},       {2, 74, kMinus3rd, -3},
  };
  for (const Case& example : cases)
  {
    SCOPED_TRACE(testing::Message() << "key " << example.key << " note " << example.note << " shift "
                                    << example.shift);
    CSimpleHarmonizer harmonizer(2);
    CEffectBench bench(harmonizer, 44100.0, 256);
    bench.SetParam(H::kKey, example.key);
    bench.SetParam(H::kV1Shift, example.shift);
    bench.SetParam(H::kVoice2, 1.0);
    bench.SetParam(H::kV2Shift, kPlusOct);
    (void)bench.Run(MakeSine(2, 22050, NoteFrequency(example.note), 44100.0, 0.4));
    for (int channel = 0; channel < 2; ++channel)
    {
      EXPECT_NEAR(harmonizer.GetVoice(0, channel).engine.GetRate(), RateFor(example.semitones), 1e-12);
      EXPECT_NEAR(harmonizer.GetVoice(1, channel).engine.GetRate(), RateFor(12.0), 1e-12);
    }
  }
}

// What comes out is the harmony: A4 with "+3rd" alone (no dry signal) is C5,
// as numpy measures it.
TEST(CHarmonizer, TheVoiceSoundsAtTheInterval)
{
  CSimpleHarmonizer harmonizer(1);
  CEffectBench bench(harmonizer, 48000.0, 512);
  bench.SetParam(H::kDryLevel, 0.0);
  bench.SetParam(H::kV1Level, 100.0);
  bench.SetParam(H::kV1Shift, kPlus3rd);
  const Signal output = bench.Run(MakeSine(1, 96000, 440.0, 48000.0, 0.4));
  const std::vector<double> measured = MeasurePeakFrequencies(output, 48000.0, 24000);
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_NEAR(measured[0], NoteFrequency(72), 1.5);
}

TEST(CHarmonizer, SilenceKeepsUnisonAndAStoppedNoteKeepsItsShift)
{
  CSimpleHarmonizer harmonizer(2);
  CEffectBench bench(harmonizer, 44100.0, 256);
  bench.SetParam(H::kV1Shift, kPlus5th);
  (void)bench.Run(MakeConstant(2, 44100, 0.0f));
  EXPECT_EQ(harmonizer.GetVoice(0, 0).engine.GetRate(), 0.0);
  (void)bench.Run(MakeSine(2, 22050, NoteFrequency(71), 44100.0, 0.4));
  EXPECT_NEAR(harmonizer.GetVoice(0, 0).engine.GetRate(), RateFor(6.0), 1e-12);
  (void)bench.Run(MakeConstant(2, 44100, 0.0f));
  EXPECT_NEAR(harmonizer.GetVoice(0, 1).engine.GetRate(), RateFor(6.0), 1e-12);
}

// Balance pan per half of the channels; with one input the pans do nothing.
TEST(CHarmonizer, PanLaw)
{
  struct Case
  {
    int inputs;
    double pan;
    std::vector<double> gains;
  };
  const Case cases[] = {
      {2, 100.0, {0.0, 0.5}},         {2, -50.0, {0.5, 0.5 / 3.0}},          {2, 0.0, {0.5, 0.5}},
      {3, 60.0, {0.125, 0.5, 0.5}},   {4, -100.0, {0.5, 0.5, 0.0, 0.0}},    {1, 100.0, {0.5}},
  };
  for (const Case& example : cases)
  {
    SCOPED_TRACE(testing::Message() << example.inputs << " channels, pan " << example.pan);
    CSimpleHarmonizer harmonizer(8);
    CEffectBench bench(harmonizer, 48000.0, 256, example.inputs, example.inputs);
    bench.SetParam(H::kDryPan, example.pan);
    bench.SetParam(H::kV1Pan, -example.pan);
    ASSERT_EQ(harmonizer.GetChannelsCount(), example.inputs);
    for (int channel = 0; channel < example.inputs; ++channel)
    {
      EXPECT_NEAR(harmonizer.GetGains(channel).dry, example.gains[channel], 1e-12) << channel;
      EXPECT_NEAR(harmonizer.GetGains(channel).voices[0], example.gains[example.inputs - 1 - channel], 1e-12)
          << channel;
    }
  }
  CSimpleHarmonizer mono(2);
  CEffectBench bench(mono, 48000.0, 256, 1, 2);
  bench.SetParam(H::kDryPan, 100.0);
  EXPECT_EQ(mono.GetChannelsCount(), 1);
  EXPECT_DOUBLE_EQ(mono.GetGains(0).dry, 0.5);
}

// The voices' window is the tail (25 ms at 48 kHz: 3 x 1200 in Smooth, 2 x
// 1200 otherwise, whatever "Antialias"); the dry path is not delayed.
TEST(CHarmonizer, TailIsTheWindowAndThereIsNoLatency)
{
  struct Case
  {
    int mode;
    bool antialias;
    int tail;
  };
  for (const Case& example : {Case{2, true, 3600}, Case{2, false, 3600}, Case{1, true, 2400}, Case{0, false, 2400}})
  {
    for (bool multiMono : {false, true})
    {
      std::unique_ptr<H> harmonizer(multiMono ? static_cast<H*>(new CSimpleHarmonizerMultiMono(2))
                                              : static_cast<H*>(new CSimpleHarmonizer(2)));
      CEffectBench bench(*harmonizer, 48000.0, 256);
      bench.SetParam(H::kMode, example.mode);
      bench.SetParam(H::kAntialias, example.antialias ? 1.0 : 0.0);
      EXPECT_EQ(harmonizer->GetTailSize(), example.tail) << example.mode << " " << example.antialias;
      EXPECT_EQ(harmonizer->GetLatency(), 0);
      EXPECT_DOUBLE_EQ(harmonizer->GetVoice(0, 1).engine.GetWindowLength(),
                       example.tail * (example.antialias ? 2.0 : 1.0));
    }
  }
}

// Decimation and lags per "Range": the analysis runs at four to eight times
// the highest pitch, over lags down to the lowest. Ring and delay lines are
// sized for the rate.
TEST(CHarmonizer, RangesSetTheDecimationAndTheLags)
{
  struct Case
  {
    double rate;
    int range;
    int stages;
    int maxLag;
  };
  const Case cases[] = {{44100.0, 0, 3, 183}, {44100.0, 1, 2, 183}, {44100.0, 2, 2, 137}, {44100.0, 3, 2, 551},
                        {48000.0, 0, 3, 200}, {48000.0, 1, 2, 200}, {48000.0, 2, 2, 150}, {48000.0, 3, 2, 600}};
  for (const Case& example : cases)
  {
    SCOPED_TRACE(testing::Message() << example.rate << " Hz, range " << example.range);
    CSimpleHarmonizer harmonizer(2);
    CEffectBench bench(harmonizer, example.rate, 256);
    bench.SetParam(H::kRange, example.range);
    EXPECT_EQ(harmonizer.GetDecimationStages(), example.stages);
    EXPECT_EQ(harmonizer.GetAnalysis().GetMaxLag(), example.maxLag);
    EXPECT_EQ(harmonizer.GetAnalysis().GetMinLag(), 1);
    EXPECT_DOUBLE_EQ(harmonizer.GetAnalysisRate(), example.rate / (1 << example.stages));
  }
  for (const auto& [rate, line] : {std::pair{44100.0, 32768}, std::pair{96000.0, 65536}})
  {
    CSimpleHarmonizerMultiMono harmonizer(2);
    CEffectBench bench(harmonizer, rate, 256);
    EXPECT_EQ(harmonizer.GetDetector(1).ring.GetSize(), 2048) << rate;
    EXPECT_EQ(harmonizer.GetVoice(1, 1).state.line.GetSize(), line) << rate;
  }
}

// At 8 kHz and below the formulas give fewer than no decimation stages; the
// detector then runs undecimated and still finds the note.
TEST(CHarmonizer, LowSampleRatesDetectWithoutDecimation)
{
  for (double rate : {8000.0, 6000.0, 4000.0})
  {
    for (int range = 0; range < 4; ++range)
    {
      SCOPED_TRACE(testing::Message() << rate << " Hz, range " << range);
      CSimpleHarmonizer harmonizer(1);
      CEffectBench bench(harmonizer, rate, 256);
      bench.SetParam(H::kRange, range);
      bench.SetParam(H::kV1Shift, kPlus3rd);
      EXPECT_EQ(harmonizer.GetDecimationStages(), 0);
      EXPECT_LE(harmonizer.GetAnalysis().GetMaxLag(), harmonizer.GetDetector(0).normalised.GetSize());
      const Signal output = bench.Run(MakeSine(1, static_cast<int>(rate), 440.0, rate, 0.4));
      ASSERT_TRUE(AllFinite(output));
      EXPECT_NEAR(harmonizer.GetVoice(0, 0).engine.GetRate(), RateFor(3.0), 1e-12);
    }
  }
}

// Initialised again at a lower rate without values applied, the lag range
// follows the new rate and stays within the arrays sized for it: 48 kHz
// "Wide" searches 600 lags, 11.025 kHz has room for 551.
TEST(CHarmonizer, ReinitialisingWithoutValuesKeepsTheLagsWithinTheArrays)
{
  for (bool multiMono : {false, true})
  {
    std::unique_ptr<H> harmonizer(multiMono ? static_cast<H*>(new CSimpleHarmonizerMultiMono(2))
                                            : static_cast<H*>(new CSimpleHarmonizer(2)));
    CEffectBench bench(*harmonizer, 48000.0, 256);
    bench.SetParam(H::kRange, 3.0);
    bench.SetParam(H::kV1Shift, kPlus5th);
    ASSERT_EQ(harmonizer->GetAnalysis().GetMaxLag(), 600);
    FilterInitRecord record;
    record.maxBlockSize = 256;
    harmonizer->Initialize(record, 11025.0);
    EXPECT_LE(harmonizer->GetAnalysis().GetMaxLag(), harmonizer->GetDetector(0).normalised.GetSize());
    EXPECT_EQ(harmonizer->GetAnalysis().GetMaxLag(), 551);
    CEffectBench again(*harmonizer, bench);
    ASSERT_TRUE(AllFinite(again.Run(MakeSine(2, 11025, 440.0, 11025.0, 0.4))));
    EXPECT_NEAR(harmonizer->GetVoice(0, 0).engine.GetRate(), RateFor(7.0), 1e-12);
  }
}

// Channel state exists for min(inputs, outputs) channels: outputs past the
// inputs stay silent and never reach per-channel state.
TEST(CHarmonizer, OutputsPastTheInputsAreSilent)
{
  for (bool multiMono : {false, true})
  {
    std::unique_ptr<H> harmonizer(multiMono ? static_cast<H*>(new CSimpleHarmonizerMultiMono(4))
                                            : static_cast<H*>(new CSimpleHarmonizer(4)));
    CEffectBench bench(*harmonizer, 44100.0, 256, 1, 4);
    bench.SetParam(H::kV1Shift, kPlus3rd);
    bench.SetParam(H::kVoice2, 1.0);
    ASSERT_EQ(harmonizer->GetChannelsCount(), 1);
    const Signal output = bench.Run(MakeSine(1, 8000, 440.0, 44100.0, 0.4));
    ASSERT_EQ(output.size(), 4u);
    EXPECT_GT(PeakOf(output[0]), 0.1f);
    for (int channel = 1; channel < 4; ++channel)
      EXPECT_EQ(PeakOf(output[channel]), 0.0f) << channel;
  }
}

TEST(CHarmonizer, SwitchingAntialiasStartsTheVoicesFromSilence)
{
  CSimpleHarmonizer harmonizer(2);
  CEffectBench bench(harmonizer, 44100.0, 256);
  (void)bench.Run(MakeSine(2, 4000, 440.0, 44100.0, 0.4));
  for (double antialias : {0.0, 1.0})
  {
    bench.SetParam(H::kAntialias, antialias);
    EXPECT_EQ(harmonizer.GetOversamplingFactor(), antialias > 0.5 ? 2 : 1);
    const auto& line = harmonizer.GetVoice(0, 1).state.line;
    for (int index = 0; index < line.GetSize(); ++index)
      ASSERT_EQ(line.GetData()[index], 0.0) << index;
    ASSERT_TRUE(AllFinite(bench.Run(MakeSine(2, 4000, 440.0, 44100.0, 0.4))));
  }
}

// Each channel of the multichannel form follows its own note: key C, "+3rd",
// left A (3), right D, E (both 3) and F (4); the single detector of the
// other form hears the sum and shifts both alike.
TEST(CHarmonizerMultiMono, EveryChannelFollowsItsOwnNote)
{
  struct Case
  {
    int right;
    int semitones;
  };
  for (const Case& example : {Case{62, 3}, Case{64, 3}, Case{65, 4}})
  {
    CSimpleHarmonizerMultiMono harmonizer(2);
    CEffectBench bench(harmonizer, 44100.0, 256);
    bench.SetParam(H::kV1Shift, kPlus3rd);
    Signal input = MakeSine(2, 22050, 440.0, 44100.0, 0.4);
    input[1] = MakeSine(1, 22050, NoteFrequency(example.right), 44100.0, 0.4)[0];
    (void)bench.Run(input);
    EXPECT_NEAR(harmonizer.GetVoice(0, 0).engine.GetRate(), RateFor(3.0), 1e-12);
    EXPECT_NEAR(harmonizer.GetVoice(0, 1).engine.GetRate(), RateFor(example.semitones), 1e-12) << example.right;
  }
}

TEST(CHarmonizerMultiMono, ASilentChannelStaysAtUnison)
{
  CSimpleHarmonizerMultiMono harmonizer(2);
  CEffectBench bench(harmonizer, 44100.0, 256);
  bench.SetParam(H::kV1Shift, kPlus5th);
  bench.SetParam(H::kV1Pan, -100.0);
  Signal input = MakeSine(2, 22050, NoteFrequency(71), 44100.0, 0.4);
  std::fill(input[1].begin(), input[1].end(), 0.0f);
  (void)bench.Run(input);
  EXPECT_NEAR(harmonizer.GetVoice(0, 0).engine.GetRate(), RateFor(6.0), 1e-12);
  EXPECT_EQ(harmonizer.GetVoice(0, 1).engine.GetRate(), 0.0);
  EXPECT_DOUBLE_EQ(harmonizer.GetGains(0).voices[0], 0.5);
  EXPECT_DOUBLE_EQ(harmonizer.GetGains(1).voices[0], 0.0);
}

// A mode change resizes the windows at once; the delay lines and sweeps of
// the multichannel form carry on, where the other form starts them again.
TEST(CHarmonizerMultiMono, ModeChangesKeepTheDelayLinesPlaying)
{
  for (bool multiMono : {false, true})
  {
    std::unique_ptr<H> harmonizer(multiMono ? static_cast<H*>(new CSimpleHarmonizerMultiMono(2))
                                            : static_cast<H*>(new CSimpleHarmonizer(2)));
    CEffectBench bench(*harmonizer, 48000.0, 256);
    bench.SetParam(H::kMode, 1.0);
    (void)bench.Run(MakeSine(2, 12000, 440.0, 48000.0, 0.4));
    const int position = harmonizer->GetVoice(0, 0).state.line.GetPosition();
    ASSERT_NE(position, 0);
    bench.SetParam(H::kMode, 2.0);
    EXPECT_DOUBLE_EQ(harmonizer->GetVoice(0, 0).engine.GetWindowLength(), 3.0 * 2.0 * 1200.0);
    EXPECT_EQ(harmonizer->GetVoice(0, 0).state.line.GetPosition(), multiMono ? position : 0);
  }
}
