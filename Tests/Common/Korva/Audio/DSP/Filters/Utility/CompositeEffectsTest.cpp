/*
 * Checks effects assembled from simpler stages, mostly by the level they give a steady sine. A
 * test prepares the effect for two channels, sets parameters by index, and compares the measured
 * gain in dB with a computed figure or with a single stage run alone. The lists of parameter names
 * matter as much as the levels, because their order fixes the indices used in the settings.
 */
#include "Korva/Audio/DSP/Filters/Utility/CompositeEffects.h"

#include "Korva/Audio/DSP/Filters/Distortion/CSimpleWaveShaper.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

constexpr double kRate = 48000.0;

// Leaves out the first half, where filters still settle and parameter changes may still fade. At
// the frequencies and lengths used here the second half holds whole cycles, for instance 34 Hz
// over 48000 samples = 34 cycles, so the phase does not bias the result.
double RmsOfSecondHalf(const Channel& channel)
{
  double sum = 0.0;
  const size_t from = channel.size() / 2;
  for (size_t k = from; k < channel.size(); ++k)
    sum += static_cast<double>(channel[k]) * channel[k];
  return std::sqrt(sum / static_cast<double>(channel.size() - from));
}

// The steady gain in dB a filter gives a sine at frequency.
double GainAt(IFilter& filter, double frequency, int samples = 48000)
{
  // The same sine feeds two channels and only the first output is measured, so the filter must be
  // prepared for two inputs. The blocks of 512 match the size the tests pass to Prepare.
  const Channel input = Sine(frequency, kRate, samples, 0.01);
  const Channels output = ProcessInBlocks(filter, {input, input}, 512);
  return 20.0 * std::log10(RmsOfSecondHalf(output[0]) / RmsOfSecondHalf(input));
}

// Returns the names in index order; comparing the whole list also catches an added, missing or
// moved parameter.
std::vector<std::string> ParamNames(const IFilter& filter)
{
  std::vector<std::string> names;
  const auto& infos = filter.GetInputParamsInfo();
  for (int index = 0; index < infos.GetCount(); ++index)
    names.emplace_back(infos.GetAt(index)->GetName());
  return names;
}

} // namespace

