#include "Korva/DataModel/Objects/Actions/CConstActionMTProxy.h"

#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Korva/System/Invokers/CMutexThreadInvoker.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;
using Testing::CThreadCounter;
using Testing::Drain;
using Testing::RunOn;

class CLambdaCommand : public virtual Core::ICommand
{
public:
  explicit CLambdaCommand(std::function<void()> body) : m_body(std::move(body)) {}
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
};

TEST(CConstActionMTProxy, CopiesFollowTheActionAtEachUpdate)
{
  System::CMutexThreadInvoker source;
  CAction action;
  action.GetWritableInfo().SetName("Load");
  action.SetEnabled(false);
  CConstActionMTProxy proxy(action, nullptr, source);
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Load");
  // A proxy of a disabled action says so from the start and runs nothing.
  EXPECT_FALSE(proxy.IsEnabled());
  CEventCounter running(proxy.GetRunningEvent());
  proxy.Execute();
  EXPECT_EQ(running.Count(), 0);

  CEventCounter enabled(proxy.GetEnabledChangedEvent());
  CEventCounter info(proxy.GetInfo().GetChangeEvent());
  action.SetEnabled(true);
  action.GetWritableInfo().SetName("Save");
  EXPECT_FALSE(proxy.IsEnabled()); // nothing follows before the update
  proxy.EnableValueUpdate(false);
  proxy.UpdateValue();
  EXPECT_FALSE(proxy.IsEnabled());
  proxy.EnableValueUpdate(true);
  proxy.UpdateValue();
  EXPECT_TRUE(proxy.IsEnabled());
  EXPECT_STREQ(proxy.GetInfo().GetName(), "Save");
  EXPECT_EQ(enabled.Take(), 1);
  EXPECT_EQ(info.Take(), 1);
  proxy.UpdateValue();
  EXPECT_EQ(enabled.Count() + info.Count(), 0);
}

TEST(CConstActionMTProxy, ProxyOfARunningActionStartsRunning)
{
  System::CMutexThreadInvoker source;
  std::unique_ptr<CConstActionMTProxy> proxy;
  CAction* self = nullptr;
  CLambdaCommand body([&] { proxy = std::make_unique<CConstActionMTProxy>(*self, nullptr, source); });
  CAction action(&body, false);
  self = &action;
  action.Execute();
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->IsRunning());
  proxy.reset(); // before the action
}

// The model's action lives on one loop thread, its proxy on another (the GUI).
class CActionAcrossThreads : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(model.Start(0.5f));
    ASSERT_TRUE(gui.Start(0.5f));
    command = std::make_unique<CLambdaCommand>([this] {
      runThread = std::this_thread::get_id();
      runs.fetch_add(1);
    });
    RunOn(model, [this] { action = std::make_unique<CAction>(command.get(), false); });
    RunOn(gui, [this] { proxy = std::make_unique<CConstActionMTProxy>(*action, &gui, model); });
  }
  void TearDown() override
  {
    RunOn(gui, [this] { proxy.reset(); });
    Drain(gui);
    RunOn(model, [this] { action.reset(); });
    gui.Stop();
    model.Stop();
  }
  void Settle()
  {
    Drain(model);
    Drain(gui);
  }

  System::CMessageLoopThread model;
  System::CMessageLoopThread gui;
  std::unique_ptr<CLambdaCommand> command;
  std::unique_ptr<CAction> action;
  std::unique_ptr<CConstActionMTProxy> proxy;
  std::atomic<int> runs{0};
  std::thread::id runThread;
};

