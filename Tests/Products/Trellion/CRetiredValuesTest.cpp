#include "Products/Trellion/CRetiredValues.h"

#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// A retired value that notes where and when its last reference went.
class CCountedItem : public CRetiredValues::Item
{
public:
  int32_t AddRef() override { return ++m_count; }
  int32_t Release() override
  {
    const int32_t count = --m_count;
    if (count == 0)
    {
      releasingThread = std::this_thread::get_id();
      released.store(true);
    }
    return count;
  }
  int32_t GetRefCount() const override { return m_count.load(); }
  Korva::DataModel::Objects::IDynamicPropertyValue* Get() const override { return nullptr; }
  const Korva::DataModel::Objects::IDynamicPropertyValue* operator->() const override { return nullptr; }
  Korva::DataModel::Objects::IDynamicPropertyValue* operator->() override { return nullptr; }

  std::atomic<bool> released{false};
  std::thread::id releasingThread;

private:
  std::atomic<int32_t> m_count{1};
};

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
  const auto end = Clock::now() + limit;
  while (!condition())
  {
    if (Clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The first retirement wakes the release task; it then stays, so the values
// retired by the grid changes that follow are released without a wake (the
// producer sees it watching), each within a few of its looks. Once the ring
// has stayed empty for a while the task leaves, and the next retirement
// wakes it again.
TEST(CRetiredValuesTest, TheReleaseTaskStaysForASeriesOfRetirementsAndComesBackAfterIt)
{
  CRetiredValues retired(8);
  CCountedItem first;
  ASSERT_TRUE(retired.Push(&first));
  retired.RequestRelease();
  ASSERT_TRUE(WaitFor([&] { return first.released.load(); }, std::chrono::seconds(5)));
  EXPECT_NE(first.releasingThread, std::this_thread::get_id());
  EXPECT_TRUE(retired.IsReleaseTaskWatching());

  for (int change = 0; change < 5; ++change)
  {
    SCOPED_TRACE(change);
    ASSERT_TRUE(retired.IsReleaseTaskWatching());
    CCountedItem next;
    ASSERT_TRUE(retired.Push(&next));
    retired.RequestRelease();
    EXPECT_TRUE(WaitFor([&] { return next.released.load(); }, std::chrono::milliseconds(500)));
  }
  EXPECT_EQ(retired.GetPendingCount(), 0);

  ASSERT_TRUE(WaitFor([&] { return !retired.IsReleaseTaskWatching(); }, std::chrono::seconds(10)));
  CCountedItem later;
  ASSERT_TRUE(retired.Push(&later));
  retired.RequestRelease();
  EXPECT_TRUE(WaitFor([&] { return later.released.load(); }, std::chrono::seconds(5)));
}

// Many grids retiring at once (a session loading) keep most of the shared
// background pool for its other tasks: a quarter of its threads at most
// watch, and the rings beyond them are served all the same.
TEST(CRetiredValuesTest, AQuarterOfThePoolAtMostWatchesAndEveryRingIsServed)
{
  const int threads = Korva::System::CWorkerThreadsPool::GetBackgroundPool().GetMaxThreadCount();
  const int watchers = std::max(1, threads / 4);
  constexpr int kRings = 24;
  std::vector<std::unique_ptr<CRetiredValues>> rings;
  std::vector<std::unique_ptr<CCountedItem>> items;
  for (int ring = 0; ring < kRings; ++ring)
  {
    rings.push_back(std::make_unique<CRetiredValues>(4));
    items.push_back(std::make_unique<CCountedItem>());
    ASSERT_TRUE(rings.back()->Push(items.back().get()));
    rings.back()->RequestRelease();
  }
  for (int ring = 0; ring < kRings; ++ring)
    EXPECT_TRUE(WaitFor([&] { return items[ring]->released.load(); }, std::chrono::seconds(5))) << ring;
  int watching = 0;
  for (const auto& ring : rings)
    watching += ring->IsReleaseTaskWatching() ? 1 : 0;
  EXPECT_LE(watching, watchers);
}

// The destructor does not wait for the task's watch to run out, and
// releases what the task had not come to yet.
TEST(CRetiredValuesTest, DestroyingTheRingEndsTheWatchAtOnceAndReleasesWhatIsLeft)
{
  CCountedItem woken;
  CCountedItem left;
  std::optional<CRetiredValues> retired(std::in_place, 8);
  ASSERT_TRUE(retired->Push(&woken));
  retired->RequestRelease();
  ASSERT_TRUE(WaitFor([&] { return woken.released.load(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(retired->IsReleaseTaskWatching());
  ASSERT_TRUE(retired->Push(&left));
  const auto start = Clock::now();
  retired.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(left.released.load());
}

} // namespace
} // namespace PluginsFilters::Testing
