// Stress tests of the capture-object proxies with real threads, for the
// orders of locks and marks that only show when a GUI thread, a model thread
// and a third thread (the host's or the audio thread) meet. Run them under
// ThreadSanitizer (the KORVA_TSAN build) too: it reports a lock-order
// inversion even on a run that happened not to deadlock.
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"

#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Korva::DataModel {
namespace {
using Testing::CLoopBlocker;
using Testing::CThreadCounter;
using Testing::CTwoLoops;
using Testing::Drain;
using Testing::RunOn;

// Runs body on a thread of its own and ends the test program when it has not
// finished after the time given: a deadlocked body cannot be stopped, and
// the test must fail rather than hang until CTest's time-out.
void RunOrDeclareDeadlock(const char* what, std::function<void()> body, std::chrono::seconds limit)
{
  std::packaged_task<void()> task(std::move(body));
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(limit) != std::future_status::ready)
  {
    std::fprintf(stderr, "FAILED: %s did not finish within %lld s: deadlock\n", what,
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  runner.join();
  done.get();
}

// A parameter guarded by its owner's lock (listeners run under it) and a
// proxy without a notify invoker, written by one thread while a third thread
// sets the parameter directly. The proxy's reader lock is held while the
// proxy writes the source; the source side, which notifies under the owner's
// lock, must never take it. Without a source invoker the write runs on the
// writing thread itself (one thread takes both locks, the order
// ThreadSanitizer checks); with a model loop the deadlock needs three
// threads and shows as a hang.
class ProxyWriteBesideAThirdThread : public ::testing::TestWithParam<bool>
{
};

TEST_P(ProxyWriteBesideAThirdThread, NeverDeadlocks)
{
  const bool withModelLoop = GetParam();
  RunOrDeclareDeadlock(
      "a proxy write beside a direct write",
      [withModelLoop] {
        System::CMessageLoopThread model;
        System::CCriticalSection ownerLock;
        Objects::CMTCaptureParam param(&ownerLock);
        param.GetWritableInfo().SetMax(1000);
        CCaptureParamMTProxy proxy(param, nullptr, withModelLoop ? &model : nullptr);
        CThreadCounter notified(proxy.GetValueChangedEvent());
        std::atomic<bool> stop{false};
        std::thread third([&] {
          for (int i = 0; !stop.load(); ++i)
            param.SetValue(i % 1000);
        });
        for (int i = 0; i < 2000; ++i)
          proxy.SetValue((i * 7) % 1000);
        stop.store(true);
        third.join();
        proxy.SetValue(3);
        EXPECT_EQ(proxy.GetValue(), 3.0);
        EXPECT_EQ(param.GetValue(), 3.0);
        EXPECT_GE(notified.Count(), 1);
      },
      std::chrono::seconds(60));
}

INSTANTIATE_TEST_SUITE_P(SourceInvoker, ProxyWriteBesideAThirdThread, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("ModelLoop") : std::string("None");
                         });

// Metadata offering "display_changed", relayed to the requester's thread.
class CDisplayMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  explicit CDisplayMetadata(System::IThreadInvoker& model) : m_model(model) {}
  void* CreateObject(const char* name, const char*, void* context) override
  {
    if (std::string(name) != "display_changed")
      return nullptr;
    return static_cast<Core::IEventProvider*>(
        new CEventProviderMTProxy(displayChanged, static_cast<System::IThreadInvoker*>(context), m_model));
  }
  bool ReleaseObject(void* object, const char*) override
  {
    delete static_cast<Core::IEventProvider*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CDisplayMetadata(m_model); }

  System::CMTEventProvider displayChanged;

private:
  System::IThreadInvoker& m_model;
};

