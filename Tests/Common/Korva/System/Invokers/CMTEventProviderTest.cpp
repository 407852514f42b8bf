/*
 * Checks that listeners can be notified, added and removed from several threads at once. A
 * listener with an unguarded count shows whether notifications overlap, and its two flags show
 * whether one still reaches it once its removal has returned.
 */
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Korva::System::CMTEventProvider;

// Counts with a plain integer: only a provider that serialises its
// notifications keeps the count exact (and ThreadSanitizer quiet).
class CPlainCounter : public Korva::Core::ICommand
{
public:
  void Execute() override
  {
    ++Count;
    if (Removed.load())
      RanAfterRemoval = true;
  }

  long Count = 0;
  std::atomic<bool> Removed{false};
  std::atomic<bool> RanAfterRemoval{false};
};

TEST(CMTEventProviderTest, NotificationsFromSeveralThreadsAreSerialised)
{
  CMTEventProvider provider;
  CPlainCounter counter;
  provider.AddListener(counter);
  std::vector<std::thread> notifiers;
  for (int t = 0; t < 4; ++t)
    notifiers.emplace_back([&] {
      for (int i = 0; i < 5000; ++i)
        provider.Notify();
    });
  for (std::thread& notifier : notifiers)
    notifier.join();
  // Four threads with 5000 notifications each give 20000; overlapping increments could lose some
  // and leave the count short.
  EXPECT_EQ(counter.Count, 4 * 5000);
}

TEST(CMTEventProviderTest, ListenerRemovedOnAnotherThreadNeverRunsAfterwards)
{
  CMTEventProvider provider;
  constexpr int kListeners = 4;
  CPlainCounter counters[kListeners];
  std::atomic<bool> stop{false};
  std::thread notifier([&] {
    while (!stop.load())
      provider.Notify();
  });
  std::vector<std::thread> owners;
  for (CPlainCounter& counter : counters)
    owners.emplace_back([&] {
      for (int round = 0; round < 200; ++round)
      {
        // The flag is lowered before the listener joins and raised only after RemoveListener has
        // returned, so a run that sees it raised was still going after the removal.
        counter.Removed = false;
        provider.AddListener(&counter);
        std::this_thread::yield();
        provider.RemoveListener(&counter);
        counter.Removed = true;
      }
    });
  for (std::thread& owner : owners)
    owner.join();
  // The notifier is stopped only after the owners have finished, so it can still notify during
  // their last rounds.
  stop = true;
  notifier.join();
  for (CPlainCounter& counter : counters)
    EXPECT_FALSE(counter.RanAfterRemoval.load());
}

} // namespace
