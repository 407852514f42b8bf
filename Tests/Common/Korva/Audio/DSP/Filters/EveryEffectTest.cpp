/*
 * Puts a table of audio effects through the same checks: processing without allocation, cloning,
 * restoring saved state, and a block without inputs. A table row gives a factory and two parameter
 * lists; the fixture builds a prepared filter from the row, and the test then drives it either
 * through the shared helpers or through a block whose streams and parameter variations are set up
 * beforehand. Comparisons between two instances are exact, so both must see the same parameters,
 * resets and input in the same order. Two further tests pin down how the frequency shifter spreads
 * its shift over the channels.
 */
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/Files/CAudioPlayer.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"
#include "Korva/Audio/DSP/Filters/Delays/CCombFilter.h"
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"
#include "Korva/Audio/DSP/Filters/Utility/CMuteFilter.h"
#include "Korva/Audio/DSP/Filters/Modulation/CQuorlWah.h"
#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"
#include "Korva/Audio/DSP/Filters/Pitch/CPitchBender.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleBitCrusher.h"
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"
#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleFrequencyShifter.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleHarmonizer.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"
#include "Korva/Audio/DSP/Filters/Pitch/CSimplePitchShifter.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"
#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"
#include "Korva/Audio/DSP/Filters/Utility/CompositeEffects.h"

#include "EffectTestSupport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

// One row of the table. A new effect is covered by adding a row; no test has to change unless its
// clone or its reset behaves specially.
struct EffectCase
{
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits. ResetKeepsPitchHistory also goes by its beginning.
  const char* name;
  // Returns a new filter that the caller owns. It is a factory and not an instance because the
  // state test needs two separate filters from one row.
  std::function<IFilter*()> make;
  // Values that make the effect do real work, and the end of a ramp.
  ParamValues params;
  // Lists just the parameters that move. An index found in params alone stays flat over the ramp.
  ParamValues rampEnd;
  // False for an effect whose clone starts afresh at its defaults.
  bool cloneKeepsState = true;
};

// Has static storage, so the lambdas in the table can use it without a capture, which keeps it
// valid when they run long after Effects() has returned.
const CBiquadFilter::Create kTwo{2};