// 0.15 dB per percent on each stage, beyond the stages' own ranges: the
// bass bell peaks at 34 Hz, the treble bell at 9.5 kHz, and the gain stage
// reaches -15 dB although its description stops at -13.
TEST(CMicroEQTest, PercentsGiveFifteenDecibelsAtTheStageCentres)
{
  struct Case
  {
    const char* name;
    ParamValues values;
    double frequency;
    double expected;
  };
  const Case cases[] = {
      {"flat", {}, 1000.0, 0.0},
      {"bass +100", {{0, 100.0}}, 34.0, 15.0},
      {"gain -100", {{1, -100.0}}, 1000.0, -15.0},
      {"treble +100", {{2, 100.0}}, 9500.0, 15.0},
      {"treble -50", {{2, -50.0}}, 9500.0, -7.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CMicroEQ eq(2);
    Prepare(eq, kRate, 2, 2, 512);
    SetParams(eq, c.values);
    // The 34 Hz case runs twice as long, since a filter tuned that low takes longer to settle.
    EXPECT_NEAR(GainAt(eq, c.frequency, c.frequency < 100.0 ? 96000 : 48000), c.expected, 0.15);
  }
  CMicroEQ eq(2);
  EXPECT_EQ(ParamNames(eq), (std::vector<std::string>{"Bass", "Gain", "Treble"}));
  EXPECT_STREQ(eq.GetProductInfo().GetName(), "Micro EQ");
}

TEST(CMicroEQTest, ACloneIsANewMicroEQForTheSameChannels)
{
  CMicroEQ eq(6);
  Prepare(eq, kRate, 6, 6, 512);
  SetParams(eq, {{1, -100.0}});
  std::unique_ptr<IFilter> clone(eq.Clone());
  ASSERT_NE(dynamic_cast<CMicroEQ*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetProcessInfo().GetInputsInfo().GetCount(), 6);
  // The clone reports six inputs but is prepared for two here, as GainAt supplies two. Had it
  // taken over gain -100 from its source, it would measure -15 dB instead of 0.
  Prepare(*clone, kRate, 2, 2, 512);
  EXPECT_NEAR(GainAt(*clone, 1000.0), 0.0, 0.05) << "parameter values are not copied";
}

TEST(CCompressorWithMakeUpTest, MakeUpGainFollowsTheCompressor)
{
  CCompressorWithMakeUp compressor(2);
  EXPECT_EQ(ParamNames(compressor),
            (std::vector<std::string>{"Threshold", "Ratio", "Attack", "Release", "Makeup Gain"}));
  ASSERT_EQ(compressor.GetPrivateOutputParamsInfo().GetCount(), 1);
  EXPECT_STREQ(compressor.GetPrivateOutputParamsInfo().GetAt(0)->GetName(), "GR");
  ASSERT_GE(compressor.GetOutputCurvesInfo().GetCount(), 1);
  // rfind with position 0 can match only at the start, so this tests the prefix of the curve name.
  EXPECT_EQ(std::string(compressor.GetOutputCurvesInfo().GetAt(0)->GetName()).rfind("Makeup ", 0), 0u);
  Prepare(compressor, kRate, 2, 2, 512);
  // Below the threshold nothing is compressed: the make-up gain alone.
  SetParams(compressor, {{4, 40.0}});
  EXPECT_NEAR(GainAt(compressor, 1000.0), 40.0, 0.05);
  SetParams(compressor, {{4, 12.0}});
  EXPECT_NEAR(GainAt(compressor, 1000.0), 12.0, 0.05);
}

// The low-pass runs only while "Filter Slope" is not 0; at 0 the chain is
// the shaper and the level alone.
TEST(CWaveShaperWithFilterTest, TheLowPassRunsOnlyWithASlope)
{
  CWaveShaperWithFilter shaper(2);
  EXPECT_EQ(ParamNames(shaper), (std::vector<std::string>{"Shape", "Softness", "Rectify", "Drive", "Mix",
                                                          "Filter Slope", "Filter Cutoff", "Out Level"}));
  Prepare(shaper, kRate, 2, 2, 512);
  // Index 5 is the slope and 6 the cutoff. The cutoff is already at 200 Hz, so a low-pass left
  // running at slope 0 would show clearly at 4 kHz.
  SetParams(shaper, {{5, 0.0}, {6, 200.0}});
  CSimpleWaveShaper alone(2);
  Prepare(alone, kRate, 2, 2, 512);
  SetParams(alone, {});
  EXPECT_NEAR(GainAt(shaper, 4000.0), GainAt(alone, 4000.0), 0.01);
  // 24 dB per octave from 200 Hz: 4 kHz is over four octaves down.
  SetParams(shaper, {{5, 4.0}, {6, 200.0}});
  // log2(4000 / 200) is about 4.3 octaves, or some 104 dB at this slope; the limit of -90 leaves
  // room for the shaper's own gain.
  EXPECT_LT(GainAt(shaper, 4000.0), -90.0);
  SetParams(shaper, {{5, 0.0}, {6, 200.0}});
  EXPECT_NEAR(GainAt(shaper, 4000.0), GainAt(alone, 4000.0), 0.01) << "the low-pass fades out again";
}

TEST(CPhaseShifterTest, IsTheAllPassUnderItsOwnName)
{
  CPhaseShifter shifter({2, 100});
  EXPECT_STREQ(shifter.GetProductInfo().GetName(), "Phase Shifter");
  EXPECT_STREQ(shifter.GetProductInfo().GetVersion(), "1.0");
  EXPECT_EQ(ParamNames(shifter), (std::vector<std::string>{"Frequency", "Amount"}));
  EXPECT_EQ(shifter.GetInputParamsInfo().GetAt(1)->GetMax(), 100.0);
  Prepare(shifter, kRate, 2, 2, 512);
  SetParams(shifter, {{0, 700.0}, {1, 30.0}});
  // Level alone cannot show the phase shift; this only shows that the filter does not colour the
  // sound at 2 kHz.
  EXPECT_NEAR(GainAt(shifter, 2000.0), 0.0, 0.01) << "an all-pass keeps every level";
  std::unique_ptr<IFilter> clone(shifter.Clone());
  EXPECT_STREQ(clone->GetProductInfo().GetName(), "Phase Shifter") << "a copied cell keeps its name";
}