// A proxy destroyed on a third thread while its "display_changed" relay
// delivers on the target thread: the destruction deletes the relay on the
// model thread, which waits for that delivery; the delivery must therefore
// never wait for the model thread. Here a value listener that reads the
// proxy (a fetch on the model thread) would run inside the delivery if the
// delivery brought the proxy up to date at once.
TEST(ProxyDisplayRelay, DestroyingOnAThirdThreadDuringADeliveryNeverDeadlocks)
{
  RunOrDeclareDeadlock(
      "destroying a proxy during a display delivery",
      [] {
        CTwoLoops loops;
        CDisplayMetadata metadata(loops.model);
        Objects::CCaptureParam param;
        param.GetWritableInfo().SetMax(10);
        param.GetWritableInfo().AttachMetadata(&metadata, /*owned=*/false);
        for (int round = 0; round < 10; ++round)
        {
          // A listener that reads the proxy; it outlives the proxy, whose
          // event lets go of it without deleting it.
          struct CReadingListener : public virtual Core::ICommand
          {
            CConstCaptureParamMTProxy* proxy = nullptr;
            std::atomic<bool> delivering{false};
            void Execute() override
            {
              delivering.store(true);
              std::this_thread::sleep_for(std::chrono::milliseconds(30));
              (void)proxy->GetValue();
            }
          } reader;
          std::unique_ptr<CConstCaptureParamMTProxy> proxy;
          RunOn(loops.listeners, [&] {
            proxy = std::make_unique<CConstCaptureParamMTProxy>(param, &loops.listeners, &loops.model);
            reader.proxy = proxy.get();
            proxy->GetValueChangedEvent().AddListener(reader);
          });
          // The value change and the display change wait behind the blocker,
          // the display delivery first.
          CLoopBlocker blocker(loops.listeners);
          blocker.WaitStarted();
          RunOn(loops.model, [&] {
            metadata.displayChanged.Notify();
            param.SetValue(round % 2 == 0 ? 2 : 3);
          });
          blocker.Release();
          // Destroy as soon as a delivery reads, or after a while when none does.
          for (int wait = 0; wait < 100 && !reader.delivering.load(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          proxy.reset();
          Drain(loops.listeners);
        }
      },
      std::chrono::seconds(60));
}

// Shared metadata hands out proxies over a mutex invoker: every thread counts
// as the source's, so a proxy's write runs on the writing thread while
// another thread sets the entry directly. The entry's own notification of
// that other write must keep marking the proxy's copy stale, whatever the
// proxy's own write does meanwhile: after both threads are done the proxy
// shows the entry's value.
TEST(SharedMetadataProxy, AWriteThroughTheProxyNeverLosesAnotherThreadsChange)
{
  Objects::CMTSharedMetadata metadata;
  Objects::CMTCaptureParam* entry = metadata.AddLockedParam(false);
  ASSERT_NE(entry, nullptr);
  ICaptureParam* proxy = GetLockedParam(&metadata);
  ASSERT_NE(proxy, nullptr);
  // What the proxy's listeners last read: without a notify invoker they run
  // on the writing threads, and every change must reach them.
  std::mutex seenMutex;
  double lastSeen = -1.0;
  struct CSeenListener : public virtual Core::ICommand
  {
    std::function<void()> body;
    void Execute() override { body(); }
  } seen;
  seen.body = [&] {
    const std::lock_guard<std::mutex> guard(seenMutex);
    lastSeen = proxy->GetValue();
  };
  proxy->GetValueChangedEvent().AddListener(seen);
  // The direct writer runs all along and pauses on request, so that the two
  // writers overlap from the first write of each round.
  std::atomic<bool> pauseWanted{true};
  std::atomic<bool> paused{false};
  std::atomic<bool> stop{false};
  std::thread direct([&] {
    for (int i = 0; !stop.load(); ++i)
    {
      if (pauseWanted.load())
      {
        paused.store(true);
        while (pauseWanted.load() && !stop.load())
          std::this_thread::yield();
        paused.store(false);
        continue;
      }
      entry->SetValue(i % 2);
    }
  });
  for (int round = 0; round < 2000; ++round)
  {
    pauseWanted.store(false);
    while (paused.load())
      std::this_thread::yield();
    for (int i = 0; i < 50; ++i)
      proxy->SetValue((round + i) % 2);
    pauseWanted.store(true);
    while (!paused.load())
      std::this_thread::yield();
    const double held = entry->GetValue();
    if (proxy->GetValue() != held || lastSeen != held)
    {
      ADD_FAILURE() << "the entry holds " << held << ", the proxy shows " << proxy->GetValue()
                    << ", its listeners last read " << lastSeen << " (round " << round << ")";
      break;
    }
  }
  stop.store(true);
  direct.join();
  proxy->GetValueChangedEvent().RemoveListener(&seen);
  ReleaseMetadataItem<ICaptureParam>(&metadata, proxy, Ids::kICaptureParam);
}

} // namespace
} // namespace Korva::DataModel