// The pairs are parameter index and value. For "Peak" the ramp takes parameter 0 from 1000 to 3000
// and parameter 2 from 9 to -9. "Band" names parameter 1 in the ramp's end alone, so that one
// starts from the value the filter already has.
std::vector<EffectCase> Effects()
{
  return {
      {"Peak", [] { return new CPeakFilter(kTwo); }, {{0, 1000.0}, {2, 9.0}}, {{0, 3000.0}, {2, -9.0}}},
      {"Band", [] { return new CBandFilter(kTwo); }, {{0, 800.0}}, {{0, 1600.0}, {1, 0.5}}},
      {"LowPass", [] { return new CResonantLowPassFilter(kTwo); }, {{0, 900.0}, {1, 12.0}}, {{0, 5000.0}}},
      {"HighPass", [] { return new CResonantHighPassFilter(kTwo); }, {{0, 900.0}}, {{0, 200.0}, {1, 6.0}}},
      {"LowShelf", [] { return new CLowShelfFilter(kTwo); }, {{1, 12.0}}, {{1, -12.0}}},
      {"HighShelf", [] { return new CHighShelfFilter(kTwo); }, {{1, 12.0}}, {{0, 3000.0}}},
      {"MultiMode", [] { return new CSimpleMultiModeFilter(kTwo); }, {{0, 2.0}, {2, 80.0}}, {{0, 3.0}, {1, 400.0}}},
      {"ButterworthLP", [] { return new CButterworthLowPassFilter({2, 8}); }, {{0, 1000.0}, {1, 5.0}},
       {{0, 3000.0}, {1, 8.0}}},
      {"ButterworthHP", [] { return new CButterworthHighPassFilter({2, 8}); }, {{0, 1000.0}, {1, 4.0}},
       {{0, 300.0}, {1, 1.0}}},
      {"ButterworthAP", [] { return new CButterworthAllPassFilter({2, 100}); }, {{0, 700.0}, {1, 30.0}},
       {{0, 300.0}, {1, 70.0}}},
      {"Level", [] { return new CLevel(2); }, {{0, 70.0}}, {{0, 20.0}}},
      {"Mute", [] { return new CMuteFilter(2); }, {}, {}},
      {"Comb", [] { return new CCombFilter({2}); }, {{0, 300.0}, {1, 70.0}}, {{0, 900.0}, {1, -70.0}}},
      {"Pan", [] { return new CSimplePan(); }, {{0, 40.0}}, {{0, -60.0}}},
      {"StereoStrip", [] { return new CSimpleStereoStrip(); }, {{0, 20.0}, {1, 150.0}, {3, 30.0}},
       {{0, 80.0}, {2, 60.0}}},
      {"BitCrusher", [] { return new CSimpleBitCrusher(2); }, {{0, 6.0}, {1, 2.0}, {2, 3.0}}, {{0, 12.0}}},
      {"WaveShaper", [] { return new CSimpleWaveShaper(2); }, {{0, 0.0}, {3, 4.0}}, {{3, 8.0}, {4, 50.0}}},
      {"EQ", [] { return new CSimpleEQ({2, 3, false, false, false}); },
       {{1, 4.0}, {3, 6.0}, {6, -9.0}, {14, 3.0}, {16, 6.0}, {17, -3.0}},
       {{0, 200.0}, {6, 9.0}, {15, 5000.0}}},
      {"EQWithAnalysis", [] { return new CSimpleEQ({2, 2, false, true, false}); },
       {{3, 6.0}, {6, -9.0}, {15, 1.0}},
       {{6, 9.0}, {14, 1.0}}},
      {"FreqShifter", [] { return new CSimpleFrequencyShifter(2); }, {{1, 150.0}, {2, 50.0}},
       {{1, -300.0}, {2, 100.0}}},
      {"MicroEQ", [] { return new CMicroEQ(2); }, {{0, 80.0}, {2, -50.0}}, {{1, 60.0}, {2, 50.0}}, false},
      {"CompressorWithMakeUp", [] { return new CCompressorWithMakeUp(2); }, {{0, -20.0}, {1, 0.3}, {4, 12.0}},
       {{0, -10.0}, {4, 3.0}}},
      {"WaveShaperWithFilter", [] { return new CWaveShaperWithFilter(2); }, {{3, 4.0}, {5, 2.0}, {6, 2000.0}},
       {{3, 8.0}, {6, 500.0}, {7, 60.0}}},
      {"PhaseShifter", [] { return new CPhaseShifter({2, 100}); }, {{0, 700.0}, {1, 30.0}}, {{0, 300.0}, {1, 70.0}}},
      {"Chorus", [] { return new CSimpleChorus({2}); }, {{0, 10.0}, {1, 70.0}, {5, 50.0}}, {{0, 20.0}, {6, 80.0}}},
      {"QuorlWah", [] { return new CQuorlWah(2); }, {{3, 1.0}, {4, 80.0}, {10, 12.0}, {14, 12.0}},
       {{2, 60.0}, {8, 800.0}}},
      {"SweepFilter", [] { return new CSimpleAutoFilter({2}); }, {{0, 2.0}, {2, 70.0}, {3, 80.0}},
       {{1, 3000.0}, {4, 3.0}}},
      {"Rotator", [] { return new CRotator({2}); }, {{1, 150.0}, {3, 1.0}, {14, 50.0}}, {{3, 0.0}, {15, 70.0}}},
      {"PitchShifter", [] { return new CSimplePitchShifter(2); }, {{0, 7.0}, {2, 50.0}, {4, 1.0}},
       {{0, -5.0}, {1, 40.0}}},
      {"PitchBender", [] { return new CPitchBender(2); }, {{0, 60.0}, {1, -12.0}, {2, 12.0}, {3, 70.0}},
       {{0, 20.0}, {4, 50.0}}},
      {"Harmonizer", [] { return new CSimpleHarmonizer(2); }, {{4, 2.0}, {7, 1.0}, {8, -3.0}, {10, 50.0}},
       {{5, 80.0}, {11, 40.0}}},
      {"HarmonizerMC", [] { return new CSimpleHarmonizerMultiMono(2); }, {{4, 2.0}, {7, 1.0}, {8, -3.0}, {13, 1.0}},
       {{5, 80.0}, {11, 40.0}}},
      {"AudioPlayer", [] { return new CAudioPlayer(2); }, {{0, -3.0}, {1, 60.0}}, {{0, 3.0}, {1, 20.0}}},
  };
}

