/*
 * Checks a serializer that serves many timers from a single registration with a timer provider.
 * Periods are rounded to multiples of 10 ms, the provider is asked for their greatest common
 * divisor, and each entry counts those ticks to find its own turn. Adding, removing, enabling or
 * changing the provider therefore alters the one registration. All but the last test tick by hand;
 * the last uses a loop's own serializer.
 */
#include "Korva/System/Invokers/CTimerSerializer.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Core::ICommand;
using Korva::Testing::CManualTimerProvider;
using Korva::Testing::CProbeCommand;
using Korva::Testing::WaitUntil;

TEST(CTimerSerializerTest, PeriodsAreRoundedUpToWholeTicksOfTenMilliseconds)
{
  struct Case
  {
    int requested;
    int base;
  };
  // Zero and negative periods become the smallest tick, 10. Rounding INT_MAX, 2147483647, up would
  // give 2147483650, which no int can hold, so it stops at 2147483640, the largest multiple of 10
  // that fits.
  const Case cases[] = {{1, 10},
                        {0, 10},
                        {-5, 10},
                        {10, 10},
                        {11, 20},
                        {15, 20},
                        {20, 20},
                        {95, 100},
                        {2147483631, 2147483640},
                        {2147483640, 2147483640},
                        {INT_MAX, 2147483640}};
  for (const Case& c : cases)
  {
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CProbeCommand command({});
    serializer.AddTimer(c.requested, &command);
    // With a single timer the common divisor is its own rounded period, so the base shows the
    // rounding directly.
    EXPECT_EQ(serializer.GetBasePeriod(), c.base) << c.requested;
    EXPECT_EQ(provider.PeriodOf(&serializer), c.base) << c.requested;
  }
}

TEST(CTimerSerializerTest, TheProviderTicksAtTheCommonDivisorOfAllPeriods)
{
  CManualTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  CProbeCommand twenty({});
  CProbeCommand thirty({});
  serializer.AddTimer(20, &twenty);
  serializer.AddTimer(30, &thirty);
  EXPECT_EQ(provider.PeriodOf(&serializer), 10);

  // With 30 gone, the divisor of what remains rises from 10 back to 20, so the provider is not
  // woken more often than needed.
  serializer.RemoveTimer(&thirty, false);
  EXPECT_EQ(serializer.GetBasePeriod(), 20);
  EXPECT_EQ(provider.PeriodOf(&serializer), 20);
  // The provider was asked for 20 for the first timer, 10 once 30 joined, and 20 again after it
  // left.
  EXPECT_EQ(provider.m_added, (std::vector<int>{20, 10, 20}));

  serializer.RemoveTimer(&twenty, false);
  EXPECT_EQ(serializer.GetBasePeriod(), -1);
  EXPECT_EQ(provider.PeriodOf(&serializer), -1);
  // Losing the last timer drops the registration but leaves the enabled state alone.
  EXPECT_TRUE(serializer.IsEnabled());
}

TEST(CTimerSerializerTest, EachEntryRunsEveryPeriodCountedInTicks)
{
  CManualTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  CProbeCommand thirty({});
  CProbeCommand fifty({});
  serializer.AddTimer(30, &thirty);
  serializer.AddTimer(50, &fifty);

  // The base is 10, so the entries are due every 3 and every 5 ticks: 29 ticks give 29 / 3 = 9 and
  // 29 / 5 = 5 runs.
  provider.Tick(29);
  EXPECT_EQ(thirty.GetRuns(), 9);
  EXPECT_EQ(fifty.GetRuns(), 5);

  // The 30 ms entry is 2 ticks past its ninth run and would be due on the next one; after the
  // reset it needs 3 full ticks again.
  serializer.ResetCounters();
  provider.Tick(2);
  EXPECT_EQ(thirty.GetRuns(), 9);
  provider.Tick(1);
  EXPECT_EQ(thirty.GetRuns(), 10);
}

TEST(CTimerSerializerTest, ACommandMayRemoveItselfAndTheNextEntryDuringATick)
{
  CManualTimerProvider provider;
  CTimerSerializer serializer(&provider, true);
  std::atomic<int> destroyed{0};
  auto* next = new CProbeCommand({}, &destroyed);
  CProbeCommand last({});
  // Takes out both the entry being run and the one due next, which is also deleted. The tick must
  // neither call the deleted command nor lose its place and skip last.
  CProbeCommand first([&] {
    serializer.RemoveTimer(&first, false);
    serializer.RemoveTimer(next, true);
  });
  serializer.AddTimer(10, &first);
  serializer.AddTimer(10, next);
  serializer.AddTimer(10, &last);

  provider.Tick();
  EXPECT_EQ(first.GetRuns(), 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(last.GetRuns(), 1);
  provider.Tick();
  EXPECT_EQ(first.GetRuns(), 1);
  EXPECT_EQ(last.GetRuns(), 2);
}

TEST(CTimerSerializerTest, DisablingLeavesTheProviderAndMovingKeepsTheState)
{
  CManualTimerProvider provider;
  CTimerSerializer serializer(&provider, false);
  int changes = 0;
  CProbeCommand listener([&] { ++changes; });
  serializer.GetEnabledChangedEvent().AddListener(&listener);
  CProbeCommand command({});
  serializer.AddTimer(40, &command);
  EXPECT_EQ(provider.PeriodOf(&serializer), -1);

  serializer.SetEnabled(true);
  EXPECT_EQ(provider.PeriodOf(&serializer), 40);
  // Enabling twice is no change, so the listener is not told a second time.
  serializer.SetEnabled(true);
  EXPECT_EQ(changes, 1);

  CManualTimerProvider other;
  // The registration moves with its 40 ms period: the old provider must let go of the serializer,
  // or both would tick it.
  serializer.SetTimerProvider(&other);
  EXPECT_EQ(provider.PeriodOf(&serializer), -1);
  EXPECT_EQ(other.PeriodOf(&serializer), 40);
  EXPECT_TRUE(serializer.IsEnabled());

  serializer.SetEnabled(false);
  EXPECT_EQ(other.PeriodOf(&serializer), -1);
  other.Tick(10);
  EXPECT_EQ(command.GetRuns(), 0);
  // The listener is destroyed before the serializer, being declared later, so it is taken off the
  // event while both still exist.
  serializer.GetEnabledChangedEvent().RemoveListener(&listener);
}

TEST(CTimerSerializerTest, TheLoopsOwnSerializerTicksOnTheLoopThread)
{
  CMessageLoopThread loop;
  std::atomic<int> offLoop{0};
  CProbeCommand twenty([&] {
    if (!loop.IsCurrentThread())
      ++offLoop;
  });
  CProbeCommand thirty({});
  // Both timers are added in one command on the loop thread, so no tick can fall between the two
  // and they start counting together.
  CProbeCommand add([&] {
    loop.GetTimerSerializer().AddTimer(20, &twenty);
    loop.GetTimerSerializer().AddTimer(30, &thirty);
  });
  loop.InvokeAndWait(add, false);
  ASSERT_TRUE(WaitUntil([&] { return thirty.GetRuns() >= 3; }));
  CProbeCommand remove([&] {
    loop.GetTimerSerializer().RemoveTimer(&twenty, false);
    loop.GetTimerSerializer().RemoveTimer(&thirty, false);
  });
  loop.InvokeAndWait(remove, false);
  // From a common start the 20 ms entry is due at 20, 40, 60 and 80 ms and the other at 30, 60 and
  // 90, so it is never behind.
  EXPECT_GE(twenty.GetRuns(), thirty.GetRuns());
  EXPECT_EQ(offLoop, 0);
}

} // namespace
