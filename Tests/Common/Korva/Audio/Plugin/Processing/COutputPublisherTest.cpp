#include "Common/Korva/Audio/Plugin/CPublishingCore.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"

#include "Korva/Audio/Plugin/Processing/COutputPublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Testing::CEventCounter;
using Testing::CPublishingCore;

struct OutputPublisherFixture : ::testing::Test
{
  std::unique_ptr<char[]> Status() { return std::unique_ptr<char[]>(publisher.GetStrings().GetItem(0).CreateValue()); }
  double Meter() const { return publisher.GetPrivateOutputParams()[0]->GetValue(); }

  CPublishingCore core;
  COutputPublisher publisher{core};
  CEventCounter statusChanged{publisher.GetStrings().GetItem(0).GetValueChangedEvent()};
  CEventCounter meterChanged{publisher.GetPrivateOutputParams()[0]->GetValueChangedEvent()};
};

TEST_F(OutputPublisherFixture, BuildsTheReadersObjectsFromTheCoresOutputs)
{
  ASSERT_EQ(publisher.GetPrivateOutputParams().size(), 1u);
  EXPECT_STREQ(publisher.GetPrivateOutputParams()[0]->GetInfo().GetName(), "Meter");
  EXPECT_EQ(publisher.GetStrings().GetCount(), 1);
  EXPECT_EQ(publisher.GetCurves().GetCount(), 0);
  EXPECT_TRUE(publisher.Publish(/*wait=*/false)) << "nothing noted: nothing to do";
  EXPECT_EQ(meterChanged.Count(), 0);
}

// An item reaches its factory when the core both reported new data at the
// update and marked the item; the private values travel at every update.
TEST_F(OutputPublisherFixture, PublishesTheItemsTheCoreMarkedWithNewData)
{
  struct SCase
  {
    bool newData;
    bool marked;
    bool published;
  };
  for (const SCase& c : {SCase{true, true, true}, SCase{false, true, false}, SCase{true, false, false}})
  {
    SCOPED_TRACE(testing::Message() << "new data " << c.newData << ", marked " << c.marked);
    COutputPublisher fresh(core);
    CEventCounter changed(fresh.GetStrings().GetItem(0).GetValueChangedEvent());
    // The first publish announces the initial values.
    core.newData = false;
    ASSERT_TRUE(fresh.Update(/*wait=*/false));
    ASSERT_TRUE(fresh.Publish(/*wait=*/true));
    changed.Reset();
    core.strings.SetValue(0, "Clip");
    core.privateValues.SetValue(0, 0.5);
    core.newData = c.newData;
    if (c.marked)
      core.flags.flag.SetDirty();
    else
      core.flags.flag.ClearDirty();
    ASSERT_TRUE(fresh.Update(/*wait=*/false));
    ASSERT_TRUE(fresh.Publish(/*wait=*/true));
    EXPECT_EQ(fresh.GetPrivateOutputParams()[0]->GetValue(), 0.5);
    const std::unique_ptr<char[]> text(fresh.GetStrings().GetItem(0).CreateValue());
    EXPECT_EQ(text != nullptr && std::string(text.get()) == "Clip", c.published);
    EXPECT_EQ(changed.Count(), c.published ? 1 : 0);
    EXPECT_EQ(core.flags.flag.IsDirty(), c.marked && !c.published) << "only a published item's mark is cleared";
  }
}

TEST_F(OutputPublisherFixture, ABusyLockFailsTheUpdateWithoutWaitAndKeepsTheLastNotedValues)
{
  core.privateValues.SetValue(0, 0.25);
  ASSERT_TRUE(publisher.Update(/*wait=*/false));
  core.privateValues.SetValue(0, 0.75);
  ASSERT_TRUE(publisher.Update(/*wait=*/false));

  std::atomic<int> phase{0};
  std::thread reader([&] {
    const Core::CScopedLock lock(publisher.GetLock());
    phase = 1;
    while (phase.load() != 2)
      std::this_thread::yield();
  });
  while (phase.load() != 1)
    std::this_thread::yield();
  core.privateValues.SetValue(0, 1.0);
  EXPECT_FALSE(publisher.Update(/*wait=*/false));
  EXPECT_FALSE(publisher.Publish(/*wait=*/false));
  phase = 2;
  reader.join();

  ASSERT_TRUE(publisher.Publish(/*wait=*/false));
  EXPECT_EQ(Meter(), 0.75) << "the refused update noted nothing";
  EXPECT_EQ(meterChanged.Count(), 1) << "two updates, one publish";
  EXPECT_EQ(statusChanged.Count(), 1) << "the initial value announced once";
  EXPECT_EQ(Status(), nullptr);
}

// The contract says no caller holds the output lock around an update; a
// caller the analysis cannot see still gets it, as the recursive lock gave
// it before, and the test breaks that contract on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif
// The output lock is recursive, as every reader takes it: a thread that
// holds it may still update without wait.
TEST_F(OutputPublisherFixture, TheLocksHolderUpdatesWithoutWait)
{
  core.privateValues.SetValue(0, 0.5);
  {
    const Core::CScopedLock lock(publisher.GetLock());
    EXPECT_TRUE(publisher.Update(/*wait=*/false));
  }
  ASSERT_TRUE(publisher.Publish(/*wait=*/false));
  EXPECT_EQ(Meter(), 0.5);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace
} // namespace Korva::Audio::Plugin