// Streams and a variations record built before anything is counted.
struct CBlock
{
  // Builds a ramp in which the parameters in end move and the others hold still. For "Level",
  // start {0, 70} and end {0, 20} give 70 at the start, 20 at the end, and a dirty flag on
  // parameter 0. An index in start but not in end gets the same value on both sides and no flag.
  // With both lists empty just the streams matter.
  CBlock(IFilter& filter, int samples, const ParamValues& start, const ParamValues& end)
  {
    for (CDynamicAudioStreams* streams : {&inputs, &outputs})
    {
      streams->SetSize(2);
      for (int channel = 0; channel < 2; ++channel)
        streams->GetItem(channel).SetSize(samples);
    }
    // Comes before GetStart and GetEnd are written to, as it fits the record to this filter.
    variations.PrepareForFilter(filter, 2);
    CFilterProperties defaults;
    defaults.InitFromFilter(filter);
    // Both sides begin as copies of one property set, so whatever the two lists leave out is equal
    // at start and end.
    variations.GetStart().CopyFrom(defaults);
    variations.GetEnd().CopyFrom(defaults);
    // The flags are cleared after the copy, so that the ones set further down are the whole set of
    // moving parameters.
    variations.GetStart().ClearAllDirty();
    variations.GetEnd().ClearAllDirty();
    for (const auto& [index, value] : start)
    {
      // Written to both sides on purpose: setting the start alone would turn a fixed parameter
      // into a ramp.
      variations.GetStart().GetInputParamsValues().SetValue(index, value);
      variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    }
    for (const auto& [index, value] : end)
    {
      variations.GetEnd().GetInputParamsValues().SetValue(index, value);
      // The flag goes on the end side, next to the value that differs.
      variations.GetEnd().GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
    }
    (void)variations.ComputeVariations(samples, nullptr, nullptr);
    // The record points at members of this same object. A copied or moved CBlock would still point
    // at the streams of the old one, so keep it where it was built. The variations are not
    // attached here; the test that wants a ramp does that itself.
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = samples;
  }

  // Overwrites the inputs and leaves the outputs alone. It allocates the noise, so call it before
  // an allocation counter is opened.
  void Fill(unsigned seed)
  {
    for (int channel = 0; channel < 2; ++channel)
    {
      // The channels get neighbouring seeds, for example 1 and 2, so that swapped or shared
      // channels do not go unnoticed.
      const Channel noise = Noise(record.samplesCount, seed + channel);
      std::copy(noise.begin(), noise.end(), inputs.GetItem(channel).GetWriteData());
    }
  }

  CDynamicAudioStreams inputs;
  CDynamicAudioStreams outputs;
  CFilterPropertiesVariations variations;
  FilterProcessRecord record;
};

// The harmonizers' detectors and the shifts they set outlive a reset by
// design (the harmony holds through a transport restart), so an instance
// reset after playing and a fresh one differ until the next confident pitch.
bool ResetKeepsPitchHistory(const EffectCase& effect)
{
  // The prefix matches both "Harmonizer" and "HarmonizerMC". A new row whose name starts like this
  // is left out of the state test too.
  return std::string_view(effect.name).starts_with("Harmonizer");
}

class EveryEffect : public testing::TestWithParam<EffectCase>
{
protected:
  // The parameters go in after Prepare and before Reset. The state test brings its second instance
  // up in the same order, which its exact comparison relies on. 256 is also the block length that
  // test and the allocation test use.
  std::unique_ptr<IFilter> MakePrepared() const
  {
    std::unique_ptr<IFilter> filter(GetParam().make());
    Prepare(*filter, 44100.0, -1, -1, 256);
    SetParams(*filter, GetParam().params);
    filter->Reset();
    return filter;
  }
};

} // namespace

