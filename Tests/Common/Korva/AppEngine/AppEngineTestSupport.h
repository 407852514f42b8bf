#pragma once

#include "Korva/AppEngine/CustomActions/CCustomActionWrapper.h"
#include "Korva/AppEngine/CustomActions/ICustomActionHost.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Korva::AppEngine::Testing {
// An exposure set of exact identifiers, or one that exposes everything.
class CFakeExposure : public ISkinModelExposure
{
public:
  explicit CFakeExposure(bool everything = false) : m_everything(everything) {}
  void Add(const char* id) override { ids.insert(id); }
  bool IsExposed(const char* id) const override { return m_everything || ids.count(id) > 0; }
  void ForEach(Core::TIArgCommand<const char*>& callback, const char*, const char*) const override
  {
    for (const auto& id : ids)
      callback.Execute(id.c_str());
  }
  std::set<std::string> ids;

private:
  bool m_everything;
};

// What the skin model factory gives the action types while it builds a
// model: its log, the log of the actions' runs, the exposure set, the queue
// of deferred connections, the model's dictionary of all objects (which
// reports to the build's log) and the actions it owns.
class CFakeActionHost : public ICustomActionHost
{
public:
  explicit CFakeActionHost(bool exposeEverything = true) : exposure(exposeEverything), objects(&log) {}
  ~CFakeActionHost() override
  {
    for (auto& action : actions)
      action->Disconnect();
  }

  Core::IMessageLog* GetMessageLog() override { return &log; }
  Core::IMessageLog* GetRunLog() override { return &runLog; }
  ISkinModelExposure& GetExposure() override { return exposure; }
  void AddDeferredConnection(Core::TIReturnCommand<bool>* connection) override
  {
    connections.emplace_back(connection);
  }
  bool ReadActionAttributes(DataModel::Objects::CAction& action,
                            const Containers::IConstNamedAttributes& attributes) override
  {
    const char* enabled = attributes.GetValue("enabled");
    action.SetEnabled(enabled == nullptr || (std::string(enabled) != "false" && std::string(enabled) != "0"));
    if (const char* name = attributes.GetValue("name"))
      action.GetWritableInfo().SetName(name);
    return true;
  }
  bool AddAction(const char* id, CCustomActionWrapper* action) override
  {
    actions.emplace_back(action);
    if (!exposure.IsExposed(id))
      return true;
    return objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForAction(*action, false), true);
  }
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  // The linking step: every queued connection in order, the AND of their
  // results; the commands are deleted.
  bool RunConnections()
  {
    bool linked = true;
    for (auto& connection : connections)
      linked = connection->Execute() && linked;
    connections.clear();
    return linked;
  }

  std::vector<std::string> Messages() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetMessageCount(); ++i)
      texts.emplace_back(log.GetMessageText(i));
    return texts;
  }

  CoreUtilities::CMemMessageLog log;
  CoreUtilities::CMemMessageLog runLog;
  CFakeExposure exposure;
  CAppObjectsDictionary objects;
  std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> connections;
  std::vector<std::unique_ptr<CCustomActionWrapper>> actions;
};
} // namespace Korva::AppEngine::Testing
