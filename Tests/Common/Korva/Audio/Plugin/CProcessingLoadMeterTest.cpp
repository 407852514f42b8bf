#include "Korva/Audio/Plugin/CProcessingLoadMeter.h"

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
  const int blocks = static_cast<int>(seconds / kBlockSeconds);
  for (int i = 0; i < blocks; ++i)
    meter.AddBlock(load * kBlockSeconds * 1e9, kBlock, kRate);
}

TEST(CProcessingLoadMeter, AverageReachesAConstantLoadAndTheTenfoldStepTakesOneAndAHalfSeconds)
{
  CProcessingLoadMeter meter;
  RunLoad(meter, 0.2, 1.5);
  // 90 % of the way after 1.5 s (to within one block).
  EXPECT_NEAR(meter.GetLoad(), 0.18, 0.002);
  RunLoad(meter, 0.2, 10.0);
  EXPECT_NEAR(meter.GetLoad(), 0.2, 1e-6);
  EXPECT_NEAR(meter.GetMaxLoad(), 0.2, 1e-6);
  EXPECT_FALSE(meter.HasOverloaded());
}

TEST(CProcessingLoadMeter, PeakHoldsTwoSecondsThenFallsTenfoldOverSixSeconds)
{
  CProcessingLoadMeter meter;
  RunLoad(meter, 0.2, 0.5);
  meter.AddBlock(1.0 * kBlockSeconds * 1e9, kBlock, kRate);
  EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 1.0);

  RunLoad(meter, 0.2, 1.9);
  EXPECT_DOUBLE_EQ(meter.GetMaxLoad(), 1.0) << "held for two seconds";

  // Past the hold, the distance to the load shrinks tenfold in 6 s: at real
  // block sizes the peak must neither jump to the load nor stay put.
  RunLoad(meter, 0.2, 0.2);
  RunLoad(meter, 0.2, 3.0);
  const double half = meter.GetMaxLoad();
  EXPECT_NEAR(half, 0.2 + 0.8 * std::pow(10.0, -0.5), 0.02);
  RunLoad(meter, 0.2, 3.0);
  EXPECT_NEAR(meter.GetMaxLoad(), 0.2 + 0.8 * 0.1, 0.01);
}

TEST(CProcessingLoadMeter, OverloadLatchesAndEmptyBlocksMeasureNothing)
{
  CProcessingLoadMeter meter;
  meter.AddBlock(1e9, 0, kRate);
  meter.AddBlock(1e9, kBlock, 0.0);
  EXPECT_EQ(meter.GetLoad(), 0.0);
  EXPECT_EQ(meter.GetMaxLoad(), 0.0);

  meter.AddBlock(1.5 * kBlockSeconds * 1e9, kBlock, kRate);
  RunLoad(meter, 0.1, 1.0);
  EXPECT_TRUE(meter.HasOverloaded());
  meter.Reset();
  EXPECT_FALSE(meter.HasOverloaded());
  EXPECT_EQ(meter.GetMaxLoad(), 0.0);
}
} // namespace
} // namespace Korva::Audio::Plugin
