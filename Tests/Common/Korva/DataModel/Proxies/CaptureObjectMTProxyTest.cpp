/*
 * Checks proxies that let one thread use a parameter, curve or string living on another. Most
 * tests use two message loops: the source is changed on the model loop, the proxy is used on the
 * listeners' loop, and counters on its events record how often and on which thread it notified. A
 * write through the proxy goes to the source and notifies at once, whereas a change of the source
 * is queued for the target loop, so the tests drain that loop before they count. Without a target
 * loop, notifications come from the source's thread and cached data is refreshed by the next read.
 * The lifetime tests destroy proxies while changes are queued or still arriving.
 */
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"

#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"

#include "Korva/DataModel/Objects/Curves/CCaptureCurve.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/System/Invokers/CMutexThreadInvoker.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace Korva::DataModel {
namespace {
using Testing::CLoopBlocker;
using Testing::CThreadCounter;
using Testing::CTwoLoops;
using Testing::Drain;
using Testing::RunOn;

// Takes over the array that GetValueAsText returns. The result string is built before the owner
// frees the array, so nothing refers to freed memory.
std::string Text(char* owned)
{
  const std::unique_ptr<char[]> owner(owned);
  return owned != nullptr ? owned : "<null>";
}

// A parameter of range [0, 1] living on the model loop, and a writable proxy
// of it made on (and used from) the listeners' loop.
class ParamMTProxy : public ::testing::Test
{
protected:
  // The parameter is set up directly on the test's thread, which is possible because no proxy
  // exists yet. From then on the tests touch it through the model loop and the proxy through the
  // listeners' loop.
  ParamMTProxy()
  {
    param.GetWritableInfo().SetMax(1);
    param.GetWritableInfo().SetName("gain");
    RunOn(loops.listeners, [&] {
      proxy = std::make_unique<CCaptureParamMTProxy>(param, &loops.listeners, &loops.model);
      changed = std::make_unique<CThreadCounter>(proxy->GetValueChangedEvent());
      begins = std::make_unique<CThreadCounter>(proxy->GetBeginCaptureEvent());
      ends = std::make_unique<CThreadCounter>(proxy->GetEndCaptureEvent());
    });
  }
  // The counters sit on the proxy's events and so must go before it, and all of them go on the
  // thread that uses the proxy.
  ~ParamMTProxy() override
  {
    RunOn(loops.listeners, [&] {
      changed.reset();
      begins.reset();
      ends.reset();
      proxy.reset();
    });
  }
  void OnModel(std::function<void()> action) { RunOn(loops.model, std::move(action)); }
  void OnListeners(std::function<void()> action) { RunOn(loops.listeners, std::move(action)); }

