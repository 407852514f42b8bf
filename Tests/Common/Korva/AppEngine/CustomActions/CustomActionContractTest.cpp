// The life of a custom action: made by its type from the ACTION attributes,
// published, connected once the model exists, run with its running count,
// disconnected and destroyed, against a fake of the skin model factory.

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/CustomActions/CCustomActionType.h"
#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/CustomActions/GetTypedObject.h"

#include "../AppEngineTestSupport.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Testing::CFakeActionHost;

// What one fake action went through.
struct SActionLog
{
  int executes = 0;
  int connects = 0;
  int disconnects = 0;
  bool destroyed = false;
  Core::IMessageLog* connectLog = nullptr;
  std::vector<DataModel::ICaptureParam*> resolved;
};

// Looks up the parameters its "targets" attribute names (';'-separated).
// Asynchronous when "async" is "true": a run then goes on until Finish,
// unless it finds nothing to do (no target resolved). A new run while one is
// in progress ends that one first, as a download that is restarted does.
class CFakeAction : public CBaseCustomAction
{
public:
  CFakeAction(std::vector<std::string> targets, bool async, SActionLog& log)
      : m_targets(std::move(targets)), m_async(async), m_log(log)
  {}
  ~CFakeAction() override { m_log.destroyed = true; }

  void Execute() override
  {
    ++m_log.executes;
    if (!m_async)
      return;
    if (m_inProgress > 0)
      Finish();
    if (!m_log.resolved.empty())
      ++m_inProgress;
  }
  bool Connect(IAppModelConnect& model) override
  {
    ++m_log.connects;
    m_log.connectLog = GetMessageLog();
    bool connected = true;
    for (const std::string& id : m_targets)
    {
      auto* param = GetTypedObject<DataModel::ICaptureParam>(model, id.c_str(), GetMessageLog(),
                                                             ObjectKinds::kWritableParameter);
      if (param != nullptr)
        m_log.resolved.push_back(param);
      connected = param != nullptr && connected;
    }
    return connected;
  }
  void Disconnect() override
  {
    ++m_log.disconnects;
    m_log.resolved.clear();
  }
  Core::IEventProvider* GetFinishedEvent() override { return m_async ? &m_finished : nullptr; }
  bool HasRunInProgress() const override { return m_inProgress > 0; }

  void Finish()
  {
    --m_inProgress;
    m_finished.Notify();
  }
  Core::IMessageLog* GetLog() const { return GetMessageLog(); }

private:
  std::vector<std::string> m_targets;
  bool m_async;
  SActionLog& m_log;
  int m_inProgress = 0;
  Core::CEventProvider m_finished;
};

class CFakeActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CFakeActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    if (attributes.GetValue("broken") != nullptr)
    {
      if (GetMessageLog() != nullptr)
        GetMessageLog()->AddMessage(Core::IMessageLog::kError, "cannot create action: broken attribute", 0);
      return nullptr;
    }
    std::vector<std::string> targets;
    const Core::CCharString source(attributes.GetValue("targets"));
    Core::CCharStringTokenizer fields(source, ';');
    for (fields.First(); !fields.IsDone(); fields.Next())
      targets.emplace_back(fields.GetCurrent().GetString());
    const char* async = attributes.GetValue("async");
    auto* action = new CFakeAction(targets, async != nullptr && std::string(async) == "true", logs.emplace_back());
    made.push_back(action);
    return action;
  }
  std::deque<SActionLog> logs; // stable addresses
  std::vector<CFakeAction*> made;
};

Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}

class CustomActionContract : public testing::Test
{
protected:
  explicit CustomActionContract(bool exposeEverything = true) : host(exposeEverything)
  {
    factory = new CFakeActionFactory();
    factory->SetMessageLog(&host.log);
    type = std::make_unique<CCustomActionType>("Fake", factory, /*owned=*/true, &host);
  }

  DataModel::Objects::CCaptureParam& AddParam(const char* id)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    EXPECT_TRUE(host.objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true));
    return *param;
  }

  CCustomActionWrapper& Wrapper(std::size_t index) { return *host.actions.at(index); }

  // The type, with the factory that keeps the actions' logs, goes after the
  // host, whose actions write to those logs while it disconnects them.
  std::unique_ptr<CCustomActionType> type;
  CFakeActionFactory* factory = nullptr;
  CFakeActionHost host;
};

