/*
 * Checks how values written by one thread reach listeners on another. The producer stores values
 * into slots and ends the block, which raises a generation number if something changed. Parameters
 * read their slots directly, and timer proxies pick changes up on a tick and fire their events.
 * The timers are ticked by hand, so a test decides when the reading side looks: store, end the
 * block, then tick. The stress test at the end runs both sides at the same time.
 */
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"

#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/DataModel/Objects/Actions/CConstCaptureParamTimerProxy.h"
#include "Korva/DataModel/Objects/Params/CPublishedParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CManualTimers;
using Testing::CThreadCounter;

// A NaN is unequal even to itself, so a stored one cannot be checked with a plain comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SStoreCase
{
  const char* name;
  double initial;
  // May lie outside the two slots; such a store is ignored and moves nothing.
  int index;
  double stored;
  // Whether the block with this store raises the generation from 0 to 1.
  bool moves;
};

// Readers wake only for blocks that changed something; NaN staying NaN is
// no change, a sign flip of zero is.
TEST(PublishedValues, TheGenerationMovesOnlyForBlocksThatChangeAValue)
{
  const SStoreCase cases[] = {
      {"same value", 1.0, 0, 1.0, false},      {"new value", 1.0, 0, 2.0, true},
      {"NaN stays NaN", kNaN, 1, kNaN, false}, {"+0 to -0", 0.0, 1, -0.0, true},
      {"index below", 1.0, -1, 5.0, false},    {"index past the end", 1.0, 2, 5.0, false},
  };
  for (const SStoreCase& c : cases)
  {
    CPublishedValues values(2, c.initial);
    values.Store(c.index, c.stored);
    values.EndBlock();
    EXPECT_EQ(values.GetGeneration() == 1, c.moves) << c.name;
    values.EndBlock();
    EXPECT_EQ(values.GetGeneration(), c.moves ? 1u : 0u) << c.name << ": an empty block moves nothing";
    if (c.moves)
    {
      // Compared by bits because == takes +0 and -0 for equal and would let a lost sign go unseen.
      EXPECT_TRUE(CPublishedValues::SameBits(values.Load(c.index), c.stored)) << c.name;
    }

    CPublishedValues written(2, c.initial);
    {
      // The writer ends the block in its destructor, hence the extra braces: the generation is
      // read once inside them and once after.
      CPublishedValues::CBlockWriter block(written);
      block.Store(c.index, c.stored);
      EXPECT_EQ(written.GetGeneration(), 0u) << c.name << ": nothing is published before the block's end";
    }
    EXPECT_EQ(written.GetGeneration() == 1, c.moves) << c.name << " through a writer";
  }
  // A negative count gives an empty set, and loading from it yields 0.
  const CPublishedValues none(-3);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.Load(0), 0.0);
}

TEST(PublishedValues, TheParamShowsItsSlotAndNotifiesRealChangesOnlyWhenAsked)
{
  CPublishedValues values(3, 0.5);
  CPublishedParam param(values, 2);
  param.GetWritableInfo().SetMax(10);
  CThreadCounter changed(param.GetValueChangedEvent());
  values.Store(2, 4.0);
  values.EndBlock();
  EXPECT_EQ(param.GetValue(), 4.0);
  EXPECT_EQ(changed.Count(), 0) << "the producer fires no event";
  // The reading side chooses when to look. The first call finds 4 where 0.5 was and fires; the
  // second finds nothing new.
  param.NotifyIfChanged();
  param.NotifyIfChanged();
  EXPECT_EQ(changed.Take(), 1);
  const std::unique_ptr<char[]> text(param.GetValueAsText());
  EXPECT_STREQ(text.get(), "4.00");
  EXPECT_FALSE(param.IsCapturing());
}

// Timer proxies over published values: the skin's side of the exchange.
class PublishedParamProxy : public ::testing::Test
{
protected:
  static constexpr int kCount = 4;
  // Builds a chain for each slot: a parameter on the slot, a proxy on the parameter and a counter
  // on the proxy's event. Index i therefore means the same value in all three vectors.
  PublishedParamProxy()
  {
    for (int i = 0; i < kCount; ++i)
    {
      params.push_back(std::make_unique<CPublishedParam>(values, i));
      params.back()->GetWritableInfo().SetMax(1e9);
      proxies.push_back(std::make_unique<CConstCaptureParamTimerProxy>(*params.back(), &timers));
      counters.push_back(std::make_unique<CThreadCounter>(proxies.back()->GetValueChangedEvent()));
    }
  }
  // Makes a whole block of a single value, so each call can raise the generation by itself.
  void Publish(int index, double value)
  {
    values.Store(index, value);
    values.EndBlock();
  }

  // The order of these members matters, since they are destroyed from the last to the first.
  // Counters leave the proxies' events, proxies leave the parameters and timers, and parameters
  // leave the slots while the things they refer to still exist.
  CManualTimers timers;
  CPublishedValues values{kCount};
  std::vector<std::unique_ptr<CPublishedParam>> params;
  std::vector<std::unique_ptr<CConstCaptureParamTimerProxy>> proxies;
  std::vector<std::unique_ptr<CThreadCounter>> counters;
};

