#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <complex>
#include <thread>
#include <string>

namespace Korva::Audio::DSP::Filters {
namespace {

using namespace Testing;

constexpr double kSampleRate = 48000.0;

enum EParam
{
  kLCFrequency = 0,
  kLCSlope = 1,
  kLSGain = 3,
  kP1Frequency = 4,
  kP1Gain = 6,
  kP2Gain = 9,
  kHSGain = 14,
  kHCFrequency = 15,
  kHCSlope = 16,
  kGain = 17,
  kAnalysis = 18
};

CSimpleEQ::Create MakeCreate(bool channelModes = false, int channels = 2)
{
  CSimpleEQ::Create create;
  create.channelsCount = channels;
  create.channelModes = channelModes;
  return create;
}

double ResponseInDecibels(const Channel& impulseResponse, double frequency)
{
  std::complex<double> sum = 0.0;
  for (size_t k = 0; k < impulseResponse.size(); ++k)
    sum += static_cast<double>(impulseResponse[k]) *
           std::polar(1.0, -2.0 * M_PI * frequency * static_cast<double>(k) / kSampleRate);
  return 20.0 * std::log10(std::abs(sum));
}

TEST(CSimpleEQTest, CatalogueConfigurationDeclaresItsParametersAndCurves)
{
  CSimpleEQ eq(MakeCreate(false, 8));
  const char* const names[] = {"LC Frequency", "LC Slope",     "LS Frequency", "LS Gain",      "P1 Frequency",
                               "P1 Bandwidth", "P1 Gain",      "P2 Frequency", "P2 Bandwidth", "P2 Gain",
                               "P3 Frequency", "P3 Bandwidth", "P3 Gain",      "HS Frequency", "HS Gain",
                               "HC Frequency", "HC Slope",     "Gain",         "Analysis"};
  const auto& params = eq.GetInputParamsInfo();
  ASSERT_EQ(params.GetCount(), 21);
  EXPECT_STREQ(params.GetAt(19)->GetName(), "IR Mix");
  EXPECT_STREQ(params.GetAt(20)->GetName(), "IR Shift");
  EXPECT_EQ(eq.GetInputCustomPropertiesInfo().GetCount(), 1);
  for (int index = 0; index < 19; ++index)
    EXPECT_STREQ(params.GetAt(index)->GetName(), names[index]) << index;
  const double defaults[][2] = {{2, 100}, {4, 210}, {7, 450}, {10, 950}, {13, 2000}, {5, 1}, {18, 0}};
  for (const auto& entry : defaults)
    EXPECT_EQ(params.GetAt(static_cast<int>(entry[0]))->GetDefault(), entry[1]) << entry[0];
  EXPECT_EQ(params.GetAt(5)->GetMax(), 10.0);
  const auto& curves = eq.GetOutputCurvesInfo();
  ASSERT_EQ(curves.GetCount(), 9);
  EXPECT_STREQ(curves.GetAt(0)->GetName(), "EQ Curve");
  EXPECT_STREQ(curves.GetAt(1)->GetName(), "Frequency Response (Gain dB)");
  EXPECT_STREQ(curves.GetAt(8)->GetName(), "Instant Spectrum");
  EXPECT_STREQ(eq.GetProductInfo().GetName(), "EQ");

  CSimpleEQ::Create bare = MakeCreate();
  bare.convolver = false;
  bare.analysis = false;
  CSimpleEQ plain(bare);
  EXPECT_STREQ(plain.GetInputParamsInfo().GetAt(plain.GetInputParamsInfo().GetCount() - 1)->GetName(), "Gain");

  CSimpleEQ withModes(MakeCreate(true));
  EXPECT_STREQ(withModes.GetInputParamsInfo().GetAt(2)->GetName(), "LC Channels");
  EXPECT_EQ(withModes.GetOutputCurvesInfo().GetCount(), 13);
}

TEST(CSimpleEQTest, BandDefaultsSpreadOverTheBandCount)
{
  const std::vector<std::vector<double>> expected = {{450}, {210, 450, 950}, {180, 330, 600, 1100}};
  for (const std::vector<double>& bands : expected)
    for (size_t band = 0; band < bands.size(); ++band)
      EXPECT_DOUBLE_EQ(CSimpleEQ::GetDefaultBandFrequency(static_cast<int>(band) + 1, static_cast<int>(bands.size())),
                       bands[band]);
}

// The curve is what the audio does: the impulse response's spectrum matches
// "EQ Curve" at every band, and the curve is 0 dB at the defaults.
TEST(CSimpleEQTest, EQCurveIsTheResponseOfTheStagesInSeries)
{
  CSimpleEQ eq(MakeCreate());
  Prepare(eq, kSampleRate);
  (void)eq.UpdateOutputData();
  EXPECT_NEAR(eq.GetOutputCurves().GetValue(0).Evaluate(1000.0), 0.0, 1e-9);

  SetParams(eq, {{kLCFrequency, 60.0}, {kLCSlope, 3.0}, {kLSGain, 6.0}, {kP1Gain, -9.0}, {kP2Gain, 4.0},
                 {kHSGain, -3.0}, {kHCFrequency, 9000.0}, {kHCSlope, 4.0}, {kGain, 2.0}});
  const Channels response = Process(eq, {Impulse(32768), Impulse(32768)});
  ASSERT_TRUE(eq.UpdateOutputData());
  EXPECT_TRUE(eq.GetOutputCurvesDirtyFlags().GetAt(0)->IsDirty());
  const Math::IFunction& curve = eq.GetOutputCurves().GetValue(0);
  for (double frequency : {40.0, 100.0, 210.0, 450.0, 1000.0, 3000.0, 8000.0, 12000.0})
  {
    EXPECT_NEAR(ResponseInDecibels(response[0], frequency), curve.Evaluate(frequency), 0.05) << frequency;
    EXPECT_NEAR(ResponseInDecibels(response[1], frequency), curve.Evaluate(frequency), 0.05) << frequency;
  }
}

// The convolver's spectrum is one of the factors: an impulse response of one
// sample at 0.5 lowers the whole curve by 6 dB, and the audio with it.
TEST(CSimpleEQTest, EQCurveIncludesTheImpulseResponse)
{
  CSimpleEQ eq(MakeCreate());
  Prepare(eq, kSampleRate, 2, 2, 256);
  CFilterProperties properties;
  properties.InitFromFilter(eq);
  properties.ClearAllDirty();
  CustomPropertyItem* item = MakeAudioDataItem({Channel{0.5f, 0.0f}}, kSampleRate);
  properties.GetInputCustomProperties().SetValue(0, item);
  item->Release();
  properties.GetFlags(kInputCustomPropertiesGroup).GetItem(0).SetDirty();
  eq.SetProperties(properties);
  double level = 0.0;
  for (int attempt = 0; attempt < 5000 && std::fabs(level + 6.02) > 0.01; ++attempt)
  {
    (void)Process(eq, {Channel(256, 0.0f), Channel(256, 0.0f)});
    (void)eq.UpdateOutputData();
    level = eq.GetOutputCurves().GetValue(0).Evaluate(1000.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NEAR(level, -6.02, 0.01);
  // The curve is published when the worker has built the new convolver; the
  // audio thread swaps it in at a later block and then crossfades from the
  // dry signal for the default 30 ms, so the audio follows some blocks later.
  float first = 0.0f;
  for (int attempt = 0; attempt < 5000 && std::fabs(first - 0.5f) > 1e-6f; ++attempt)
  {
    (void)ProcessInBlocks(eq, {Channel(2048, 0.0f), Channel(2048, 0.0f)}, 256);
    first = Process(eq, {Impulse(256), Impulse(256)})[0][0];
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NEAR(first, 0.5f, 1e-6f);
}

// "Channels" rounds half away from zero and clamps; the band then works on
// that part of the stereo signal only, and the curve is recomposed.
TEST(CSimpleEQTest, ChannelModesSelectThePartOfTheStereoSignalABandChanges)
{
  // LC and LS with their "Channels", then P1 Frequency, Bandwidth, Gain, Channels.
  const int p1Channels = 9;
  struct Case
  {
    double value;
    const char* mode;
  };
  const Case cases[] = {{1.0, "Left"}, {2.5, "Mid"}, {-0.4, "All"}, {7.0, "Side"}};
  const Channel noise = Noise(4096, 7);
  Channel inverted = noise;
  for (float& sample : inverted)
    sample = -sample;
  for (const Case& c : cases)
  {
    CSimpleEQ eq(MakeCreate(true));
    ASSERT_STREQ(eq.GetInputParamsInfo().GetAt(p1Channels)->GetName(), "P1 Channels");
    Prepare(eq, kSampleRate);
    (void)eq.UpdateOutputData();
    SetParams(eq, {{p1Channels - 1, 12.0}, {p1Channels, c.value}});
    ASSERT_TRUE(eq.UpdateOutputData());
    EXPECT_TRUE(eq.GetOutputCurvesDirtyFlags().GetAt(0)->IsDirty());
    const std::string mode = c.mode;
    const Channels same = Process(eq, {noise, noise});
    eq.Reset();
    const Channels opposite = Process(eq, {noise, inverted});
    const bool leftUntouched = same[0] == noise;
    const bool rightUntouched = same[1] == noise;
    EXPECT_EQ(leftUntouched, mode == "Right" || mode == "Side") << mode;
    EXPECT_EQ(rightUntouched, mode == "Left" || mode == "Side") << mode;
    // A pure side signal passes a mid band and the other way round.
    if (mode == "Mid")
    {
      for (size_t k = 0; k < noise.size(); ++k)
        ASSERT_NEAR(opposite[0][k], noise[k], 1e-6) << k;
    }
    if (mode == "Side")
    {
      EXPECT_NE(opposite[0], noise);
    }
  }
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
