/*
 * Checks that a timed link moves a destination parameter gradually to the source's value, and that
 * a gesture (a capture begun on the source) is closed on the destination when the glide finishes
 * or is cut short. The fixture owns both the clock and the timers, so time passes only through
 * TickAfter. Progress follows elapsed time, not the number of ticks; with the default duration,
 * which works out as 250 ms, 50 ms covers a fifth of the way. The last test builds its own link to
 * watch the timer registration over the link's lifetime.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamTimeLink.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CManualTimers;

constexpr uint64_t kMs = 1000000; // clock ticks are nanoseconds

// A time link between two parameters of range [0, 1], on hand-driven timers
// and a hand-driven clock.
class TimeLink : public ::testing::Test
{
protected:
  TimeLink()
  {
    source.GetWritableInfo().SetMax(1);
    destination.GetWritableInfo().SetMax(1);
    link.SetClock([this] { return now; });
    link.SetEnabled(true);
  }
  // Advances the clock and gives one tick.
  void TickAfter(uint64_t ms)
  {
    // The clock has to move before the tick, because the step works out the elapsed time while it
    // runs.
    now += ms * kMs;
    timers.Tick();
  }

  uint64_t now = 1000 * kMs;
  CManualTimers timers;
  CCaptureParam source;
  CCaptureParam destination;
  // Declared last, so it is destroyed before the timers and parameters it points to.
  CCaptureParamTimeLink link{&timers, &source, &destination};
};

TEST_F(TimeLink, GlidesThroughEvenlySpacedValuesToTheTarget)
{
  EXPECT_EQ(timers.OnlyPeriod(), 50);
  source.SetValue(1.0);
  EXPECT_EQ(destination.GetValue(), 0.0) << "nothing moves before the first tick";
  std::vector<double> seen;
  for (int i = 0; i < 6; ++i)
  {
    TickAfter(50);
    seen.push_back(destination.GetValue());
  }
  const std::vector<double> expected{0.2, 0.4, 0.6, 0.8, 1.0, 1.0};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(seen[i], expected[i], 1e-12) << "step " << i;
  EXPECT_FALSE(link.IsInTransition());
}

TEST_F(TimeLink, ZeroDurationCopiesAtOnceAndLoweringItJumpsToTheTarget)
{
  source.SetValue(0.5);
  TickAfter(50);
  // 50 of 250 ms is a fifth of the way to 0.5, hence 0.1.
  EXPECT_NEAR(destination.GetValue(), 0.1, 1e-12);
  link.SetDuration(0);
  EXPECT_EQ(destination.GetValue(), 0.5) << "a running glide jumps to its end";
  source.SetValue(0.9);
  EXPECT_EQ(destination.GetValue(), 0.9);
}

TEST_F(TimeLink, AGestureEndingDuringAGlideEndsWithTheGlide)
{
  source.BeginCapture();
  EXPECT_TRUE(destination.IsCapturing());
  source.SetValue(1.0);
  source.EndCapture();
  EXPECT_TRUE(destination.IsCapturing()) << "held open while the glide runs";
  TickAfter(100);
  EXPECT_TRUE(destination.IsCapturing());
  TickAfter(200);
  EXPECT_EQ(destination.GetValue(), 1.0);
  EXPECT_FALSE(destination.IsCapturing());
}

TEST_F(TimeLink, AClippingDestinationStillEndsThePendingGesture)
{
  destination.GetWritableInfo().SetMax(0.5);
  source.BeginCapture();
  source.SetValue(1.0);
  source.EndCapture();
  // 300 ms outlasts the glide, but the destination stops at 0.5 and never equals the target 1.0,
  // so the end of the glide must not depend on reaching the target.
  TickAfter(300);
  EXPECT_EQ(destination.GetValue(), 0.5);
  EXPECT_FALSE(link.IsInTransition());
  EXPECT_FALSE(destination.IsCapturing());
}

TEST_F(TimeLink, DisablingEndsAPendingGesture)
{
  source.BeginCapture();
  source.SetValue(1.0);
  source.EndCapture();
  link.SetEnabled(false);
  EXPECT_FALSE(destination.IsCapturing());
}

TEST_F(TimeLink, RefreshPeriodsAreReRegisteredAndNeverZero)
{
  link.SetRefreshTime(20);
  EXPECT_EQ(timers.OnlyPeriod(), 20);
  link.SetRefreshTime(0);
  EXPECT_EQ(timers.OnlyPeriod(), CCaptureParamTimeLink::kMinRefreshMs);
  EXPECT_EQ(link.GetRefreshTime(), CCaptureParamTimeLink::kMinRefreshMs);
}

TEST(TimeLinkLifetime, DestructionUnregistersTheStep)
{
  CManualTimers timers;
  {
    CCaptureParam source;
    CCaptureParam destination;
    CCaptureParamTimeLink link(&timers, &source, &destination);
    // Construction alone registers the step; this link is never enabled.
    EXPECT_EQ(timers.Count(), 1);
  }
  EXPECT_EQ(timers.Count(), 0);
}
} // namespace
} // namespace Korva::DataModel::Objects
