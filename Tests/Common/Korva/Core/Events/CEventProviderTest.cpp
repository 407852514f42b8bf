#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/CEventProviderWrapper.h"
#include "Common/Korva/Core/LogListener.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace Korva::Core;
using Korva::Testing::CLogListener;

// Counts its own destruction.
class CDoomedListener : public ICommand
{
public:
  explicit CDoomedListener(int* destroyed) : m_destroyed(destroyed) {}
  ~CDoomedListener() override { ++*m_destroyed; }
  void Execute() override { ++runs; }
  int runs = 0;

private:
  int* m_destroyed;
};

class CEventProviderTest : public testing::Test
{
protected:
  CEventProvider provider;
  std::string log;
  CLogListener a{&log, 'A'};
  CLogListener b{&log, 'B'};
  CLogListener c{&log, 'C'};
};

TEST_F(CEventProviderTest, RunsListenersInInsertionOrderAndRepeatsDuplicates)
{
  provider.AddListener(a);
  provider.AddListener(&b);
  provider.AddListener(a);
  provider.AddListener(nullptr); // nothing to run
  provider.Notify();
  EXPECT_EQ(log, "ABA");

  provider.RemoveListener(&a); // the first entry only
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "BA");

  provider.RemoveListener(&c); // never added: nothing happens
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "BA");
}

TEST(CEventProviderRemovalTest, RemovalDuringNotificationStopsThatListener)
{
  struct Case
  {
    const char* what;
    char removedByA;
    const char* expected;
  };
  const Case cases[] = {
      {"removing the next listener", 'B', "AC"},
      {"removing itself", 'A', "ABC"},
      {"removing a later one", 'C', "AB"},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    CEventProvider provider;
    std::string log;
    CLogListener b(&log, 'B');
    CLogListener c(&log, 'C');
    CLogListener a(&log, 'A');
    ICommand* byName[] = {&a, &b, &c};
    a.SetAction([&] { provider.RemoveListener(byName[test.removedByA - 'A']); });
    provider.AddListener(a);
    provider.AddListener(b);
    provider.AddListener(c);
    provider.Notify();
    EXPECT_EQ(log, test.expected);
  }
}

TEST_F(CEventProviderTest, ListenerAddedDuringNotificationRunsUnlessAddedByTheLastEntry)
{
  a.SetAction([&] { provider.AddListener(c); });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.Notify();
  EXPECT_EQ(log, "ABC");

  provider.RemoveListener(&a);
  provider.RemoveListener(&c);
  bool addedByB = false;
  b.SetAction([&] {
    if (!addedByB)
      provider.AddListener(c);
    addedByB = true;
  });
  log.clear();
  provider.Notify(); // B is last while it adds C
  EXPECT_EQ(log, "B");
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "BC");
}

TEST_F(CEventProviderTest, NestedNotificationSkipsTheRunningListenerAndEndsTheOuterOne)
{
  int depth = 0;
  b.SetAction([&] {
    if (++depth < 3)
      provider.Notify();
  });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify();
  // Outer: A, B (inner: A again, B skipped, C), then the outer stops.
  EXPECT_EQ(log, "ABAC");
}

TEST_F(CEventProviderTest, RunningListenerMayBeRemovedFromANestedNotification)
{
  // B notifies again; the inner notification's C removes B, the entry that the
  // outer notification is still running.
  bool nested = false;
  b.SetAction([&] {
    if (!nested)
    {
      nested = true;
      provider.Notify();
    }
  });
  c.SetAction([&] { provider.RemoveListener(&b); });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify();
  EXPECT_EQ(log, "ABAC");
  log.clear();
  c.SetAction({});
  provider.Notify();
  EXPECT_EQ(log, "AC");
}

// The first listener is kept inside the provider; the entry it leaves is
// taken by the next addition, wherever the list then ends.
TEST_F(CEventProviderTest, EntryOfTheFirstListenerIsTakenAgainAfterTheOthers)
{
  // A, the first, removes itself and adds C: C comes after B, in this
  // notification too, and stays there.
  bool swapped = false;
  a.SetAction([&] {
    if (swapped)
      return;
    swapped = true;
    provider.RemoveListener(&a);
    provider.AddListener(c);
  });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.Notify();
  EXPECT_EQ(log, "ABC");
  log.clear();
  provider.AddListener(a);
  provider.Notify();
  EXPECT_EQ(log, "BCA");
}

TEST_F(CEventProviderTest, EntryOfTheFirstListenerRemovedFromANestedNotificationIsFreeAgain)
{
  // A runs in the outer notification; in the inner one B removes A and adds
  // C, which takes A's entry while the outer notification still runs A.
  bool nested = false;
  a.SetAction([&] {
    if (!nested)
    {
      nested = true;
      provider.Notify();
    }
  });
  b.SetAction([&] {
    provider.RemoveListener(&a);
    provider.AddListener(c);
    b.SetAction({});
  });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.Notify();
  EXPECT_EQ(log, "AB"); // C was added by the last entry
  log.clear();
  provider.Notify(); // C is not left marked as running
  EXPECT_EQ(log, "BC");
}

// A widget's face, a viewer's parameter: one listener each, connected and
// reconnected as skins load.
TEST_F(CEventProviderTest, OneListenerIsAddedWithoutAllocating)
{
  Korva::Testing::CAllocationCounter counter;
  provider.AddListener(a);
  provider.RemoveListener(&a);
  provider.AddListener(b);
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  provider.AddListener(c);
  log.reserve(16);
  provider.Notify();
  EXPECT_EQ(log, "BC");
}