TEST_P(EveryEffect, ProcessesBlocksWithAndWithoutRampsWithoutAllocating)
{
  std::unique_ptr<IFilter> filter = MakePrepared();
  CBlock block(*filter, 256, GetParam().params, GetParam().rampEnd);
  block.Fill(1);
  // One block runs before the counter exists, so work done once on the first block is not counted.
  filter->Process(block.record);
  Korva::Testing::CAllocationCounter counter;
  for (int index = 0; index < 4; ++index)
  {
    // Blocks 0 and 2 carry the ramp, 1 and 3 none, so the count also covers the changes between
    // the two ways of processing.
    block.record.variations = index % 2 == 0 ? &block.variations : nullptr;
    filter->Process(block.record);
  }
  (void)filter->UpdateOutputData();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

TEST_P(EveryEffect, ACloneContinuesExactlyLikeItsOriginal)
{
  if (!GetParam().cloneKeepsState)
    GTEST_SKIP() << "its clone is a new effect at its defaults";
  std::unique_ptr<IFilter> filter = MakePrepared();
  // The clone is taken after 300 samples and a finished ramp, so there are delay lines, envelopes
  // or phases to carry over; a clone of a filter just reset would prove little.
  const Channels warmUp = ProcessRamp(*filter, {Noise(300, 1), Noise(300, 2)}, GetParam().params, GetParam().rampEnd);
  std::unique_ptr<IFilter> clone(filter->Clone());
  EXPECT_STREQ(clone->GetProductInfo().GetName(), filter->GetProductInfo().GetName());
  EXPECT_EQ(clone->GetInputParamsInfo().GetCount(), filter->GetInputParamsInfo().GetCount());
  const Channels input = {Noise(700, 3), Noise(700, 4)};
  // Both instances go on from the same point with the same input. State shared between them would
  // show here, as one would advance the other.
  EXPECT_EQ(Process(*clone, input), Process(*filter, input));
  // Runs the ramp backwards, from rampEnd to params, to show that the clone's parameter handling
  // matches as well as its audio state.
  EXPECT_EQ(ProcessRamp(*clone, input, GetParam().rampEnd, GetParam().params),
            ProcessRamp(*filter, input, GetParam().rampEnd, GetParam().params));
}

// What the plug-in saves of an effect is its parameter set; an instance
// restored from it sounds the same.
TEST_P(EveryEffect, StateSavedAndRestoredGivesTheSameOutput)
{
  if (ResetKeepsPitchHistory(GetParam()))
    GTEST_SKIP() << "the pitch detector keeps its history over a reset";
  std::unique_ptr<IFilter> original = MakePrepared();
  (void)Process(*original, {Noise(500, 5), Noise(500, 6)});
  CFilterProperties saved;
  saved.InitFromFilter(*original);
  // Writes the row's values over the snapshot, so the saved set holds exactly the numbers the
  // original was given.
  for (const auto& [index, value] : GetParam().params)
    saved.GetInputParamsValues().SetValue(index, value);
  // A fresh instance has none of these values yet, so the whole set is marked as changed and not
  // just the row's parameters.
  saved.SetAllDirty();
  std::unique_ptr<IFilter> restored(GetParam().make());
  Prepare(*restored, 44100.0, -1, -1, 256);
  restored->SetProperties(saved);
  // The original has played 500 samples and the restored one none. Resetting both removes that
  // difference, leaving the parameters as what is compared.
  original->Reset();
  restored->Reset();
  const Channels input = {Noise(1000, 7), Noise(1000, 8)};
  // 1000 samples are three blocks of 256 and a rest of 232, so a short last block is compared too.
  EXPECT_EQ(ProcessInBlocks(*restored, input, 256), ProcessInBlocks(*original, input, 256));
}

TEST_P(EveryEffect, ARefusedBlockLeavesNoStaleAudio)
{
  std::unique_ptr<IFilter> filter = MakePrepared();
  CBlock block(*filter, 64, {}, {});
  // 0.5 stands for audio left from an earlier block; outputs that already held zeros could not
  // show whether the filter had cleared them.
  for (int channel = 0; channel < 2; ++channel)
    std::fill(block.outputs.GetItem(channel).GetWriteData(), block.outputs.GetItem(channel).GetWriteData() + 64, 0.5f);
  block.record.inputs = nullptr;
  filter->Process(block.record);
  for (int channel = 0; channel < 2; ++channel)
  {
    const IAudioStream& stream = *block.outputs.GetAt(channel);
    // A filter may answer in two ways: by marking the stream silent, in which case its samples are
    // not looked at, or by writing zeros.
    EXPECT_TRUE(stream.IsSilent() || stream.GetReadData()[0] == 0.0f) << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, testing::ValuesIn(Effects()),
                         [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

// With one channel, a spread by channel / (channels - 1) would be 0 / 0, so full spread must leave
// the plain shift of 100 Hz.
TEST(CSimpleFrequencyShifter, SpreadOnOneChannelLeavesTheShiftAlone)
{
  CSimpleFrequencyShifter shifter(1);
  Prepare(shifter, 48000.0);
  SetParams(shifter, {{1, 100.0}, {2, 100.0}});
  // 2 pi 100 / 48000 at half steps (one 2x stage), plus the quarter-rate carrier.
  EXPECT_DOUBLE_EQ(shifter.GetChannel(0).shiftStep, 0.5 * 100.0 / 48000.0 * 2.0 * 3.141592653589793 + 1.5707963267948966);
  const Channel out = Process(shifter, {Sine(1000.0, 48000.0, 512)})[0];
  // A NaN in the carrier would reach the output, so this also catches a bad step that is worked
  // out later than the one checked above.
  for (float sample : out)
    ASSERT_TRUE(std::isfinite(sample));
}

// With a shift of 700 and 8 channels, the expected shifts are 700, 500, 300, 100, -100, -300, -500
// and -700.
TEST(CSimpleFrequencyShifter, SpreadRunsFromShiftToMinusShiftAcrossTheChannels)
{
  CSimpleFrequencyShifter shifter(8);
  Prepare(shifter, 96000.0);
  SetParams(shifter, {{1, 700.0}, {2, 100.0}});
  for (int channel = 0; channel < 8; ++channel)
  {
    const double expected = 700.0 * (1.0 - 2.0 * channel / 7.0);
    // Turns the step back into Hz: take off the quarter-rate carrier of pi / 2, then scale by rate
    // / 2 pi. There is no factor of one half here, unlike at 48000, where the step counts at twice
    // the rate.
    EXPECT_NEAR((shifter.GetChannel(channel).shiftStep - 1.5707963267948966) * 96000.0 / (2.0 * 3.141592653589793),
                expected, 1e-9)
        << channel;
  }
}
