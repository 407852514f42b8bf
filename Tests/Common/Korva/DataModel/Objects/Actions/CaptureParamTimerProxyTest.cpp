/*
 * Drives a parameter proxy by a hand-operated timer, so the tests decide when a refresh happens. A
 * change to the source parameter waits until the next Tick, where the proxy takes over the current
 * value and raises its own event once, however many changes came before. A write through the proxy
 * goes the other way and notifies at once. The fixture's counter listens to the proxy, and Take is
 * followed by checks that expect a fresh count.
 */
#include "Korva/DataModel/Objects/Actions/CConstCaptureParamTimerProxy.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CManualTimers;
using Testing::CThreadCounter;
using Testing::RunOn;

class TimerProxy : public ::testing::Test
{
protected:
  // The maximum of 100 is what the write of 500 is clamped to further down.
  TimerProxy() { param.GetWritableInfo().SetMax(100); }
  CManualTimers timers;
  CCaptureParam param;
  CCaptureParamTimerProxy proxy{param, &timers};
  // Declared last, so it is destroyed before the proxy whose event it listens to, and the proxy
  // before the parameter and the timers.
  CThreadCounter changed{proxy.GetValueChangedEvent()};
};

TEST_F(TimerProxy, ChangesOnAnotherThreadArriveAsOneNotificationAtTheNextTick)
{
  System::CMessageLoopThread model;
  RunOn(model, [&] {
    for (int i = 1; i <= 10; ++i)
      param.SetValue(i);
  });
  EXPECT_EQ(changed.Count(), 0);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(proxy.GetValue(), 10.0);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
}

TEST_F(TimerProxy, PollingPicksUpASilentChangeAndOnlyRealDifferences)
{
  proxy.SetPolling(true);
  auto& event = dynamic_cast<Core::CEventProvider&>(param.GetValueChangedEvent());
  // With the parameter's event muted the proxy hears nothing of the 5, so only comparing values at
  // the tick can find it.
  event.EnableNotifications(false);
  param.SetValue(5);
  event.EnableNotifications(true);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(proxy.GetValue(), 5.0);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
}

TEST_F(TimerProxy, WritesNotifyAtOnceAndTheNextTickAddsNothing)
{
  proxy.SetValue(7);
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_EQ(param.GetValue(), 7.0);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
}

// The other thread's change that lands right after the skin's write (here
// from inside the write's own notification) must not be swallowed with the
// write's notification: the copy shows the source's value, and a source that
// clamps shows its clamped value.
TEST_F(TimerProxy, AWriteShowsWhatTheSourceHoldsAfterIt)
{
  bool meddle = true;
  CThreadCounter dsp(param.GetValueChangedEvent(), [&] {
    // Setting 9 raises the same event again from inside this listener; clearing the flag first
    // keeps the nested call from writing once more.
    if (std::exchange(meddle, false))
      param.SetValue(9);
  });
  proxy.SetValue(7);
  EXPECT_EQ(proxy.GetValue(), 9.0);
  EXPECT_EQ(changed.Take(), 1);
  proxy.SetValue(500);
  EXPECT_EQ(proxy.GetValue(), 100.0);
  EXPECT_EQ(changed.Take(), 1);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
}

TEST_F(TimerProxy, ATickFiresBeginThenValueThenEnd)
{
  std::vector<std::string> order;
  CThreadCounter begins(proxy.GetBeginCaptureEvent(), [&] { order.push_back("begin"); });
  CThreadCounter values(proxy.GetValueChangedEvent(), [&] { order.push_back("value"); });
  CThreadCounter ends(proxy.GetEndCaptureEvent(), [&] { order.push_back("end"); });
  param.BeginCapture();
  param.SetValue(3);
  timers.Tick();
  param.EndCapture();
  param.SetValue(4);
  timers.Tick();
  // The second tick delivers the value 4 before the end, although EndCapture was called before
  // SetValue(4).
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "value", "value", "end"}));
}

TEST_F(TimerProxy, PausedTimerAndDisabledUpdatesDeliverNothing)
{
  proxy.SetTimerPaused(true);
  param.SetValue(1);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
  proxy.SetTimerPaused(false);
  proxy.EnableValueUpdate(false);
  // This tick must not use up the pending change: the 1 written during the pause is still
  // delivered once updates are enabled again.
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
  proxy.EnableValueUpdate(true);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
}

TEST_F(TimerProxy, RefreshPeriodsReplaceTheTimerAndNeverZero)
{
  EXPECT_EQ(timers.OnlyPeriod(), 50);
  // Zero is raised to kMinRefreshMs instead of being handed to the timer provider.
  proxy.SetRefreshTime(0);
  EXPECT_EQ(timers.OnlyPeriod(), CConstCaptureParamTimerProxy::kMinRefreshMs);
  proxy.SetRefreshTime(120);
  EXPECT_EQ(timers.OnlyPeriod(), 120);
  EXPECT_EQ(proxy.GetRefreshTime(), 120);
}
} // namespace
} // namespace Korva::DataModel::Objects