  // Declared first so that it is destroyed last: the proxy and the parameter may need the loops
  // until they are gone.
  CTwoLoops loops;
  Objects::CCaptureParam param;
  std::unique_ptr<CCaptureParamMTProxy> proxy;
  std::unique_ptr<CThreadCounter> changed;
  std::unique_ptr<CThreadCounter> begins;
  std::unique_ptr<CThreadCounter> ends;
};

TEST_F(ParamMTProxy, ManySourceChangesCoalesceIntoOneDeliveryOnTheTargetThread)
{
  // Keeps the listeners' loop busy until all 100 changes are made. Otherwise a delivery could run
  // between two of them and the count would depend on timing.
  CLoopBlocker blocker(loops.listeners);
  blocker.WaitStarted();
  OnModel([&] {
    for (int i = 1; i <= 100; ++i)
      param.SetValue(i / 100.0);
  });
  blocker.Release();
  Drain(loops.listeners);
  EXPECT_EQ(changed->Count(), 1);
  EXPECT_EQ(changed->Thread(), loops.ListenersThread());
  // The one delivery brings the newest value, 100 / 100, and not the one that first queued it.
  OnListeners([&] { EXPECT_DOUBLE_EQ(proxy->GetValue(), 1.0); });
}

TEST_F(ParamMTProxy, WritesRunOnTheSourceThreadAndNotifyOnceAtOnce)
{
  std::atomic<int> sets{0};
  // Counts on the source's set event, which also fires for an equal value, unlike the proxy's
  // change event.
  CThreadCounter sourceSet(param.GetValueSetEvent(), [&] { sets.fetch_add(1); });
  OnListeners([&] {
    proxy->SetValue(0.7);
    // Take returns the count and resets it, so each step sees only its own notifications. Being
    // counted here, before any drain, shows that the write notifies within the call.
    EXPECT_EQ(changed->Take(), 1);
    proxy->SetValue(0.7);
    EXPECT_EQ(changed->Take(), 0) << "the cached value is no change";
  });
  EXPECT_EQ(sets.load(), 2) << "the source is written also when nothing changed";
  std::thread::id modelThread;
  OnModel([&] { modelThread = std::this_thread::get_id(); });
  EXPECT_EQ(sourceSet.Thread(), modelThread);
}

// The proxy's own write notifies once; the source's notification of that
// write must not be delivered again by a later update.
TEST_F(ParamMTProxy, AnOwnWriteIsNotNotifiedAgainByALaterUpdate)
{
  OnListeners([&] {
    proxy->SetValue(0.7);
    EXPECT_EQ(changed->Take(), 1);
  });
  // Renaming causes another delivery without touching the value, so a notification counted from
  // here on could only be a leftover of the write above.
  OnModel([&] { param.GetWritableInfo().SetName("level"); });
  Drain(loops.listeners);
  OnListeners([&] { proxy->UpdateValue(); });
  EXPECT_EQ(changed->Count(), 0);
}

TEST(ParamMTProxyWithoutTarget, AnOwnWriteIsNotNotifiedAgainByTheNextRead)
{
  System::CMessageLoopThread model;
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1);
  CCaptureParamMTProxy proxy(param, nullptr, &model);
  CThreadCounter changed(proxy.GetValueChangedEvent());
  proxy.SetValue(0.7);
  EXPECT_EQ(changed.Take(), 1);
  // This read has to refresh the proxy from the source. It finds the value already announced and
  // must stay silent.
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.7);
  EXPECT_EQ(changed.Count(), 0);
}

TEST_F(ParamMTProxy, NaNAlwaysNotifies)
{
  // NaN is unequal even to itself, so a comparison with the cached value reports a change on both
  // writes.
  OnListeners([&] {
    proxy->SetValue(std::numeric_limits<double>::quiet_NaN());
    proxy->SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(changed->Take(), 2);
  });
}

// The skin must show what the source holds: a write past the range reads
// back as the clamped value, in number and text, and announces it once.
TEST_F(ParamMTProxy, AClampingSourceShowsItsOwnValueAndText)
{
  OnListeners([&] {
    // Beyond the maximum of 1, so the source holds 1.0. The proxy must take that value over
    // instead of caching the 5.0 it was given.
    proxy->SetValue(5.0);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 1.0);
    EXPECT_EQ(changed->Take(), 1);
    proxy->SetValue(7.0);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 1.0);
  });
  OnModel([&] { EXPECT_DOUBLE_EQ(param.GetValue(), 1.0); });
  // Each text is fetched on the thread its object belongs to, and the two are compared afterwards.
  std::string sourceText;
  OnModel([&] { sourceText = Text(param.GetValueAsText()); });
  OnListeners([&] { EXPECT_EQ(Text(proxy->GetValueAsText()), sourceText); });
}

TEST_F(ParamMTProxy, GesturesReachTheTargetThreadOnce)
{
  OnModel([&] { param.BeginCapture(); });
  Drain(loops.listeners);
  EXPECT_EQ(begins->Take(), 1);
  EXPECT_EQ(begins->Thread(), loops.ListenersThread());
  OnListeners([&] {
    EXPECT_TRUE(proxy->IsCapturing());
    // The gesture was begun at the source and is ended through the proxy: both ends share one
    // capture state, whichever side started it.
    proxy->EndCapture();
    EXPECT_EQ(ends->Take(), 1);
    proxy->BeginCapture();
    EXPECT_EQ(begins->Take(), 1);
  });
  // Gives the source's notifications of the proxy's own two calls time to arrive; they must not be
  // counted on top of the immediate ones.
  Drain(loops.listeners);
  OnModel([&] { EXPECT_TRUE(param.IsCapturing()); });
  EXPECT_EQ(begins->Count(), 0) << "the source's own notification adds nothing";
  EXPECT_EQ(ends->Count(), 0);
}

