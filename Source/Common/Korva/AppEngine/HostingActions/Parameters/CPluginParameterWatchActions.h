#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/CDeferredRun.h"
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamActionBase.h"
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamWatch.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::DataModel::Objects {
class IConstAction;
} // namespace Korva::DataModel::Objects

namespace Korva::AppEngine::HostingActions {

// Writes the chosen hosted parameter's number of discrete positions to a
// skin parameter (the default count for a real-valued one, a missing plug-in
// or an index that names none); with auto_execute, again whenever the
// cell, the index or the hosted "positions_count" changes, the latter
// deferred to the model's thread.
class CPluginParameterGetPositionsCountAction : public CHostedParamActionBase
{
public:
  explicit CPluginParameterGetPositionsCountAction(const Containers::IConstNamedAttributes& attributes);
  ~CPluginParameterGetPositionsCountAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  void Reattach();
  // Any thread.
  void OnHostedChanged() { m_run.Notify(); }

  const std::string m_countId;
  const double m_defaultCount;
  const bool m_autoExecute;
  DataModel::ICaptureParam* m_count = nullptr;
  CHostedParamWatch m_watch;
  using Command = Core::TCommand<CPluginParameterGetPositionsCountAction>;
  Command m_onReattach{this, &CPluginParameterGetPositionsCountAction::Reattach};
  Command m_onHosted{this, &CPluginParameterGetPositionsCountAction::OnHostedChanged};
  Command m_execute{this, &CPluginParameterGetPositionsCountAction::Execute};
  CDeferredRun m_run{m_execute};
};

// Runs a skin action whenever the chosen hosted parameter's display changes
// (once per burst, on the model's thread), and at every change of the cell
// or the index.
class CPluginParameterDisplayChangedCallbackAction : public CHostedParamActionBase
{
public:
  explicit CPluginParameterDisplayChangedCallbackAction(const Containers::IConstNamedAttributes& attributes);
  ~CPluginParameterDisplayChangedCallbackAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  void Reattach();
  void OnHostedChanged() { m_run.Notify(); }

  const std::string m_targetId;
  DataModel::Objects::IConstAction* m_target = nullptr;
  CHostedParamWatch m_watch;
  using Command = Core::TCommand<CPluginParameterDisplayChangedCallbackAction>;
  Command m_onReattach{this, &CPluginParameterDisplayChangedCallbackAction::Reattach};
  Command m_onHosted{this, &CPluginParameterDisplayChangedCallbackAction::OnHostedChanged};
  Command m_execute{this, &CPluginParameterDisplayChangedCallbackAction::Execute};
  CDeferredRun m_run{m_execute};
};

// "PluginHost::GetPluginParameterPositionsCount".
class CPluginParameterGetPositionsCountActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPluginParameterGetPositionsCountActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPluginParameterGetPositionsCountAction(attributes);
  }
};

// "PluginHost::PluginParameterDisplayChangedCallback".
class CPluginParameterDisplayChangedCallbackActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPluginParameterDisplayChangedCallbackActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPluginParameterDisplayChangedCallbackAction(attributes);
  }
};

} // namespace Korva::AppEngine::HostingActions
