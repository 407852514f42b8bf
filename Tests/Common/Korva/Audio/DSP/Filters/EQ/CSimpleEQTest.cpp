#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"

#include "Korva/Audio/DSP/Filters/EQ/BiquadFilterEffects.h"
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"

#include "Common/Korva/Audio/DSP/Filters/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <complex>
#include <memory>
#include <thread>
#include <string>
#include <vector>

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

// The bands as separate effects, each run over the whole block before the
// next (the equaliser's structure before its bands were fused): the oracle
// of the fused pass. values are the equaliser's first 17 parameters; a band
// whose slope or gain is 0 is left out, as the equaliser bypasses it.
class CStagesInSeries
{
public:
  CStagesInSeries(int channels, const std::vector<double>& values)
  {
    const auto add = [&](IFilter* stage, int first, int count, double active) {
      std::unique_ptr<IFilter> owned(stage);
      if (active == 0.0)
        return;
      Prepare(*owned, kSampleRate, channels, channels, 256);
      ParamValues params;
      for (int index = 0; index < count; ++index)
        params.emplace_back(index, values[static_cast<size_t>(first + index)]);
      SetParams(*owned, params);
      m_params.push_back(params);
      m_firstParams.push_back(first);
      m_stages.push_back(std::move(owned));
    };
    add(new CButterworthHighPassFilter({channels, 20}), 0, 2, values[1]);
    add(new CLowShelfFilter({channels}), 2, 2, values[3]);
    for (int peak = 0; peak < 3; ++peak)
      add(new CPeakFilter({channels}), 4 + 3 * peak, 3, values[static_cast<size_t>(6 + 3 * peak)]);
    add(new CHighShelfFilter({channels}), 13, 2, values[14]);
    add(new CButterworthLowPassFilter({channels, 20}), 15, 2, values[16]);
  }

  // One block; the stage holding equaliser parameter rampIndex (if any)
  // ramps it from its value to rampTo.
  Channels Process(Channels block, int rampIndex = -1, double rampFrom = 0.0, double rampTo = 0.0)
  {
    for (size_t stage = 0; stage < m_stages.size(); ++stage)
    {
      const int local = rampIndex - m_firstParams[stage];
      const bool ramps = rampIndex >= 0 && local >= 0 &&
                         (stage + 1 == m_stages.size() || rampIndex < m_firstParams[stage + 1]);
      if (!ramps)
      {
        block = Testing::Process(*m_stages[stage], block);
        continue;
      }
      // A ramp's sets stand over the defaults: every parameter is given.
      ParamValues& params = m_params[stage];
      params[static_cast<size_t>(local)].second = rampFrom;
      const ParamValues start = params;
      params[static_cast<size_t>(local)].second = rampTo;
      block = ProcessRamp(*m_stages[stage], block, start, params);
    }
    return block;
  }

private:
  std::vector<std::unique_ptr<IFilter>> m_stages;
  std::vector<ParamValues> m_params;
  std::vector<int> m_firstParams;
};

// The fused bands give what the stages in series give, within 1e-6, for
// every band kind (odd and even Butterworth orders among them), bypassed
// bands, one to eight channels; and across a ramp, which the chain runs
// stage by stage, the histories hand over both ways.
TEST(CSimpleEQTest, FusedBandsEqualTheBandsRunOneAfterAnother)
{
  struct Case
  {
    const char* name;
    int channels;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"every band, even orders", 2,
       {40, 2, 120, 4, 200, 1, -6, 500, 0.5, 5, 1200, 2, -3, 3000, 3, 15000, 2}},
      {"odd orders, one channel", 1, {60, 3, 100, 0, 300, 0.3, 9, 700, 1, 0, 2000, 1, -12, 4000, -6, 9000, 5}},
      {"steep cuts, three channels", 3, {80, 8, 150, -6, 250, 2, 3, 800, 4, -4, 5000, 0.2, 6, 8000, 0, 12000, 1}},
      {"shelves and peaks only, five channels", 5,
       {20, 0, 90, 8, 400, 0.7, -9, 1500, 1.5, 4, 6000, 0.5, 2, 2500, -5, 22000, 0}},
      {"every band, eight channels", 8, {30, 1, 200, -3, 350, 1, 6, 900, 0.3, -8, 3000, 3, 3, 7000, 4, 14000, 7}},
  };
  constexpr int kP1Gain = 6;
  for (const Case& c : cases)
  {
    CSimpleEQ::Create create = MakeCreate(false, c.channels);
    create.convolver = false;
    create.analysis = false;
    CSimpleEQ eq(create);
    Prepare(eq, kSampleRate, c.channels, c.channels, 256);
    ParamValues values;
    for (size_t index = 0; index < c.values.size(); ++index)
      values.emplace_back(static_cast<int>(index), c.values[index]);
    SetParams(eq, values);
    CStagesInSeries oracle(c.channels, c.values);
    const double gain = c.values[kP1Gain];
    for (int block = 0; block < 5; ++block)
    {
      Channels input;
      for (int channel = 0; channel < c.channels; ++channel)
        input.push_back(Noise(256, static_cast<unsigned>(17 * block + channel + 1)));
      // The third block ramps the first peak's gain by half again (the band
      // stays active).
      const bool ramp = block == 2 && gain != 0.0;
      const Channels expected = ramp ? oracle.Process(input, kP1Gain, gain, gain * 1.5) : oracle.Process(input);
      ParamValues end = values;
      end[kP1Gain].second = gain * 1.5;
      const Channels actual = ramp ? ProcessRamp(eq, input, values, end) : Process(eq, input);
      if (ramp)
        values = end;
      ASSERT_EQ(actual.size(), expected.size());
      for (int channel = 0; channel < c.channels; ++channel)
        for (size_t k = 0; k < expected[static_cast<size_t>(channel)].size(); ++k)
          ASSERT_NEAR(actual[static_cast<size_t>(channel)][k], expected[static_cast<size_t>(channel)][k], 1e-6)
              << c.name << ", block " << block << ", channel " << channel << ", sample " << k;
    }
  }
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