TEST_F(CEventProviderTest, DeletingRemovalDeletesEvenUnregisteredListeners)
{
  int destroyed = 0;
  ICommand* stranger = new CDoomedListener(&destroyed);
  provider.RemoveListener(stranger, true);
  EXPECT_EQ(stranger, nullptr);
  EXPECT_EQ(destroyed, 1);

  ICommand* nothing = nullptr;
  provider.RemoveListener(nothing, true);

  // A listener added twice leaves no entry behind when it is deleted.
  ICommand* twice = new CDoomedListener(&destroyed);
  provider.AddListener(twice);
  provider.AddListener(a);
  provider.AddListener(twice);
  provider.RemoveListener(twice, true);
  EXPECT_EQ(destroyed, 2);
  provider.Notify();
  EXPECT_EQ(log, "A");
}

// Removes and deletes itself from the provider that runs it.
class CSelfDeletingListener : public ICommand
{
public:
  CSelfDeletingListener(IEventProvider* provider, ICommand** handle, int* runs)
      : m_provider(provider), m_handle(handle), m_runs(runs)
  {}
  void Execute() override
  {
    ++*m_runs;
    m_provider->RemoveListener(*m_handle, true);
  }

private:
  IEventProvider* m_provider;
  ICommand** m_handle;
  int* m_runs;
};

TEST_F(CEventProviderTest, ListenerMayDeleteItselfWhileRunning)
{
  int runs = 0;
  ICommand* self = nullptr;
  self = new CSelfDeletingListener(&provider, &self, &runs);
  provider.AddListener(self);
  provider.AddListener(a);
  provider.Notify();
  EXPECT_EQ(self, nullptr);
  provider.Notify();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log, "AA");
}

// Values observed by the audio thread notify from it.
TEST_F(CEventProviderTest, NotifyAllocatesNothing)
{
  provider.AddListener(a);
  provider.AddListener(b);
  log.reserve(16);
  Korva::Testing::CAllocationCounter counter;
  provider.Notify();
  provider.Notify();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  EXPECT_EQ(log, "ABAB");
}

TEST_F(CEventProviderTest, DisabledProviderRunsNothingAndQueuesNothing)
{
  provider.AddListener(a);
  provider.EnableNotifications(false);
  provider.Notify();
  EXPECT_EQ(log, "");
  provider.EnableNotifications(true);
  provider.Notify();
  EXPECT_EQ(log, "A");
}

TEST_F(CEventProviderTest, ThrowingListenerCanRunAgainLater)
{
  bool doThrow = true;
  a.SetAction([&] {
    if (doThrow)
      throw std::runtime_error("listener failed");
  });
  provider.AddListener(a);
  provider.AddListener(b);
  EXPECT_THROW(provider.Notify(), std::runtime_error);
  doThrow = false;
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "AB");
}

// A recursive lock as the system's critical section is, counting its use.
class CRecursiveTestLock : public ILock
{
public:
  void Lock() override
  {
    m_mutex.lock();
    ++depth;
  }
  void Unlock() override
  {
    --depth;
    m_mutex.unlock();
  }
  std::recursive_mutex m_mutex;
  int depth = 0;
};

TEST(CLockedEventProviderTest, ListenersMayChangeTheListWhileTheLockIsHeld)
{
  CRecursiveTestLock lock;
  CEventProvider provider(&lock);
  std::string log;
  CLogListener b(&log, 'B');
  CLogListener c(&log, 'C');
  CLogListener a(&log, 'A', [&] {
    EXPECT_EQ(lock.depth, 1); // the whole notification runs under the lock
    provider.AddListener(c);
    provider.RemoveListener(&b);
  });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.Notify();
  EXPECT_EQ(log, "AC");
  EXPECT_EQ(lock.depth, 0);

  // The lock is released also when a listener throws.
  a.SetAction([] { throw std::runtime_error("listener failed"); });
  EXPECT_THROW(provider.Notify(), std::runtime_error);
  EXPECT_EQ(lock.depth, 0);
}

TEST(CLockedEventProviderTest, OtherThreadsWaitForTheWholeNotification)
{
  CRecursiveTestLock lock;
  CEventProvider provider(&lock);
  std::atomic<bool> listenerRunning{false};
  std::atomic<bool> releaseListener{false};
  std::atomic<bool> added{false};
  std::string log;
  CLogListener late(&log, 'L');
  CLogListener slow(&log, 'S', [&] {
    listenerRunning = true;
    while (!releaseListener)
      std::this_thread::yield();
  });
  provider.AddListener(slow);

  std::thread notifier([&] { provider.Notify(); });
  while (!listenerRunning)
    std::this_thread::yield();
  std::thread adder([&] {
    provider.AddListener(late);
    added = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(added); // still waiting for the notification
  releaseListener = true;
  notifier.join();
  adder.join();
  EXPECT_TRUE(added);
  EXPECT_EQ(log, "S"); // the late listener did not join the running notification
  provider.Notify();
  EXPECT_EQ(log, "SSL");
}

TEST(CEventProviderWrapperTest, RebroadcastsTheCurrentSourceOnly)
{
  CEventProvider first;
  CEventProvider second;
  std::string log;
  CLogListener listener(&log, 'W');
  {
    CEventProviderWrapper wrapper;
    wrapper.AddListener(listener);
    wrapper.SetSource(&first);
    first.Notify();
    wrapper.Notify();
    EXPECT_EQ(log, "WW");

    wrapper.SetSource(&second);
    first.Notify();
    EXPECT_EQ(log, "WW");
    second.Notify();
    EXPECT_EQ(log, "WWW");
  }
  // The destroyed wrapper left the source.
  second.Notify();
  EXPECT_EQ(log, "WWW");
}

} // namespace