TEST_F(ParamMTProxy, WhileNotLiveNothingIsFetchedOrFiredUntilTheNextUpdate)
{
  // Switches the proxy to its cached state: the source's change below neither notifies nor shows
  // in a read.
  OnListeners([&] { proxy->EnableValueUpdate(false); });
  OnModel([&] { param.SetValue(0.4); });
  Drain(loops.listeners);
  OnListeners([&] {
    EXPECT_EQ(changed->Count(), 0);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.0) << "the cache as it is";
    proxy->EnableValueUpdate(true);
    // The change missed in the meantime is made up for here, with one notification for the move
    // from 0.0 to 0.4.
    proxy->UpdateValue();
    EXPECT_EQ(changed->Take(), 1);
    EXPECT_DOUBLE_EQ(proxy->GetValue(), 0.4);
  });
}

TEST_F(ParamMTProxy, InfoChangesReachTheInfoCacheOnTheTargetThread)
{
  std::unique_ptr<CThreadCounter> infoChanged;
  OnListeners([&] {
    EXPECT_STREQ(proxy->GetInfo().GetName(), "gain");
    // Attached to the proxy's own copy of the info, not to the parameter's. It is therefore used
    // and removed on the listeners' loop, while the proxy still exists.
    infoChanged = std::make_unique<CThreadCounter>(proxy->GetInfo().GetChangeEvent());
  });
  OnModel([&] { param.GetWritableInfo().SetName("level"); });
  Drain(loops.listeners);
  OnListeners([&] {
    EXPECT_EQ(infoChanged->Count(), 1);
    EXPECT_STREQ(proxy->GetInfo().GetName(), "level");
    infoChanged.reset();
  });
}

TEST(ParamMTProxyWithoutTarget, InfoChangesAreTakenUpByTheNextRead)
{
  System::CMessageLoopThread model;
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1);
  CConstCaptureParamMTProxy proxy(param, nullptr, &model);
  CThreadCounter infoChanged(proxy.GetInfo().GetChangeEvent());
  CThreadCounter changed(proxy.GetValueChangedEvent());
  std::thread::id modelThread;
  RunOn(model, [&] {
    modelThread = std::this_thread::get_id();
    param.GetWritableInfo().SetName("x");
    param.SetValue(0.5);
  });
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(changed.Thread(), modelThread) << "value notifications come from the source thread";
  // The info copy belongs to the reading side, so the model thread only notes that it is out of
  // date. The read below refreshes it and fires its event on the reading thread.
  EXPECT_EQ(infoChanged.Count(), 0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_EQ(infoChanged.Count(), 1);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "x");
}

// The reader holds the proxy's lock while it waits for the source thread; the
// source thread notifying the proxy's listeners must not wait for that lock.
TEST(ParamMTProxyWithoutTarget, SourceNotificationsDoNotDeadlockWithAFetchingReader)
{
  System::CMessageLoopThread model;
  Objects::CCaptureParam param;
  // Wide enough for the values up to 300, which would otherwise be clamped and spoil the final
  // comparison.
  param.GetWritableInfo().SetMax(1000);
  CConstCaptureParamMTProxy proxy(param, nullptr, &model);
  CThreadCounter notified(proxy.GetValueChangedEvent());
  std::atomic<bool> stop{false};
  // Reads without pause, so that the model thread's notifications often fall into a fetch that is
  // waiting for that same thread.
  std::thread fetcher([&] {
    while (!stop.load())
    {
      (void)proxy.GetValue();
      delete[] proxy.GetValueAsText();
    }
  });
  for (int i = 1; i <= 300; ++i)
    RunOn(model, [&] { param.SetValue(i); });
  stop.store(true);
  fetcher.join();
  // How many notifications arrive depends on how reads and writes interleave; only the last value
  // is certain.
  EXPECT_GE(notified.Count(), 1);
  EXPECT_EQ(proxy.GetValue(), 300.0);
}