TEST_F(CActionAcrossThreads, ExecuteRunsOnTheModelThreadAndStateFollowsOnTheGuiThread)
{
  std::thread::id guiThread;
  std::thread::id modelThread;
  RunOn(gui, [&] { guiThread = std::this_thread::get_id(); });
  RunOn(model, [&] { modelThread = std::this_thread::get_id(); });
  CThreadCounter running(proxy->GetRunningEvent());
  CThreadCounter enabled(proxy->GetEnabledChangedEvent());

  RunOn(gui, [&] { proxy->Execute(); });
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(runThread, modelThread);
  EXPECT_EQ(running.Take(), 2);
  EXPECT_EQ(running.Thread(), guiThread);

  // A run started on the model's side shows on the GUI's side too.
  RunOn(model, [&] { action->Execute(); });
  Settle();
  EXPECT_EQ(running.Take(), 2);
  EXPECT_FALSE(proxy->IsRunning());

  RunOn(model, [&] { action->SetEnabled(false); });
  Settle();
  EXPECT_EQ(enabled.Take(), 1);
  EXPECT_EQ(enabled.Thread(), guiThread);
  EXPECT_FALSE(proxy->IsEnabled());
  RunOn(gui, [&] { proxy->Execute(); });
  EXPECT_EQ(runs.load(), 2);
}

// A button on the GUI thread bound to the proxy: it follows the model's
// enabled state and name, and a click runs the action on the model's thread.
TEST_F(CActionAcrossThreads, ControlOnTheGuiThreadFollowsTheModelsAction)
{
  std::unique_ptr<Controls::CActionControl> button;
  RunOn(gui, [&] { button = std::make_unique<Controls::CActionControl>(proxy.get()); });
  {
    CThreadCounter enabled(button->GetEnabledChangedEvent());
    CThreadCounter renamed(button->GetActionChangedEvent());
    RunOn(model, [&] {
      action->SetEnabled(false);
      action->GetWritableInfo().SetName("Reload");
    });
    Settle();
    EXPECT_EQ(enabled.Take(), 1);
    EXPECT_GE(renamed.Take(), 1);
    RunOn(gui, [&] {
      EXPECT_FALSE(button->IsEnabled());
      EXPECT_STREQ(button->GetConnectedAction()->GetInfo().GetName(), "Reload");
    });
    RunOn(model, [&] { action->SetEnabled(true); });
    Settle();
    RunOn(gui, [&] {
      ASSERT_TRUE(button->IsEnabled());
      button->BeginCapture();
      button->GetConnectedAction()->Execute();
      button->EndCapture();
    });
  }
  RunOn(gui, [&] { button.reset(); });
  EXPECT_EQ(runs.load(), 1);
}

// The consumer waits for the model inside Execute and UpdateValue while the
// model keeps notifying: the listeners only post, so neither side can wait
// for the other, and the copy ends equal to the action.
TEST_F(CActionAcrossThreads, BusyBothSidesNeverWaitForEachOther)
{
  constexpr int kRounds = 300;
  std::atomic<bool> done{false};
  std::thread toggler([&] {
    for (int i = 0; i < kRounds; ++i)
      RunOn(model, [&, i] {
        action->SetEnabled(i % 2 == 0);
        action->GetWritableInfo().SetDescription(i % 2 == 0 ? "even" : "odd");
      });
    done.store(true);
  });
  while (!done.load())
    RunOn(gui, [&] {
      proxy->Execute();
      proxy->UpdateValue();
    });
  toggler.join();
  RunOn(model, [&] { action->SetEnabled(true); });
  Settle();
  RunOn(gui, [&] {
    EXPECT_TRUE(proxy->IsEnabled());
    EXPECT_FALSE(proxy->IsRunning());
    EXPECT_STREQ(proxy->GetInfo().GetDescription(), "odd");
  });
}

// Deleting the proxy while the model keeps posting updates to it: what
// arrives afterwards finds the gate shut.
TEST_F(CActionAcrossThreads, PostsQueuedForADeletedProxyDoNothing)
{
  std::atomic<bool> stop{false};
  std::thread toggler([&] {
    for (int i = 0; !stop.load(); ++i)
      RunOn(model, [&, i] {
        action->SetEnabled(i % 2 == 0);
        action->Execute();
      });
  });
  for (int i = 0; i < 50; ++i)
  {
    RunOn(gui, [&] { proxy.reset(); });
    RunOn(gui, [&] { proxy = std::make_unique<CConstActionMTProxy>(*action, &gui, model); });
  }
  stop.store(true);
  toggler.join();
  Settle();
}
} // namespace
} // namespace Korva::DataModel::Objects