TEST_F(CustomActionContract, AnActionIsConnectedOnceEveryObjectOfTheModelExists)
{
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "load"}, {"targets", "volume;pan"}})));
  // Declared after the action.
  AddParam("volume");
  AddParam("pan");
  ASSERT_EQ(host.connections.size(), 1u);
  EXPECT_EQ(factory->logs[0].connects, 0);
  EXPECT_TRUE(host.RunConnections());
  EXPECT_EQ(factory->logs[0].resolved.size(), 2u);
  // The build's log is lent for Connect only; the runs report to the
  // model's run log, which outlives the action.
  EXPECT_EQ(factory->logs[0].connectLog, &host.log);
  EXPECT_EQ(factory->made[0]->GetLog(), &host.runLog);
  // Published as a model action that runs the custom action.
  auto* action = static_cast<DataModel::Objects::IConstAction*>(
      host.objects.GetObject("load")->GetInterface(DataModel::Ids::kIConstAction));
  ASSERT_NE(action, nullptr);
  action->Execute();
  EXPECT_EQ(factory->logs[0].executes, 1);
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(CustomActionContract, AMissingObjectFailsTheLinkButTheActionStaysUsable)
{
  AddParam("volume");
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "load"}, {"targets", "volume;missing"}})));
  EXPECT_FALSE(host.RunConnections());
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"missing: Unknown identifier (object does not exist)."});
  EXPECT_EQ(factory->logs[0].resolved.size(), 1u);
  Wrapper(0).Execute();
  EXPECT_EQ(factory->logs[0].executes, 1);
}

TEST_F(CustomActionContract, CreationFailures)
{
  // No identifier: reported, nothing made.
  EXPECT_FALSE(type->CreateAction(Attributes({{"targets", "x"}})));
  EXPECT_FALSE(type->CreateAction(Attributes({{"id", ""}})));
  // A factory that cannot build reports for itself.
  EXPECT_FALSE(type->CreateAction(Attributes({{"id", "a"}, {"broken", "1"}})));
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Cannot create action of type Fake: id field is empty.",
                                                       "Cannot create action of type Fake: id field is empty.",
                                                       "cannot create action: broken attribute"}));
  EXPECT_TRUE(host.connections.empty());
  EXPECT_TRUE(factory->made.empty());
  // An entry without a model builder makes nothing.
  CCustomActionType kept("Fake", factory, /*owned=*/false, nullptr);
  EXPECT_FALSE(kept.CreateAction(Attributes({{"id", "a"}})));
  EXPECT_FALSE(kept.PreProcess(Attributes({{"id", "a"}})));
}

TEST_F(CustomActionContract, ADuplicateIdentifierIsRefusedButTheActionIsStillConnected)
{
  AddParam("volume");
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "load"}, {"targets", "volume"}})));
  EXPECT_FALSE(type->CreateAction(Attributes({{"id", "load"}, {"targets", "volume"}})));
  EXPECT_EQ(host.Messages(),
            std::vector<std::string>{"'load' : this object identifier already exists, use another identifier."});
  EXPECT_TRUE(host.RunConnections());
  EXPECT_EQ(factory->logs[1].connects, 1);
  EXPECT_EQ(host.actions.size(), 2u);
}

class CustomActionContractFiltered : public CustomActionContract
{
protected:
  CustomActionContractFiltered() : CustomActionContract(/*exposeEverything=*/false) {}
};

TEST_F(CustomActionContractFiltered, AnIdentifierTheExposureLeavesOutMakesNothingAndFailsNothing)
{
  EXPECT_TRUE(type->CreateAction(Attributes({{"id", "hidden"}, {"targets", "x"}})));
  EXPECT_TRUE(factory->made.empty());
  EXPECT_TRUE(host.connections.empty());
  EXPECT_TRUE(host.actions.empty());
}

