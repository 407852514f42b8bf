/*
 * Checks the reverb in two ways: by reading line lengths, gains and tail size back from its
 * network, and by rendering impulses, noise or silence through the bench. Parameters are set
 * before the run they affect, and each case builds its own reverb so that no tail leaks into the
 * next. The decay time is judged by an external Python script, which gets the response through a
 * temporary file.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Spatial/CSimpleFDNReverb.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using R = CSimpleFDNReverb;

// The fixed seed gives the same noise on every call. One generator fills the channels in turn, so
// they carry different samples and a channel mix-up would show.
Signal MakeNoise(int channels, int samples, float amplitude)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
  Signal signal(channels, std::vector<float>(samples));
  for (auto& channel : signal)
    for (float& value : channel)
      value = distribution(random);
  return signal;
}

TEST(CSimpleFDNReverb, NoWetPassesTheDrySignal)
{
  R reverb(2);
  CEffectBench bench(reverb, 48000.0, 256);
  bench.SetParam(R::kWet, 0.0);
  bench.SetParam(R::kDry, 60.0);
  const Signal input = MakeNoise(2, 4000, 0.5f);
  const Signal output = bench.Run(input);
  for (int index = 0; index < 4000; index += 97)
    EXPECT_FLOAT_EQ(output[1][index], static_cast<float>(input[1][index] * 0.6));
}

// With the dry path off, the impulse at sample 0 can be heard only through the network. The
// shortest line is 720 samples, 15 ms at 48 kHz, and the first sound is expected one sample after
// that, at 721.
TEST(CSimpleFDNReverb, FirstOutputComesAfterTheShortestLine)
{
  R reverb(1);
  CEffectBench bench(reverb, 48000.0, 256);
  bench.SetParam(R::kDry, 0.0);
  const Signal output = bench.Run(MakeImpulse(1, 2000));
  for (int index = 0; index <= 720; ++index)
    ASSERT_EQ(output[0][index], 0.0f) << index;
  EXPECT_NE(output[0][721], 0.0f);
}

// The expected gains follow 0.25 x 10^(-3 x length / 48000), a loss of 60 dB per second: 720
// samples give 0.2254 and 4800 give 0.1253. The 0.25 is 1 / sqrt(16), the share of each of the 16
// lines.
TEST(CSimpleFDNReverb, LineLengthsGainsAndTaps)
{
  R reverb(2);
  CEffectBench bench(reverb, 48000.0, 256);
  bench.SetParam(R::kReflectivity, 100.0);
  const CFDNNetwork& network = reverb.GetNetwork();
  ASSERT_EQ(network.GetLineCount(), 16);
  EXPECT_NEAR(network.GetLineLength(0), 720.0, 1e-9);
  EXPECT_NEAR(network.GetLineLength(15), 4800.0, 1e-9);
  EXPECT_NEAR(network.GetLineGain(0), 0.2254, 1e-4);
  EXPECT_NEAR(network.GetLineGain(15), 0.1253, 1e-4);
  const double taps[4] = {0.1261, 0.0675, 0.2883, 0.3468};
  for (int tap = 0; tap < 4; ++tap)
    EXPECT_NEAR(network.GetEarlyTapGain(tap), taps[tap], 1e-4);
  EXPECT_EQ(reverb.GetTailSize(), 144000);
  EXPECT_FALSE(network.IsHiCutActive());
  EXPECT_FALSE(network.IsLoCutActive());
  // Past 60 the decay is endless: the tail size becomes -1 and the line gain keeps only its 0.25
  // share. The network reference taken above sees the change.
  bench.SetParam(R::kLength, 61.0);
  EXPECT_EQ(reverb.GetTailSize(), -1);
  EXPECT_NEAR(network.GetLineGain(3), 0.25, 1e-12) << "lossless at oo";
}

// The decay time measured as in rooms (T30 of the 500 Hz and 1 kHz octave
// bands by Schroeder backward integration, numpy and scipy) is the "Length"
// asked for, within 10 %.
TEST(CSimpleFDNReverb, MeasuredDecayTimeIsTheLength)
{
  Korva::Testing::CTestFolder folder;
  for (double length : {1.0, 2.5})
  {
    R reverb(1);
    CEffectBench bench(reverb, 48000.0, 1024);
    bench.SetParam(R::kDry, 0.0);
    bench.SetParam(R::kReflectivity, 100.0);
    bench.SetParam(R::kLength, length);
    // At 60 dB per "Length" the response falls 96 dB in 1.6 lengths, well past the -35 dB where a
    // T30 fit ends.
    const Signal response = bench.Run(MakeImpulse(1, static_cast<int>(48000 * length * 1.6)));
    const std::string path = folder.Join("response.f32");
    {
      // The inner scope closes the file, so it is complete when the script opens it.
      std::ofstream file(path, std::ios::binary);
      file.write(reinterpret_cast<const char*>(response[0].data()),
                 static_cast<std::streamsize>(response[0].size() * sizeof(float)));
    }
    const std::string command =
        "\"" KORVA_SYSTEM_PYTHON "\" \"" KORVA_TEST_SOURCE_DIR "/Common/Korva/Audio/DSP/Filters/rt60.py\" \"" + path + "\" 48000";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[64] = {};
    const bool read = std::fgets(text, sizeof(text), pipe) != nullptr;
    // The pipe is closed before the read is checked, so a script that prints nothing is still
    // waited for and its exit status comes first.
    ASSERT_EQ(pclose(pipe), 0) << text;
    ASSERT_TRUE(read);
    RecordProperty("rt60_" + std::to_string(length), text);
    EXPECT_NEAR(std::stod(text), length, 0.1 * length) << "Length " << length;
  }
}

// A hi-cut at or above Nyquist (22 kHz at 32 kHz) and one at a quarter of
// the sample rate stay stable: full-scale noise for 20 s leaves no Inf or
// NaN and no runaway level.
TEST(CSimpleFDNReverb, HiCutUpToNyquistStaysStable)
{
  struct Case
  {
    double sampleRate;
    double hiCut;
  };
  // Nyquist is 16000, 11025, 22050 and 22050 Hz in turn, so the first two cuts lie above it, the
  // third at half of it and the last just below.
  for (const Case& example : {Case{32000.0, 21000.0}, Case{22050.0, 21999.0}, Case{44100.0, 11025.0},
                              Case{44100.0, 21999.0}})
  {
    R reverb(2);
    CEffectBench bench(reverb, example.sampleRate, 1024);
    bench.SetParam(R::kHiCut, example.hiCut);
    bench.SetParam(R::kLoCut, 500.0);
    bench.SetParam(R::kLength, 20.0);
    // Without this the test could pass with the filter bypassed.
    ASSERT_TRUE(reverb.GetNetwork().IsHiCutActive());
    const Signal output = bench.Run(MakeNoise(2, static_cast<int>(example.sampleRate * 20), 1.0f));
    ASSERT_TRUE(AllFinite(output)) << example.sampleRate << " Hz, cut " << example.hiCut;
    EXPECT_LT(PeakOf(output[0]), 100.0f) << example.sampleRate << " Hz, cut " << example.hiCut;
  }
}

// Without an output channel the network has nothing to distribute over and
// the block is a no-op, not a division by zero.
TEST(CSimpleFDNReverb, NoOutputsIsHarmless)
{
  R reverb(2);
  CEffectBench bench(reverb, 48000.0, 256, 2, 0);
  ASSERT_EQ(bench.GetOutputs(), 0);
  bench.Run(MakeNoise(2, 1024, 1.0f));
  SUCCEED();
}

// The second run is fed silence with the dry path off, so any sound in it could come only from the
// earlier impulse. The exact zero asks for the lines to be emptied when their count changes, not
// faded.
TEST(CSimpleFDNReverb, DensityChangeSilencesTheTail)
{
  R reverb(1);
  CEffectBench bench(reverb, 48000.0, 256);
  bench.SetParam(R::kDry, 0.0);
  bench.Run(MakeImpulse(1, 4000));
  bench.SetParam(R::kDensity, 0.0);
  EXPECT_EQ(reverb.GetNetwork().GetLineCount(), 4);
  const Signal output = bench.Run(MakeConstant(1, 700, 0.0f));
  EXPECT_EQ(PeakOf(output[0]), 0.0f);
}

} // namespace
