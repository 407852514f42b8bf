/*
 * Drives a parameter animation against a real parameter with a hand-moved clock, so that a glide
 * can be checked at exact moments. The fixture connects the two, and the tests write to either
 * side: a value written to the animation reaches the target over several ticks, while one written
 * to the target shows in the animation at once. Nothing moves between ticks.
 */
#include "Korva/DataModel/Objects/Params/CCaptureParamAnimation.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CManualTimers;

// Clock units in one millisecond, so the clock counts nanoseconds.
constexpr uint64_t kMs = 1000000;

class Animation : public ::testing::Test
{
protected:
  Animation()
  {
    target.GetWritableInfo().SetMax(1);
    target.GetWritableInfo().SetName("cutoff");
    animation.GetLink().SetClock([this] { return now; });
    animation.Connect(target);
  }
  // The clock moves before the timers fire, so a tick already sees the new time.
  void TickAfter(uint64_t ms)
  {
    now += ms * kMs;
    timers.Tick();
  }

  uint64_t now = 5000 * kMs;
  // Declared before the animation, as is the target, so both still exist when the animation is
  // destroyed.
  CManualTimers timers;
  CCaptureParam target;
  CCaptureParamAnimation animation{&timers};
};

TEST_F(Animation, AWrittenValueIsTheFrontValueAtOnceAndGlidesOntoTheTarget)
{
  animation.SetValue(1.0);
  EXPECT_EQ(animation.GetValue(), 1.0);
  EXPECT_EQ(target.GetValue(), 0.0);
  TickAfter(125);
  // Half way through the 250 ms glide from 0 to 1.
  EXPECT_NEAR(target.GetValue(), 0.5, 1e-12);
  EXPECT_EQ(animation.GetValue(), 1.0) << "the glide's own writes are not taken back";
  TickAfter(125);
  EXPECT_EQ(target.GetValue(), 1.0);
}

TEST_F(Animation, DisabledPassesValuesStraightThroughAndJumpsARunningGlide)
{
  animation.SetValue(1.0);
  TickAfter(50);
  animation.SetEnabled(false);
  EXPECT_EQ(target.GetValue(), 1.0);
  animation.SetValue(0.3);
  EXPECT_EQ(target.GetValue(), 0.3);
}

TEST_F(Animation, ATargetChangedBySomeoneElseIsTakenOverWithoutAGlide)
{
  target.SetValue(0.8);
  EXPECT_EQ(animation.GetValue(), 0.8);
  EXPECT_FALSE(animation.GetLink().IsInTransition());
}

TEST_F(Animation, DescribesItselfAsItsTargetWithAnOptionalType)
{
  EXPECT_STREQ(animation.GetInfo().GetName(), "cutoff");
  EXPECT_EQ(animation.GetInfo().GetMax(), 1.0);
  animation.SetTypeOverride(kInteger);
  EXPECT_EQ(animation.GetInfo().GetType(), kInteger);
  // The override replaces the type alone: a later change to the target's range still comes
  // through.
  target.GetWritableInfo().SetMax(2);
  EXPECT_EQ(animation.GetInfo().GetMax(), 2.0);
  EXPECT_EQ(animation.GetInfo().GetType(), kInteger);
}

TEST_F(Animation, AGestureOnTheTargetLastsUntilTheGlideEnds)
{
  animation.BeginCapture();
  EXPECT_TRUE(target.IsCapturing());
  animation.SetValue(1.0);
  animation.EndCapture();
  EXPECT_TRUE(target.IsCapturing());
  TickAfter(300);
  EXPECT_FALSE(target.IsCapturing());
}
} // namespace
} // namespace Korva::DataModel::Objects
