/*
 * Imports the exported objects of a model that runs on a worker thread into a model on a GUI
 * thread, and checks the proxies that stand for them there. The fixture builds and starts the
 * worker, and each test calls the import on the GUI thread. Values are then changed from either
 * side to see how they cross over. Proxies are used and cleared on the GUI thread, while the
 * source parameter is read and written on the worker's loop once that is running.
 */
#include "Korva/AppEngine/SkinModel/ModelImport.h"

#include "../AppEngineTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/SkinModel/CWorkerSkinModel.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {
using DataModel::Testing::CLoopBlocker;
using DataModel::Testing::CThreadCounter;
using DataModel::Testing::Drain;
using DataModel::Testing::RunOn;
using Testing::CFakeExposure;

// A worker model named "worker" that exports "gain" and "title" and keeps
// "hidden" to itself, and a GUI-thread model that imports it.
class ModelImport : public ::testing::Test
{
protected:
  // The worker's model is filled before its loop starts, so no other thread uses it meanwhile.
  ModelImport()
  {
    gain.GetWritableInfo().SetMax(100);
    CSkinModel& model = worker->GetModel();
    model.SetName("worker");
    EXPECT_TRUE(model.AddParam("gain", &gain, nullptr, 0));
    EXPECT_TRUE(model.AddString("title", &title, nullptr, 0));
    EXPECT_TRUE(model.AddParam("hidden", &hidden, nullptr, 0));
    // Being in the model is not enough to be imported: hidden is added above but not exported
    // here.
    for (const char* id : {"gain", "title"})
      EXPECT_TRUE(model.AddExportedObject(id, model.GetObjects().GetObject(id)));
    EXPECT_TRUE(worker->GetLoop().Start(0.5f));
    worker->Start();
  }
  ~ModelImport() override
  {
    // The proxies go first, on their own thread; then the worker.
    OnGUI([&] { target.Clear(); });
    worker->Disconnect();
    worker.reset();
  }
  // Tests read results straight after this call and capture locals by reference, so they rely on
  // the action having finished when it returns.
  void OnGUI(std::function<void()> action) { RunOn(gui, std::move(action)); }
  void OnWorker(std::function<void()> action) { RunOn(worker->GetLoop(), std::move(action)); }
  template <class I>
  I* Face(const char* id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = target.GetObjects().GetObject(id);
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }

  DataModel::Objects::CCaptureParam gain, hidden;
  DataModel::Objects::CCaptureString title;
  std::unique_ptr<CWorkerSkinModel> worker = std::make_unique<CWorkerSkinModel>();
  System::CMessageLoopThread gui;
  // Declared after gui, so it is destroyed before the thread that it was given.
  CSkinModel target{nullptr, &gui, nullptr, nullptr};
};

// An identifier is built from the model's name, a dot and the exported identifier, as in
// worker.gain. The plain name leads to the worker's model itself, not to a proxy of it.
TEST_F(ModelImport, ExportedObjectsBecomeProxiesUnderTheWorkersName)
{
  OnGUI([&] { EXPECT_TRUE(ImportThreadedModel(target, worker->GetModel(), nullptr)); });
  auto* gainProxy = Face<DataModel::ICaptureParam>("worker.gain", DataModel::Ids::kICaptureParam);
  ASSERT_NE(gainProxy, nullptr) << "a writable object gets a writable proxy";
  // Compared as plain addresses, to show that the entry is a separate object and not the worker's
  // own parameter.
  EXPECT_NE(static_cast<void*>(gainProxy), static_cast<void*>(&gain));
  EXPECT_NE(Face<DataModel::ICaptureString>("worker.title", DataModel::Ids::kICaptureString), nullptr);
  EXPECT_EQ(target.GetObjects().GetObject("worker.hidden"), nullptr);
  EXPECT_EQ(Face<ISkinModel>("worker", Ids::kISkinModel), static_cast<ISkinModel*>(&worker->GetModel()));
  EXPECT_NE(Face<Runtime::INamedObjectsFactory>("worker", Runtime::INamedObjectsFactory::GetInterfaceId()), nullptr);
}

