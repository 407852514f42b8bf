#include "Korva/Audio/DSP/Filters/Analysis/CSpectrumAnalyzer.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Support/CountingAllocator.h"
#include "Support/TestAudioStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace Korva::Audio::DSP::Filters {
namespace {

using Testing::CTestAudioStreams;

constexpr int kBlock = 512;

CSpectrumAnalyzerSettings MakeSettings(int channels, bool sum = false)
{
  CSpectrumAnalyzerSettings settings;
  settings.channelsCount = channels;
  settings.sumChannels = sum;
  settings.startPhase = 0.0;
  settings.displayOnly = false;
  return settings;
}

struct CAnalyzerFixture
{
  explicit CAnalyzerFixture(const CSpectrumAnalyzerSettings& settings, double sampleRate = 44100.0)
      : analyzer(std::make_unique<CSpectrumAnalyzer>(settings)), input(settings.channelsCount, kBlock),
        unused(0, kBlock), sampleRate(sampleRate)
  {
    FilterInitRecord init;
    init.applyDefaults = true;
    init.maxBlockSize = kBlock;
    init.outputsCount = 0;
    analyzer->Initialize(init, sampleRate);
  }
  void Run(IFilter& filter, int blocks, const std::function<float(int, int64_t)>& signal)
  {
    for (int b = 0; b < blocks; ++b)
    {
      input.Fill([&](int channel, int k) { return signal(channel, position + k); });
      FilterProcessRecord record;
      record.inputs = &input.Streams();
      record.outputs = &unused.Streams();
      record.samplesCount = kBlock;
      record.hostValue = 1;
      filter.Process(record);
      position += kBlock;
      // Gives the worker room, as a real block period would.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  // Refreshes the outputs until the curve reads what is expected at x. The
  // signal plays on meanwhile, as a host's would: audio staged while the
  // worker held the exchange goes over with the next block.
  bool WaitFor(IFilter& filter, int curve, double x, const std::function<bool(double)>& expected,
               const std::function<float(int, int64_t)>& signal)
  {
    for (int attempt = 0; attempt < 5000; ++attempt)
    {
      (void)filter.UpdateOutputData();
      if (expected(filter.GetOutputCurves().GetValue(curve).Evaluate(x)))
        return true;
      Run(filter, 1, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::unique_ptr<CSpectrumAnalyzer> analyzer;
  CTestAudioStreams input;
  CTestAudioStreams unused;
  double sampleRate;
  int64_t position = 0;
};

std::function<float(int, int64_t)> SineAt(double frequency, double sampleRate, double amplitude = 1.0)
{
  return [=](int, int64_t k) {
    return static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(k) / sampleRate));
  };
}

TEST(CSpectrumAnalyzerTest, PrecisionSelectsTheFFTSizeForTheSampleRate)
{
  struct Case
  {
    int precision;
    double sampleRate;
    int size;
  };
  const Case cases[] = {{1, 44100, 32},   {2, 44100, 64},    {3, 44100, 128},   {4, 44100, 256},
                        {5, 44100, 512},  {6, 44100, 1024},  {7, 44100, 2048},  {8, 44100, 4096},
                        {9, 44100, 8192}, {10, 44100, 16384}, {7, 48000, 2048}, {10, 48000, 16384},
                        {7, 96000, 4096}, {1, 8000, 4},       {7, 192000, 8192}};
  for (const Case& c : cases)
    EXPECT_EQ(CSpectrumAnalyzer::ComputeFFTSize(c.precision, c.sampleRate), c.size)
        << c.precision << " at " << c.sampleRate;

  // Precision 10 at 48 kHz and the default speed overlaps four frames.
  CAnalyzerFixture f(MakeSettings(1), 48000.0);
  CFilterProperties properties;
  properties.InitFromFilter(*f.analyzer);
  properties.ClearAllDirty();
  properties.GetInputParamsValues().SetValue(CSpectrumAnalyzer::kPrecision, 10.0);
  properties.GetFlags(kInputParamsGroup).GetItem(CSpectrumAnalyzer::kPrecision).SetDirty();
  f.analyzer->SetProperties(properties);
  // Properties staged while the worker holds the exchange go over with the
  // next block, so the host keeps playing while the test waits.
  for (int attempt = 0; attempt < 5000 && f.analyzer->GetFFTSize() != 16384; ++attempt)
    f.Run(*f.analyzer, 1, [](int, int64_t) { return 0.0f; });
  EXPECT_EQ(f.analyzer->GetFFTSize(), 16384);
  EXPECT_EQ(f.analyzer->GetFramesCount(), 4);
  EXPECT_EQ(f.analyzer->GetTailSize(), static_cast<int>(0.3 * 48000 * 200 * 0.05) + 2 * 16384);
}

// A full-scale sine on bin k reads -6 dB at k * sr / n (Hann window,
// normaliser n), its neighbours three bins off far below: the points of the
// spectrum sit on the bin frequencies, up to the top bin.
TEST(CSpectrumAnalyzerTest, FullScaleSineOnABinReadsMinusSixDecibelsAtItsFrequency)
{
  for (int bin : {100, 900})
  {
    CAnalyzerFixture f(MakeSettings(1));
    const double binWidth = 44100.0 / 2048.0;
    const double frequency = bin * binWidth;
    f.Run(*f.analyzer, 12, SineAt(frequency, 44100.0));
    EXPECT_TRUE(f.WaitFor(*f.analyzer, 0, frequency, [](double level) { return std::fabs(level + 6.02) < 0.1; },
                          SineAt(frequency, 44100.0)))
        << bin << ": " << f.analyzer->GetOutputCurves().GetValue(0).Evaluate(frequency);
    EXPECT_LT(f.analyzer->GetOutputCurves().GetValue(0).Evaluate(frequency + 3 * binWidth), -60.0);
    EXPECT_NEAR(f.analyzer->GetOutputCurves().GetValue(1).Evaluate(frequency), -6.02, 0.1);
  }
}

TEST(CSpectrumAnalyzerTest, SummedOppositeChannelsShowTheFloorAndNamesFollowTheLayout)
{
  CAnalyzerFixture summed(MakeSettings(2, true));
  ASSERT_EQ(summed.analyzer->GetOutputCurvesInfo().GetCount(), 2);
  EXPECT_STREQ(summed.analyzer->GetOutputCurvesInfo().GetAt(0)->GetName(), "Instant Spectrum");
  const auto sine = SineAt(1000.0, 44100.0);
  summed.Run(*summed.analyzer, 12, [&](int channel, int64_t k) { return channel == 0 ? sine(0, k) : -sine(0, k); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  (void)summed.analyzer->UpdateOutputData();
  EXPECT_EQ(summed.analyzer->GetOutputCurves().GetValue(0).Evaluate(1000.0), -200.0);

  CSpectrumAnalyzer perChannel(MakeSettings(2, false));
  ASSERT_EQ(perChannel.GetOutputCurvesInfo().GetCount(), 4);
  EXPECT_STREQ(perChannel.GetOutputCurvesInfo().GetAt(2)->GetName(), "Instant Spectrum(2)");
  EXPECT_STREQ(perChannel.GetOutputCurvesInfo().GetAt(3)->GetName(), "Max Spectrum(2)");
}

TEST(CSpectrumAnalyzerTest, ProcessingHandsBlocksOverWithoutAllocating)
{
  CAnalyzerFixture f(MakeSettings(2));
  const auto sine = SineAt(440.0, 44100.0);
  f.Run(*f.analyzer, 2, sine);
  Korva::Testing::CAllocationCounter counter;
  f.Run(*f.analyzer, 40, sine);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

// The clone keeps the analysis it was copied with and runs on after the
// original is gone; both read the same spectrum of the same input.
// Initialised without its defaults and given no property set (as a clone
// made before its source's worker took the defaults is), the analyzer still
// analyses, with the default settings.
TEST(CSpectrumAnalyzerTest, AnAnalyzerGivenNoPropertiesAnalysesWithItsDefaults)
{
  CAnalyzerFixture f(MakeSettings(1));
  CSpectrumAnalyzer bare(MakeSettings(1));
  FilterInitRecord init;
  init.maxBlockSize = kBlock;
  init.outputsCount = 0;
  bare.Initialize(init, 44100.0);
  EXPECT_EQ(bare.GetFFTSize(), f.analyzer->GetFFTSize());
  const double frequency = 200 * 44100.0 / 2048.0;
  EXPECT_TRUE(f.WaitFor(bare, 0, frequency, [](double level) { return std::fabs(level + 12.04) < 0.1; },
                        SineAt(frequency, 44100.0, 0.5)));
}

TEST(CSpectrumAnalyzerTest, ACloneAnalysesLikeItsOriginalAndOutlivesIt)
{
  CAnalyzerFixture f(MakeSettings(1));
  const double frequency = 200 * 44100.0 / 2048.0;
  f.Run(*f.analyzer, 6, SineAt(frequency, 44100.0, 0.5));
  std::unique_ptr<IFilter> clone(f.analyzer->Clone());
  FilterInitRecord init;
  init.maxBlockSize = kBlock;
  init.outputsCount = 0;
  clone->Initialize(init, 44100.0);
  const int64_t start = f.position;
  f.Run(*f.analyzer, 30, SineAt(frequency, 44100.0, 0.5));
  f.position = start;
  f.Run(*clone, 30, SineAt(frequency, 44100.0, 0.5));
  const auto near = [](double level) { return std::fabs(level + 12.04) < 0.1; };
  EXPECT_TRUE(f.WaitFor(*f.analyzer, 0, frequency, near, SineAt(frequency, 44100.0, 0.5)));
  f.analyzer.reset();
  EXPECT_TRUE(f.WaitFor(*clone, 0, frequency, near, SineAt(frequency, 44100.0, 0.5)));
}

} // namespace
} // namespace Korva::Audio::DSP::Filters
