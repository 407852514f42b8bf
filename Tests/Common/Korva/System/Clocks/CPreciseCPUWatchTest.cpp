#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <gtest/gtest.h>

#include <limits>

#include <chrono>
#include <thread>

namespace {

using Korva::System::CPreciseCPUWatch;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
  return std::chrono::duration<double, std::milli>(duration).count();
}

TEST(CPreciseCPUWatchTest, ANewWatchReadsZeroUntilStarted)
{
  CPreciseCPUWatch watch;
  EXPECT_FALSE(watch.IsRunning());
  EXPECT_EQ(watch.GetElapsedTicks(), 0u);
  EXPECT_EQ(watch.GetElapsedMs(), 0.0);
}

// The watch agrees with the standard library's steady clock: what it measures
// lies between a span taken inside and one taken outside it.
TEST(CPreciseCPUWatchTest, MeasuresLikeTheSteadyClockAndFreezesWhenStopped)
{
  const auto outerStart = Clock::now();
  CPreciseCPUWatch watch;
  watch.Start();
  const auto innerStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(watch.IsRunning());
  const auto innerStop = Clock::now();
  watch.Stop();
  const auto outerStop = Clock::now();

  const double measured = watch.GetElapsedMs();
  EXPECT_GE(measured, Milliseconds(innerStop - innerStart));
  EXPECT_LE(measured, Milliseconds(outerStop - outerStart));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(watch.GetElapsedMs(), measured);
}

TEST(CPreciseCPUWatchTest, ConvertsBetweenTicksAndMilliseconds)
{
  CPreciseCPUWatch watch;
  EXPECT_EQ(watch.MsToTicks(2.5),
            static_cast<uint64_t>(2.5 * 1e6 * watch.GetTimebaseDenominator() / watch.GetTimebaseNumerator()));
  EXPECT_DOUBLE_EQ(watch.TicksToMs(watch.MsToTicks(40.0)), 40.0);
  EXPECT_EQ(watch.MsToTicks(-3.0), 0u);

  // Periods that cannot be counted stay long instead of wrapping to 0, and
  // stay below the point where adding a start time would overflow.
  const uint64_t longest = watch.MsToTicks(std::numeric_limits<double>::infinity());
  EXPECT_GE(longest, watch.MsToTicks(1e12)) << "more than thirty years";
  EXPECT_LE(longest, static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 2));
  for (const double period : {std::numeric_limits<double>::quiet_NaN(), 1e300, 1.8e19})
    EXPECT_EQ(watch.MsToTicks(period), longest) << period;

  watch.StartAt(1000);
  watch.StopAt(500);
  EXPECT_EQ(watch.GetElapsedTicks(), 0u);
}

} // namespace
