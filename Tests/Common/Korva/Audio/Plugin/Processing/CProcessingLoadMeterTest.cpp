/*
 * Feeds a load meter with processing times and checks its smoothed load, its held peak and its
 * overload flag. A load is the processing time divided by the duration of the block, so the tests
 * turn a load into nanoseconds by multiplying it by that duration and by 1e9. Time passes by the
 * blocks fed in, so no test has to wait.
 */
#include "Korva/Audio/Plugin/Processing/CProcessingLoadMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korva::Audio::Plugin {
namespace {
constexpr int kBlock = 512;
constexpr double kRate = 44100.0;
constexpr double kBlockSeconds = kBlock / kRate;

// Feeds blocks of the given load for the given number of seconds.
void RunLoad(CProcessingLoadMeter& meter, double load, double seconds)
{
  // The cast drops the partial block: 1.5 s at 44100 Hz is 129.2 blocks of 512, so 129 are fed.
  const int blocks = static_cast<int>(seconds / kBlockSeconds);
  for (int i = 0; i < blocks; ++i)
    meter.AddBlock(load * kBlockSeconds * 1e9, kBlock, kRate);
}

TEST(CProcessingLoadMeter, AverageReachesAConstantLoadAndTheTenfoldStepTakesOneAndAHalfSeconds)
{
  CProcessingLoadMeter meter;
  // From zero, 90 % of the way to 0.2 is 0.18.
  RunLoad(meter, 0.2, 1.5);
  // 90 % of the way after 1.5 s (to within one block).
  EXPECT_NEAR(meter.GetLoad(), 0.18, 0.002);
  RunLoad(meter, 0.2, 10.0);
  EXPECT_NEAR(meter.GetLoad(), 0.2, 1e-6);
  EXPECT_NEAR(meter.GetMaxLoad(), 0.2, 1e-6);
  EXPECT_FALSE(meter.HasOverloaded());
}

TEST(CProcessingLoadMeter, PeakHoldsTwoSecondsOfBlocksThenFollowsTheLoad)
{
  struct SCase
  {
    int block;
    double rate;
  };
  for (const SCase& test : {SCase{64, 48000.0}, SCase{512, 44100.0}, SCase{4096, 44100.0}})
  {
    SCOPED_TRACE(test.block);
    const double seconds = test.block / test.rate;
    const auto add = [&](CProcessingLoadMeter& meter, double load) {
      meter.AddBlock(load * seconds * 1e9, test.block, test.rate);
    };
    CProcessingLoadMeter meter;
    add(meter, 0.8);
    // For 4096 samples at 44100 Hz this is int(21.5) = 21 blocks at the lower load; the 22nd
    // replaces the peak.
    const int holdBlocks = static_cast<int>(2.0 / seconds);
    for (int i = 0; i < holdBlocks; ++i)
      add(meter, 0.2);
    EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 0.8) << "held for two seconds of blocks";
    add(meter, 0.2);
    EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 0.2) << "then it follows the load";
    add(meter, 0.1);
    EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 0.1);
    add(meter, 0.3);
    EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 0.3) << "a higher load is taken at once";
  }
}

TEST(CProcessingLoadMeter, BlocksLongerThanSixSecondsKeepTheirPeak)
{
  // N = int(6 / b) is 0 for such blocks, and the factor 10^-N is then 1.
  CProcessingLoadMeter meter;
  // Seven samples at 1 Hz last 7 s, so int(6 / 7) is 0.
  meter.AddBlock(0.8 * 7.0 * 1e9, 7, 1.0);
  meter.AddBlock(0.2 * 7.0 * 1e9, 7, 1.0);
  meter.AddBlock(0.2 * 7.0 * 1e9, 7, 1.0);
  EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 0.8);
}

TEST(CProcessingLoadMeter, OverloadLatchesAndEmptyBlocksMeasureNothing)
{
  CProcessingLoadMeter meter;
  // A block without samples or without a rate has no duration to divide by, so it must leave both
  // loads at zero.
  meter.AddBlock(1e9, 0, kRate);
  meter.AddBlock(1e9, kBlock, 0.0);
  EXPECT_EQ(meter.GetLoad(), 0.0);
  EXPECT_EQ(meter.GetMaxLoad(), 0.0);

  meter.AddBlock(1.5 * kBlockSeconds * 1e9, kBlock, kRate);
  // A second of low load follows the single block at 1.5; the flag has to outlast it until Reset.
  RunLoad(meter, 0.1, 1.0);
  EXPECT_TRUE(meter.HasOverloaded());
  meter.Reset();
  EXPECT_FALSE(meter.HasOverloaded());
  EXPECT_EQ(meter.GetMaxLoad(), 0.0);
}
} // namespace
} // namespace Korva::Audio::Plugin
