/*
 * Checks two stereo effects by their computed gains and by the samples they put out. The tests
 * prepare a filter at 48 kHz, set parameters as index and value pairs, then run short blocks.
 * Constant inputs make an output sample equal to the gain or to the channel mix, while noise shows
 * that a centred pan alters no bit.
 */
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

TEST(CSimplePan, CentreCopiesBitForBitAndTheGainsFollowTheBalanceLaw)
{
  CSimplePan pan;
  Prepare(pan, 48000.0);
  const Channel left = Noise(128, 1);
  const Channel right = Noise(128, 2);
  EXPECT_EQ(Process(pan, {left, right}), (Channels{left, right}));
  struct Case
  {
    double pan;
    float left;
    float right;
  };
  // With p as the size of the pan over 100, the channel panned away from gets (1 - p) / (1 + p)
  // and the other stays at 1: 50 gives 0.5 / 1.5 = 1/3. The last row takes p just under 1, so full
  // right leaves about 1.1e-8 on the left, not 0.
  for (const Case c : {Case{50.0, 1.0f / 3.0f, 1.0f}, Case{-50.0, 1.0f, 1.0f / 3.0f},
                       Case{100.0, static_cast<float>((1 - 0.9999999776482582) / 1.9999999776482582), 1.0f}})
  {
    SetParams(pan, {{0, c.pan}});
    EXPECT_FLOAT_EQ(pan.GetLeftGain(), c.left) << c.pan;
    EXPECT_FLOAT_EQ(pan.GetRightGain(), c.right) << c.pan;
    const Channels out = Process(pan, {Channel(4, 1.0f), Channel(4, 1.0f)});
    EXPECT_EQ(out[0][3], c.left);
    EXPECT_EQ(out[1][3], c.right);
  }
  EXPECT_GT(pan.GetLeftGain(), 0.0f);
}

TEST(CSimplePan, AutomationChangesTheGainsEverySample)
{
  CSimplePan pan;
  Prepare(pan, 48000.0);
  const Channels out = ProcessRamp(pan, {Channel(100, 1.0f), Channel(100, 1.0f)}, {{0, 0.0}}, {{0, 100.0}});
  EXPECT_EQ(out[0][0], 1.0f);
  EXPECT_LT(out[0][50], out[0][49]);
  EXPECT_EQ(out[1][99], 1.0f);
}

struct StripCase
{
  const char* name;
  ParamValues params;
  float left;
  float right;
};

class CSimpleStereoStripMatrix : public testing::TestWithParam<StripCase>
{};

// Inputs L = 1, R = 0.25.
TEST_P(CSimpleStereoStripMatrix, MixesThePairAsTheMatrixSays)
{
  CSimpleStereoStrip strip;
  Prepare(strip, 48000.0);
  SetParams(strip, GetParam().params);
  const Channels out = Process(strip, {Channel(8, 1.0f), Channel(8, 0.25f)});
  EXPECT_FLOAT_EQ(out[0][7], GetParam().left);
  EXPECT_FLOAT_EQ(out[1][7], GetParam().right);
}

// Spread 200 drops the mid and keeps the side, (1 - 0.25) / 2 = 0.375, with opposite signs. Level
// 50 gives 0.5 * 0.5 = 0.25 on both channels. The case names become test name suffixes, so they
// must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSimpleStereoStripMatrix,
    testing::Values(StripCase{"Defaults", {}, 1.0f, 0.25f},
                    StripCase{"MonoByCrosstalk", {{0, 50.0}}, 0.625f, 0.625f},
                    StripCase{"Swapped", {{0, 100.0}}, 0.25f, 1.0f},
                    StripCase{"MonoBySpread", {{1, 0.0}}, 0.625f, 0.625f},
                    StripCase{"SideOnly", {{1, 200.0}}, 0.375f, -0.375f},
                    StripCase{"LevelSquared", {{2, 50.0}}, 0.25f, 0.0625f},
                    StripCase{"PanRight", {{3, 100.0}}, 0.0f, 0.25f},
                    StripCase{"PanHalfRight", {{3, 50.0}}, 1.0f / 3.0f, 0.25f}),
    [](const testing::TestParamInfo<StripCase>& info) { return info.param.name; });

TEST(CSimpleStereoStrip, OffersOneStereoConfigurationAndIgnoresCleanSets)
{
  CSimpleStereoStrip strip;
  ASSERT_EQ(strip.GetProcessInfo().GetIOConfigurations().GetCount(), 1);
  EXPECT_STREQ(strip.GetProcessInfo().GetIOConfigurations().GetAt(0)->GetName(), "Stereo");
  EXPECT_EQ(strip.GetProcessInfo().GetDefaultIOConfigurationIndex(), 0);
  Prepare(strip, 48000.0);
  SetParams(strip, {{2, 50.0}});
  CFilterProperties clean;
  clean.InitFromFilter(strip);
  clean.ClearAllDirty();
  // A set without dirty flags must change nothing, so the gain from level 50 stays.
  strip.SetProperties(clean);
  EXPECT_DOUBLE_EQ(strip.GetLeftGain(), 0.25);
}