// Through a mutex invoker (shared metadata) the reader fetches on its own
// thread while another thread writes the source: once the writer is done, the
// next read shows its last value, however the fetches and the writes
// interleaved. Many short rounds, so a change slipping between a fetch's read
// and its clearing of the stale mark shows up.
TEST(ParamMTProxyWithoutTarget, AReaderBesideAMutexInvokerMissesNoChangeFromAnotherThread)
{
  System::CMutexThreadInvoker invoker;
  // The parameter is guarded by the invoker's own mutex, so fetches made through the invoker and
  // direct writes exclude each other.
  Objects::CMTCaptureParam param(&invoker.GetLock());
  param.GetWritableInfo().SetMax(100000);
  CConstCaptureParamMTProxy proxy(param, nullptr, &invoker);
  int last = 0;
  for (int round = 0; round < 400; ++round)
  {
    // The values rise without repeating, 1 to 20 in the first round and 21 to 40 in the next, so a
    // missed last change cannot be hidden by an equal older value. After 400 rounds they reach
    // 8000, well within the range.
    const int first = last + 1;
    last += 20;
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int value = first; value <= last; ++value)
        param.SetValue(value);
      done.store(true);
    });
    while (!done.load())
    {
      (void)proxy.GetValue();
      delete[] proxy.GetValueAsText();
    }
    writer.join();
    // The writer has been joined, so no later change can repair a stale copy: this read must
    // notice by itself that it has to fetch.
    ASSERT_EQ(proxy.GetValue(), last) << "round " << round;
    ASSERT_EQ(Text(proxy.GetValueAsText()), Text(param.GetValueAsText())) << "round " << round;
  }
}

TEST(ParamMTProxyLifetime, DestroyingWithDeliveriesQueuedIsSafe)
{
  CTwoLoops loops;
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1);
  for (int round = 0; round < 20; ++round)
  {
    std::unique_ptr<CCaptureParamMTProxy> proxy;
    RunOn(loops.listeners, [&] { proxy = std::make_unique<CCaptureParamMTProxy>(param, &loops.listeners, &loops.model); });
    // Holds the listeners' loop, so that the deliveries caused below are still waiting when the
    // proxy is destroyed.
    CLoopBlocker blocker(loops.listeners);
    blocker.WaitStarted();
    RunOn(loops.model, [&] {
      // Alternating the value, and the name below, makes every round a real change; setting the
      // same one again might queue nothing.
      param.SetValue(round % 2 == 0 ? 0.25 : 0.75);
      param.BeginCapture();
      param.EndCapture();
      param.GetWritableInfo().SetName(round % 2 == 0 ? "a" : "b");
    });
    // Destroyed on a third thread while the deliveries sit in the queue.
    proxy.reset();
    // Only now can the queued deliveries run, when their proxy is already gone. Draining makes
    // that happen within the round.
    blocker.Release();
    Drain(loops.listeners);
  }
}

TEST(ParamMTProxyLifetime, DestroyingOnTheTargetWhileTheSourceKeepsChangingIsSafe)
{
  CTwoLoops loops;
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1000);
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (int i = 0; !stop.load(); ++i)
      RunOn(loops.model, [&] { param.SetValue(i % 1000); });
  });
  for (int round = 0; round < 50; ++round)
    RunOn(loops.listeners, [&] {
      // Created and destroyed on the target loop itself, so a delivery cannot run during its
      // lifetime, but the model thread may be notifying it at any moment of it.
      CCaptureParamMTProxy proxy(param, &loops.listeners, &loops.model);
      (void)proxy.GetValue();
    });
  stop.store(true);
  // The changer uses the loops and the parameter, so it has to end before they do, and before the
  // drain, which would otherwise race with new changes.
  changer.join();
  Drain(loops.listeners);
}

