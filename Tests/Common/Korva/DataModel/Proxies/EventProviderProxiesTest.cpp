/*
 * Checks how two proxies pass a source's notifications on to listeners: one gathers them until a
 * timer tick, the other posts each one to a notify thread, or runs the listeners directly when it
 * has none. Loops and source are declared before the proxy, and a CThreadCounter after it, so
 * destruction runs backwards and the counter can still unregister from a living proxy. Where the
 * source fires on a loop thread, RunOn waits for it, so the notifications are over before the test
 * looks at a count. Posted deliveries need a Drain of the listeners' loop as well.
 */
#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"
#include "Korva/DataModel/Proxies/CEventProviderProxy.h"

#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Korva::DataModel {
namespace {
using Testing::CManualTimers;
using Testing::CThreadCounter;
using Testing::Drain;
using Testing::CLoopBlocker;
using Testing::CThisThreadInvoker;
using Testing::CTwoLoops;
using Testing::RunOn;

TEST(CEventProviderProxyTest, ManySourceNotificationsOnAnotherThreadGiveOneNotificationPerTick)
{
  System::CMessageLoopThread model;
  System::CMTEventProvider source;
  CManualTimers timers;
  CThisThreadInvoker ownThread;
  CEventProviderProxy proxy(source, &timers, &ownThread);
  CThreadCounter counter(proxy);

  RunOn(model, [&] {
    for (int i = 0; i < 100; ++i)
      source.Notify();
  });
  // Count leaves the number in place while Take resets it to zero, so each later Take sees only
  // what came since the last one: 100 notifications give 0 here, then 1 for the first tick and 0
  // for the next three.
  EXPECT_EQ(counter.Count(), 0) << "nothing runs on the model's thread";
  timers.Tick();
  EXPECT_EQ(counter.Take(), 1);
  timers.Tick(3);
  EXPECT_EQ(counter.Take(), 0) << "a tick without a source notification gives none";
}

TEST(CEventProviderProxyTest, SourceFiringOnTheListenersThreadNotifiesAtOnce)
{
  Core::CEventProvider source;
  CManualTimers timers;
  CThisThreadInvoker ownThread;
  CEventProviderProxy proxy(source, &timers, &ownThread);
  CThreadCounter counter(proxy);

  source.Notify();
  EXPECT_EQ(counter.Take(), 1);
  // The immediate delivery must leave nothing pending, or this tick would report the same
  // notification a second time.
  timers.Tick();
  EXPECT_EQ(counter.Take(), 0);

  CEventProviderProxy timerOnly(source, &timers, nullptr);
  CThreadCounter timerCounter(timerOnly);
  // The first proxy is still registered, so both hear this; the counts stay apart because each
  // counter listens to its own proxy.
  source.Notify();
  EXPECT_EQ(timerCounter.Count(), 0) << "without an invoker only the timer relays";
  timers.Tick();
  EXPECT_EQ(timerCounter.Count(), 1);
}

TEST(CEventProviderProxyTest, RefreshTimeReplacesTheTimerAndNeverRegistersZero)
{
  Core::CEventProvider source;
  CManualTimers timers;
  {
    CEventProviderProxy proxy(source, &timers, nullptr);
    EXPECT_EQ(timers.OnlyPeriod(), 50);
    proxy.SetRefreshTime(200);
    // OnlyPeriod gives -1 unless exactly one timer is registered, so this also proves that the 50
    // ms timer is gone.
    EXPECT_EQ(timers.OnlyPeriod(), 200);
    EXPECT_EQ(proxy.GetRefreshTime(), 200);
    proxy.SetRefreshTime(0);
    EXPECT_EQ(timers.OnlyPeriod(), CEventProviderProxy::kMinRefreshMs) << "a 0 ms timer would spin the loop";
  }
  EXPECT_EQ(timers.Count(), 0);
}

TEST(CEventProviderMTProxyTest, EachSourceNotificationRunsTheListenersOnceOnTheNotifyThread)
{
  CTwoLoops loops;
  System::CMTEventProvider source;
  CEventProviderMTProxy proxy(source, &loops.listeners, loops.model);
  CThreadCounter counter(proxy);

  RunOn(loops.model, [&] {
    for (int i = 0; i < 3; ++i)
      source.Notify();
  });
  // The signal that Drain posts queues behind the three deliveries, so they have run once it
  // returns.
  Drain(loops.listeners);
  EXPECT_EQ(counter.Count(), 3);
  EXPECT_EQ(counter.Thread(), loops.ListenersThread());
}

TEST(CEventProviderMTProxyTest, WithoutNotifyInvokerListenersRunOnTheSourceThread)
{
  System::CMessageLoopThread model;
  System::CMTEventProvider source;
  CEventProviderMTProxy proxy(source, nullptr, model);
  CThreadCounter counter(proxy);
  std::thread::id modelThread;
  RunOn(model, [&] {
    modelThread = std::this_thread::get_id();
    source.Notify();
    EXPECT_EQ(counter.Count(), 1) << "synchronous on the source's thread";
  });
  EXPECT_EQ(counter.Thread(), modelThread);
}

TEST(CEventProviderMTProxyTest, DeliveriesQueuedForADestroyedProxyDoNothing)
{
  CTwoLoops loops;
  System::CMTEventProvider source;
  auto proxy = std::make_unique<CEventProviderMTProxy>(source, &loops.listeners, loops.model);
  // CThreadCounter won't do here: its destructor unregisters from the proxy, which is destroyed
  // halfway through this test.
  struct CCount : public virtual Core::ICommand
  {
    std::atomic<int> runs{0};
    void Execute() override { runs.fetch_add(1); }
  } counter;
  std::atomic<int>& delivered = counter.runs;
  proxy->AddListener(counter);

  CLoopBlocker blocker(loops.listeners);
  // The blocker must be running, not just queued, so that the five deliveries pile up behind it.
  blocker.WaitStarted();
  RunOn(loops.model, [&] {
    for (int i = 0; i < 5; ++i)
      source.Notify();
  });
  // The listeners' loop is still blocked here, so the destructor must return without waiting for
  // it.
  proxy.reset();
  blocker.Release();
  Drain(loops.listeners);
  EXPECT_EQ(delivered.load(), 0);
  // Later source notifications reach nobody.
  RunOn(loops.model, [&] { source.Notify(); });
  Drain(loops.listeners);
  EXPECT_EQ(delivered.load(), 0);
}

// A listener of one proxy, running a delivery on the notify thread, builds
// and destroys another proxy of the same source (both wait for the source
// thread) while the source thread keeps notifying: nothing may wait in a
// circle.
TEST(CEventProviderMTProxyTest, ListenersMayRegisterNewProxiesWhileTheSourceKeepsFiring)
{
  CTwoLoops loops;
  System::CMTEventProvider source;
  CEventProviderMTProxy proxy(source, &loops.listeners, loops.model);
  std::atomic<int> built{0};
  CThreadCounter counter(proxy, [&] {
    CEventProviderMTProxy nested(source, &loops.listeners, loops.model);
    built.fetch_add(1);
  });
  std::atomic<bool> stop{false};
  std::thread firer([&] {
    for (int i = 0; i < 200; ++i)
      RunOn(loops.model, [&] { source.Notify(); });
    stop.store(true);
  });
  firer.join();
  // Joining proves only that the source fired 200 times; deliveries may still be queued. The
  // counter counts before it runs its action, so the two numbers agree only once the loop is
  // drained.
  Drain(loops.listeners);
  EXPECT_EQ(built.load(), counter.Count());
  EXPECT_GE(built.load(), 200);
}

// Without a notify invoker the source thread notifies under the proxy's lock
// while other threads build and destroy proxies of the same source.
TEST(CEventProviderMTProxyTest, SynchronousNotificationsAndConcurrentRegistrationsDoNotDeadlock)
{
  System::CMessageLoopThread model;
  System::CMTEventProvider source;
  CEventProviderMTProxy proxy(source, nullptr, model);
  std::atomic<int> seen{0};
  CThreadCounter counter(proxy, [&] { seen.fetch_add(1); });
  std::thread builder([&] {
    for (int i = 0; i < 100; ++i)
    {
      CEventProviderMTProxy other(source, nullptr, model);
      CThreadCounter otherCounter(other);
    }
  });
  for (int i = 0; i < 100; ++i)
    RunOn(model, [&] { source.Notify(); });
  builder.join();
  // Only the first proxy's counter raises seen, so the builder's proxies can't change the exact
  // 100. A deadlock would show as a hang in RunOn or join, not as a wrong number.
  EXPECT_EQ(seen.load(), 100);
}
} // namespace
} // namespace Korva::DataModel
