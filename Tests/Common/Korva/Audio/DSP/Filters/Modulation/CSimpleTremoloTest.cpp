/*
 * Feeds constant signals through a tremolo, so the output is the applied gain itself and its
 * extremes and their positions can be read directly. The parameterised cases check depth and
 * output gain, and another compares two channels at full spread. The synced case runs against a
 * scripted transport and compares the LFO phase with the song position. Where the LFO output is
 * read, UpdateOutputParams is called first to bring it up to date.
 */
#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CSimpleTremolo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using T = CSimpleTremolo;

// Depth is in percent; trough and crest are the expected linear output levels for an input of 1.0,
// with the gain in dB already included.
struct DepthCase
{
  double depth;
  double gaindB;
  float trough;
  float crest;
};

class TremoloDepth : public testing::TestWithParam<DepthCase>
{};

// The applied gain is g^2 with g from 1 - 2 Depth' up to 1.
TEST_P(TremoloDepth, GainSwingsBetweenTroughAndCrest)
{
  T tremolo(T::Config{1});
  CEffectBench bench(tremolo, 48000.0, 256);
  bench.SetParam(T::kDepth, GetParam().depth);
  bench.SetParam(T::kRate, 5.0);
  bench.SetParam(T::kGain, GetParam().gaindB);
  // 9600 samples are 0.2 s, one whole cycle at 5 Hz. At depth 50, g falls to 0.5 and the output to
  // 0.25; at depth 100 both reach 0.
  const Signal output = bench.Run(MakeConstant(1, 9600, 1.0f));
  // minmax_element gives the first of equal minima, so at depth 0, where the output is flat, the
  // trough is found at index 0. Otherwise it lies at 3/4 of 9600, which is 7200.
  const auto [low, high] = std::minmax_element(output[0].begin(), output[0].end());
  EXPECT_NEAR(*low, GetParam().trough, 1e-4);
  EXPECT_NEAR(*high, GetParam().crest, 1e-4);
  // Five cycles a second: the trough comes at three quarters of the cycle.
  EXPECT_NEAR(std::distance(output[0].begin(), low) % 9600, GetParam().depth > 0 ? 7200 : 0, 2);
}

// The last case adds 6 dB, a factor of 1.9952623, which scales trough and crest alike.
INSTANTIATE_TEST_SUITE_P(CSimpleTremolo, TremoloDepth,
                         testing::Values(DepthCase{0.0, 0.0, 1.0f, 1.0f}, DepthCase{50.0, 0.0, 0.25f, 1.0f},
                                         DepthCase{100.0, 0.0, 0.0f, 1.0f},
                                         DepthCase{50.0, 6.0, 0.25f * 1.9952623f, 1.9952623f}));

TEST(CSimpleTremolo, FullSpreadRunsTheChannelsInOppositePhase)
{
  T tremolo(T::Config{2});
  CEffectBench bench(tremolo, 48000.0, 256);
  bench.SetParam(T::kDepth, 100.0);
  bench.SetParam(T::kSpread, 100.0);
  const Signal output = bench.Run(MakeConstant(2, 9600, 1.0f));
  const auto low = std::min_element(output[0].begin(), output[0].end());
  const size_t index = static_cast<size_t>(std::distance(output[0].begin(), low));
  // Half a cycle apart, the second channel is at its crest exactly where the first is at its
  // trough. This needs a full trough within the 9600 samples at the default rate.
  EXPECT_NEAR(output[1][index], 1.0f, 1e-4);
}

// Locked to a scripted transport: "1/4" at 120 BPM is 2 Hz in 4/4 and in
// 6/8, and after starting off the beat the LFO's cycle meets the song
// position within 10 ms.
TEST(CSimpleTremolo, SyncLocksToTheSongPosition)
{
  for (int denominator : {4, 8})
  {
    T tremolo(T::Config{2});
    CEffectBench bench(tremolo, 48000.0, 256);
    bench.SetParam(T::kSync, 1.0);
    CScriptedTransport transport(48000.0, 120.0, denominator == 8 ? 6 : 4, denominator);
    transport.quarterNotes = 7.3;
    bench.SetTransport(&transport);
    // One block is enough to check the rate; the rest completes one second, two LFO cycles, in
    // which the phase has to lock.
    bench.Run(MakeConstant(2, 256, 1.0f));
    EXPECT_DOUBLE_EQ(tremolo.GetModulationRate(), 2.0) << "denominator " << denominator;
    bench.Run(MakeConstant(2, 48000 - 256, 1.0f));
    // One cycle per quarter note: the song's phase is the fraction of it.
    const double songPhase = transport.quarterNotes - std::floor(transport.quarterNotes);
    double error = std::fabs(tremolo.GetModulationPhase() - songPhase);
    // Phase wraps at 1, so the shorter way round counts: 0.98 against 0.02 differs by 0.96, which
    // becomes 0.04.
    error = std::min(error, 1.0 - error);
    // Dividing cycles by the 2 Hz rate gives seconds, so 10 ms allows 0.02 of a cycle. At the
    // sine's steepest point that moves the output by 50 * 2 pi * 0.02, about 6.3, hence the 6.5
    // tolerance below.
    EXPECT_LT(error / 2.0, 0.010) << "seconds off the song position, denominator " << denominator;
    tremolo.UpdateOutputParams();
    EXPECT_NEAR(tremolo.GetPrivateOutputParamsValues().GetValue(0),
                50.0 + 50.0 * std::sin(2.0 * std::numbers::pi * songPhase), 6.5);
  }
}

TEST(CSimpleTremolo, LFOOutputFollowsTheSine)
{
  T tremolo(T::Config{1});
  CEffectBench bench(tremolo, 48000.0, 100);
  bench.SetParam(T::kRate, 1.0);
  tremolo.Reset();
  tremolo.UpdateOutputParams();
  EXPECT_NEAR(tremolo.GetPrivateOutputParamsValues().GetValue(0), 50.0, 1e-3);
  // At 1 Hz, 12000 samples are a quarter of a cycle, taking the sine from 0 (output 50) to its
  // peak (output 100).
  bench.Run(MakeConstant(1, 12000, 1.0f));
  tremolo.UpdateOutputParams();
  EXPECT_NEAR(tremolo.GetPrivateOutputParamsValues().GetValue(0), 100.0, 1e-3) << "a quarter cycle on";
}

} // namespace
