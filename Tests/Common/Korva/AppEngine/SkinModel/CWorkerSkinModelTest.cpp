#include "Korva/AppEngine/SkinModel/CWorkerSkinModel.h"

#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::AppEngine {
namespace {
// A pausable that records what happened to it and on which thread.
class CThreadJournal : public DataModel::IDisconnectAndPause
{
public:
  explicit CThreadJournal(System::IThreadInvoker& loop) : m_loop(loop) {}
  void Pause(bool pause) override { Record(pause ? "paused" : "resumed"); }
  void Disconnect() override { Record("disconnected"); }
  std::vector<std::string> Entries()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries;
  }

private:
  void Record(const std::string& what)
  {
    const bool onLoop = m_loop.IsCurrentThread();
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back(what + (onLoop ? " on loop" : " off loop"));
  }
  System::IThreadInvoker& m_loop;
  std::mutex m_lock;
  std::vector<std::string> m_entries; // guarded by m_lock
};

struct CActiveCount : Core::ICommand
{
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

// Waits until the loop has run everything queued before this call.
void Drain(System::CMessageLoop& loop)
{
  std::promise<void> done;
  struct CSignal : Core::ICommand
  {
    explicit CSignal(std::promise<void>& p) : promise(p) {}
    void Execute() override { promise.set_value(); }
    std::promise<void>& promise;
  };
  ASSERT_TRUE(loop.InvokeAsync(new CSignal(done), true));
  done.get_future().wait();
}

TEST(CWorkerSkinModelTest, StartsAsynchronouslyOnceAndPausesSynchronouslyOnItsThread)
{
  auto worker = std::make_unique<CWorkerSkinModel>();
  CThreadJournal journal(worker->GetLoop());
  CActiveCount activations;
  // Built on this thread while the loop waits idle.
  worker->GetModel().AddPausable(&journal, 0);
  worker->GetModel().GetEnabledChangedEvent().AddListener(activations);
  ASSERT_TRUE(worker->GetLoop().Start(0.5f));
  worker->Start();
  worker->Start();
  Drain(worker->GetLoop());
  EXPECT_EQ(activations.count.load(), 1);
  worker->Disconnect();
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"paused off loop", "resumed on loop", "paused on loop"}));
  EXPECT_EQ(activations.count.load(), 2);
  worker->Disconnect(); // already paused: nothing more
  EXPECT_EQ(activations.count.load(), 2);

  worker->GetModel().GetEnabledChangedEvent().RemoveListener(&activations);
  worker.reset();
  // The loop stopped first: the model disconnects its objects on this thread.
  EXPECT_EQ(journal.Entries().back(), "disconnected off loop");
}

// The importing side reads and writes the worker's parameter through a
// multi-thread proxy entered in its own model; the worker's thread changes
// it too. Under ThreadSanitizer nothing races.
TEST(CWorkerSkinModelTest, ItsObjectsAreReachedThroughMultiThreadProxies)
{
  DataModel::Objects::CCaptureParam gain;
  gain.GetWritableInfo().SetMax(10);
  auto worker = std::make_unique<CWorkerSkinModel>();
  ASSERT_TRUE(worker->GetModel().AddParam("gain", &gain, nullptr, 0));
  ASSERT_TRUE(worker->GetLoop().Start(0.5f));
  worker->Start();

  CSkinModel importing(nullptr, nullptr, nullptr, nullptr);
  auto* proxy = new DataModel::CCaptureParamMTProxy(gain, nullptr, &worker->GetLoop());
  ASSERT_TRUE(importing.AddParam("worker.gain", static_cast<ParamForms::Proxy*>(proxy), nullptr, 1));
  importing.SetEnabled(true);
  auto* seen = static_cast<DataModel::ICaptureParam*>(
      importing.GetObjects().GetObject("worker.gain")->GetInterface(DataModel::Ids::kICaptureParam));
  ASSERT_EQ(seen, static_cast<DataModel::ICaptureParam*>(proxy));

  seen->SetValue(4); // written on the worker's thread
  double onWorker = 0;
  struct CRead : Core::ICommand
  {
    CRead(DataModel::Objects::CCaptureParam& p, double& v) : param(p), value(v) {}
    void Execute() override { value = param.GetValue(); }
    DataModel::Objects::CCaptureParam& param;
    double& value;
  } read(gain, onWorker);
  ASSERT_TRUE(worker->GetLoop().InvokeAndWait(read, false));
  EXPECT_EQ(onWorker, 4);

  struct CWrite : Core::ICommand
  {
    explicit CWrite(DataModel::Objects::CCaptureParam& p) : param(p) {}
    void Execute() override { param.SetValue(6); }
    DataModel::Objects::CCaptureParam& param;
  } write(gain);
  ASSERT_TRUE(worker->GetLoop().InvokeAndWait(write, false));
  EXPECT_EQ(seen->GetValue(), 6);

  // The proxy goes before the worker, on this thread.
  importing.Clear();
  worker->Disconnect();
  worker.reset();
}

TEST(CWorkerSkinModelTest, AWorkerNeverStartedStaysPausedAndDisconnectReturns)
{
  CWorkerSkinModel worker;
  CThreadJournal journal(worker.GetLoop());
  worker.GetModel().AddPausable(&journal, 0);
  ASSERT_TRUE(worker.GetLoop().Start(0.5f));
  worker.Disconnect();
  EXPECT_FALSE(worker.GetModel().IsEnabled());
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"paused off loop"}));

  CWorkerSkinModel idle; // its loop's thread never runs
  idle.Disconnect();
  EXPECT_FALSE(idle.GetModel().IsEnabled());
  worker.GetModel().DisconnectAll();
}
} // namespace
} // namespace Korva::AppEngine