// The pre-processing pass: whatever the action looks up joins the exposure
// set, existing or not, and nothing is reported.
TEST_F(CustomActionContractFiltered, PreProcessingExposesEveryIdentifierTheActionLooksUp)
{
  AddParam("volume");
  EXPECT_TRUE(type->PreProcess(Attributes({{"id", "load"}, {"targets", "volume;missing"}})));
  EXPECT_EQ(host.exposure.ids, (std::set<std::string>{"missing", "volume"}));
  EXPECT_TRUE(host.Messages().empty());
  ASSERT_EQ(factory->logs.size(), 1u);
  EXPECT_EQ(factory->logs[0].connects, 1);
  EXPECT_EQ(factory->logs[0].disconnects, 1);
  EXPECT_TRUE(factory->logs[0].resolved.empty());
  EXPECT_TRUE(factory->logs[0].destroyed);
}

// Counts the running event and records IsRunning at each notification.
class CRunningLog : public Core::ICommand
{
public:
  explicit CRunningLog(DataModel::Objects::CAction& action) : m_action(action)
  {
    m_action.GetRunningEvent().AddListener(*this);
  }
  ~CRunningLog() override { m_action.GetRunningEvent().RemoveListener(this); }
  void Execute() override { states.push_back(m_action.IsRunning()); }
  std::vector<bool> states;

private:
  DataModel::Objects::CAction& m_action;
};

TEST_F(CustomActionContract, ASynchronousActionRunsOnlyInsideExecute)
{
  AddParam("volume");
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "a"}, {"targets", "volume"}})));
  ASSERT_TRUE(host.RunConnections());
  CRunningLog running(Wrapper(0));
  Wrapper(0).Execute();
  EXPECT_EQ(running.states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Wrapper(0).IsRunning());
}

TEST_F(CustomActionContract, AnAsynchronousActionRunsUntilItsLastRunHasFinished)
{
  AddParam("volume");
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "a"}, {"targets", "volume"}, {"async", "true"}})));
  ASSERT_TRUE(host.RunConnections());
  CCustomActionWrapper& wrapper = Wrapper(0);
  CFakeAction& action = *factory->made[0];
  CRunningLog running(wrapper);
  wrapper.Execute();
  EXPECT_TRUE(wrapper.IsRunning());
  // A second run ends the first from inside Execute and goes on itself.
  wrapper.Execute();
  EXPECT_TRUE(wrapper.IsRunning());
  action.Finish();
  EXPECT_FALSE(wrapper.IsRunning());
  EXPECT_EQ(running.states, (std::vector<bool>{true, false}));
  // A finished event no run waits for changes nothing.
  action.Finish();
  EXPECT_FALSE(wrapper.IsRunning());
  EXPECT_EQ(running.states.size(), 2u);
}

TEST_F(CustomActionContract, ARunThatFindsNothingToDoDoesNotStayRunning)
{
  // Nothing resolved: the run stops at once, without a finished event.
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "a"}, {"targets", "missing"}, {"async", "true"}})));
  (void)host.RunConnections();
  CRunningLog running(Wrapper(0));
  Wrapper(0).Execute();
  EXPECT_FALSE(Wrapper(0).IsRunning());
  EXPECT_EQ(running.states, (std::vector<bool>{true, false}));
}

TEST_F(CustomActionContract, DisablingAndDisconnecting)
{
  AddParam("volume");
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "idle"}, {"targets", "volume"}, {"async", "true"}})));
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "off"}, {"targets", "volume"}, {"enabled", "false"}})));
  ASSERT_TRUE(type->CreateAction(Attributes({{"id", "busy"}, {"targets", "volume"}, {"async", "true"}})));
  ASSERT_TRUE(host.RunConnections());

  // A wrapper that never ran only asks for the event and disconnects the
  // action.
  Wrapper(0).Disconnect();
  EXPECT_EQ(factory->logs[0].disconnects, 1);

  Wrapper(1).Execute();
  EXPECT_EQ(factory->logs[1].executes, 0);

  // Disconnecting ends the runs still counted: no finished event reaches the
  // wrapper any more.
  CRunningLog running(Wrapper(2));
  Wrapper(2).Execute();
  EXPECT_TRUE(Wrapper(2).IsRunning());
  Wrapper(2).Disconnect();
  EXPECT_FALSE(Wrapper(2).IsRunning());
  EXPECT_EQ(running.states, (std::vector<bool>{true, false}));
  factory->made[2]->Finish();
  EXPECT_EQ(running.states.size(), 2u);

  // The wrapper deletes its action.
  host.actions.erase(host.actions.begin());
  EXPECT_TRUE(factory->logs[0].destroyed);
}
} // namespace
} // namespace Korva::AppEngine