// Metadata offering "display_changed": each request gets its own relay of one
// event of the model, delivered on the requester's thread.
class CDisplayMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  explicit CDisplayMetadata(System::IThreadInvoker& model) : m_model(model) {}
  // The context is the requester's thread invoker passed as a plain pointer; the cast is valid
  // only if it was an IThreadInvoker pointer when it was passed.
  void* CreateObject(const char* name, const char*, void* context) override
  {
    if (std::string(name) != "display_changed")
      return nullptr;
    // Converted to the interface before it becomes a void pointer, because ReleaseObject casts
    // back to exactly that type. Another pointer type here could give a different address and a
    // bad delete.
    return static_cast<Core::IEventProvider*>(
        new CEventProviderMTProxy(displayChanged, static_cast<System::IThreadInvoker*>(context), m_model));
  }
  bool ReleaseObject(void* object, const char*) override
  {
    delete static_cast<Core::IEventProvider*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  // The clone has a display event of its own, so notifying the original does not reach relays made
  // by the clone.
  IClonableNamedObjectsFactory* Clone() const override { return new CDisplayMetadata(m_model); }

  System::CMTEventProvider displayChanged;

private:
  System::IThreadInvoker& m_model;
};

TEST(ParamMTProxyDisplay, ADisplayChangeMarksTheTextStaleWithoutAValueNotification)
{
  CTwoLoops loops;
  CDisplayMetadata metadata(loops.model);
  Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(10);
  // Not owned, since the metadata is a local object. It is declared before the parameter and so
  // outlives it.
  param.GetWritableInfo().AttachMetadata(&metadata, /*owned=*/false);
  param.SetValue(2);
  std::unique_ptr<CConstCaptureParamMTProxy> proxy;
  std::unique_ptr<CThreadCounter> changed;
  RunOn(loops.listeners, [&] {
    proxy = std::make_unique<CConstCaptureParamMTProxy>(param, &loops.listeners, &loops.model);
    changed = std::make_unique<CThreadCounter>(proxy->GetValueChangedEvent());
    EXPECT_EQ(Text(proxy->GetValueAsText()).substr(0, 1), "2");
  });
  // The unit changes the text but not the value; the model says so through
  // its display event.
  RunOn(loops.model, [&] {
    param.GetWritableInfo().SetUnit("dB");
    metadata.displayChanged.Notify();
  });
  // The second drain covers work that a delivery may itself put on the loop while the first one is
  // under way.
  Drain(loops.listeners);
  Drain(loops.listeners);
  RunOn(loops.listeners, [&] {
    // The value is still 2, so value listeners hear nothing, yet the next text read must fetch the
    // new unit.
    EXPECT_EQ(changed->Count(), 0);
    EXPECT_NE(Text(proxy->GetValueAsText()).find("dB"), std::string::npos);
    changed.reset();
    proxy.reset();
  });
}

TEST(CurveMTProxy, AnEqualButDifferentFunctionNotifiesAndIsCloned)
{
  CTwoLoops loops;
  Objects::CCaptureCurve curve;
  RunOn(loops.listeners, [&] {
    CCaptureCurveMTProxy proxy(curve, &loops.listeners, &loops.model);
    CThreadCounter changed(proxy.GetValueChangedEvent());
    const Math::CConstantFunction three(3.0);
    proxy.SetValue(three);
    EXPECT_EQ(changed.Take(), 1);
    // The proxy must not hand out the caller's object, whose lifetime it does not control.
    EXPECT_NE(&proxy.GetValue(), static_cast<const Math::IFunction*>(&three));
    // Same content at a different address: functions are compared by identity, so this counts as a
    // change and notifies.
    const Math::CConstantFunction sameContent(3.0);
    proxy.SetValue(sameContent);
    EXPECT_EQ(changed.Take(), 1) << "another object is a change";
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 3.0);
  });
  RunOn(loops.model, [&] { EXPECT_EQ(curve.GetValue().Evaluate(0.0), 3.0); });
}

TEST(StringMTProxy, ReadsAndWritesTheText)
{
  CTwoLoops loops;
  Objects::CCaptureString text("first");
  RunOn(loops.listeners, [&] {
    CCaptureStringMTProxy proxy(text, &loops.listeners, &loops.model);
    EXPECT_STREQ(proxy.GetValue(), "first");
    proxy.SetValue("second");
    EXPECT_STREQ(proxy.GetValue(), "second");
    // Nothing is read back through the proxy after this write; the check below looks at the source
    // itself.
    proxy.SetValueFromText("third");
  });
  RunOn(loops.model, [&] { EXPECT_STREQ(text.GetValue(), "third"); });
}
} // namespace
} // namespace Korva::DataModel