// Ten changes before the GUI thread runs its queue are one notification
// there; a write through the proxy is done on the worker when it returns.
TEST_F(ModelImport, ChangesCoalesceOnTheGUIThreadAndWritesAreSynchronous)
{
  OnGUI([&] { ASSERT_TRUE(ImportThreadedModel(target, worker->GetModel(), nullptr)); });
  auto* proxy = Face<DataModel::ICaptureParam>("worker.gain", DataModel::Ids::kICaptureParam);
  ASSERT_NE(proxy, nullptr);
  std::unique_ptr<CThreadCounter> changed;
  // The counter is created on the GUI thread, where the proxy's event belongs, and is released
  // there at the end of the test, before the fixture clears the proxies.
  OnGUI([&] { changed = std::make_unique<CThreadCounter>(proxy->GetValueChangedEvent()); });
  CLoopBlocker blocker(gui);
  // The GUI thread must really be held before the first write. Otherwise it could deliver a
  // notification between two of the ten writes, and the count could exceed 1.
  blocker.WaitStarted();
  OnWorker([&] {
    for (int i = 1; i <= 10; ++i)
      gain.SetValue(i);
  });
  blocker.Release();
  // Lets the queued notification run before it is counted.
  Drain(gui);
  EXPECT_EQ(changed->Take(), 1);
  OnGUI([&] {
    // The single notification loses no data: the proxy shows the last of the ten values.
    EXPECT_EQ(proxy->GetValue(), 10.0);
    proxy->SetValue(42);
  });
  OnWorker([&] { EXPECT_EQ(gain.GetValue(), 42.0); });
  OnGUI([&] { changed.reset(); });
}

// A filter that hides the name keeps the model object out but imports what
// it passes; a taken name fails the result and still imports the objects.
TEST_F(ModelImport, TheModelObjectFollowsTheFilterAndATakenNameFailsOnlyItself)
{
  CFakeExposure filter;
  filter.Add("worker.gain");
  // Hiding the model's name does not count as a failure, so the result is still true. The filter
  // is asked with the full identifier, worker.gain.
  OnGUI([&] { EXPECT_TRUE(ImportThreadedModel(target, worker->GetModel(), &filter)); });
  EXPECT_EQ(target.GetObjects().GetObject("worker"), nullptr);
  EXPECT_NE(target.GetObjects().GetObject("worker.gain"), nullptr);
  EXPECT_EQ(target.GetObjects().GetObject("worker.title"), nullptr);

  CSkinModel second{nullptr, &gui, nullptr, nullptr};
  DataModel::Objects::CCaptureParam taken;
  OnGUI([&] {
    ASSERT_TRUE(second.AddParam("worker", &taken, nullptr, 0));
    // The name is held by a parameter, so the model object cannot be entered and the result is
    // false, yet worker.title is there afterwards.
    EXPECT_FALSE(ImportThreadedModel(second, worker->GetModel(), nullptr));
    EXPECT_NE(second.GetObjects().GetObject("worker.title"), nullptr);
    // The proxies have to go on the GUI thread, and the borrowed parameter is destroyed before
    // this model because it is declared after it.
    second.Clear();
  });
}

TEST_F(ModelImport, ASourceWithoutThreadIsNotImported)
{
  // The second argument is null where target has its GUI thread, so this model has no thread to
  // call into. The import then returns false and does not enter even the model's name.
  CSkinModel sameThread{nullptr, nullptr, nullptr, nullptr};
  sameThread.SetName("local");
  OnGUI([&] { EXPECT_FALSE(ImportThreadedModel(target, sameThread, nullptr)); });
  EXPECT_EQ(target.GetObjects().GetObject("local"), nullptr);
}
} // namespace
} // namespace Korva::AppEngine