TEST_F(PublishedParamProxy, BlocksOfAnotherThreadArriveAsOneNotificationWithTheLastValue)
{
  std::thread dsp([&] {
    for (int block = 1; block <= 1000; ++block)
      Publish(0, block);
  });
  // Joining before the tick makes sure that all 1000 blocks are complete, so the result does not
  // depend on timing.
  dsp.join();
  timers.Tick();
  EXPECT_EQ(counters[0]->Take(), 1);
  EXPECT_EQ(proxies[0]->GetValue(), 1000.0);
  timers.Tick();
  EXPECT_EQ(counters[0]->Count(), 0);
  Publish(0, 1000.0);
  timers.Tick();
  EXPECT_EQ(counters[0]->Count(), 0) << "the same value again is no news";
}

TEST_F(PublishedParamProxy, ABlockNotifiesOnlyTheValuesItChanged)
{
  values.Store(1, 7.0);
  values.Store(3, kNaN);
  values.EndBlock();
  timers.Tick();
  // Slots 1 and 3 changed in one block. Slots 0 and 2 share the generation that moved but kept
  // their values, so their proxies stay silent.
  const std::vector<int> expected = {0, 1, 0, 1};
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(counters[i]->Take(), expected[i]) << "value " << i;
  Publish(1, 8.0);
  timers.Tick();
  EXPECT_EQ(counters[3]->Count(), 0) << "a NaN that stays NaN is announced once";
  EXPECT_EQ(counters[1]->Take(), 1);
}

// The last value of a block published while nobody looked is shown when the
// proxy looks again: after the pause, after updates are enabled, or at once
// by UpdateValue (the skin model becoming active).
TEST_F(PublishedParamProxy, PausedOrDisabledProxiesShowTheLastValueWhenTheyResume)
{
  proxies[0]->SetTimerPaused(true);
  Publish(0, 1.0);
  Publish(0, 2.0);
  timers.Tick();
  EXPECT_EQ(counters[0]->Count(), 0);
  proxies[0]->SetTimerPaused(false);
  timers.Tick();
  EXPECT_EQ(counters[0]->Take(), 1);
  EXPECT_EQ(proxies[0]->GetValue(), 2.0);

  proxies[0]->EnableValueUpdate(false);
  Publish(0, 3.0);
  timers.Tick();
  EXPECT_EQ(counters[0]->Count(), 0);
  proxies[0]->EnableValueUpdate(true);
  proxies[0]->UpdateValue();
  EXPECT_EQ(counters[0]->Take(), 1);
  EXPECT_EQ(proxies[0]->GetValue(), 3.0);
}

TEST_F(PublishedParamProxy, PollingReadsEveryTickAndAnnouncesOnlyDifferences)
{
  proxies[2]->SetPolling(true);
  timers.Tick();
  EXPECT_EQ(counters[2]->Count(), 0);
  Publish(2, 5.0);
  // Both ticks read the slot, but only the first finds a difference from the value shown before.
  timers.Tick();
  timers.Tick();
  EXPECT_EQ(counters[2]->Take(), 1);
}

TEST_F(PublishedParamProxy, ARemovedProxyLeavesNoTimerAndTheParamStillNotifies)
{
  // The counters listen to the proxies' events, so they have to go first.
  counters.clear();
  proxies.clear();
  EXPECT_EQ(timers.Count(), 0);
  CThreadCounter direct(params[0]->GetValueChangedEvent());
  Publish(0, 9.0);
  params[0]->NotifyIfChanged();
  EXPECT_EQ(direct.Take(), 1);
}

// Many values moved by a DSP thread while the skin's thread ticks: the
// thread checker sees the whole exchange, and the last tick shows every
// value's last block.
TEST(PublishedValuesStress, TheSkinSeesEveryLastValueWhileTheDSPThreadPublishes)
{
  constexpr int kCount = 64;
  constexpr int kBlocks = 50000;
  CManualTimers timers;
  CPublishedValues values(kCount);
  std::vector<std::unique_ptr<CPublishedParam>> params;
  std::vector<std::unique_ptr<CConstCaptureParamTimerProxy>> proxies;
  for (int i = 0; i < kCount; ++i)
  {
    params.push_back(std::make_unique<CPublishedParam>(values, i));
    proxies.push_back(std::make_unique<CConstCaptureParamTimerProxy>(*params.back(), &timers));
  }
  std::atomic<bool> done{false};
  std::thread dsp([&] {
    for (int block = 1; block <= kBlocks; ++block)
    {
      CPublishedValues::CBlockWriter writer(values);
      // The remainder stays below kCount, so block b writes numbers from 64 * b to 64 * b + 63 and
      // each value grows with every block. A smaller number on the reading side can therefore only
      // come from an older block. For i = 1 and block 1 it is 64 + 7920 % 64 = 64 + 48 = 112.
      for (int i = 0; i < kCount; ++i)
        writer.Store(i, block * kCount + (i * 7919 + block) % kCount);
    }
    done.store(true);
  });
  std::vector<double> previous(kCount, 0.0);
  while (!done.load())
  {
    timers.Tick();
    for (int i = 0; i < kCount; ++i)
    {
      // Equal is allowed, because a tick may come before the next block is finished.
      EXPECT_GE(proxies[i]->GetValue(), previous[i]) << "value " << i << " went back";
      previous[i] = proxies[i]->GetValue();
    }
  }
  dsp.join();
  // The last block may have ended after the loop's last tick, so one more is needed once the
  // producer is done.
  timers.Tick();
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(proxies[i]->GetValue(), kBlocks * kCount + (i * 7919 + kBlocks) % kCount) << "value " << i;
}

} // namespace
} // namespace Korva::DataModel::Objects
