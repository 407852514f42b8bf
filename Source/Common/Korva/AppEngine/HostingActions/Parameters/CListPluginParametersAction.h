#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/CDeferredRun.h"
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamWatch.h"
#include "Korva/Core/Events/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::HostingActions {

// Writes the display names of every parameter of a cell's hosted plug-in
// into a skin string, separated by ";" (a ";" inside a name becomes a
// space). With sync, again at every change of the cell and, once per burst
// on the model's thread, whenever a display name changes.
class CListPluginParametersAction : public CBaseCustomAction
{
public:
  CListPluginParametersAction(std::string propertyId, std::string listId, bool sync);
  CListPluginParametersAction(const CListPluginParametersAction&) = delete;
  CListPluginParametersAction& operator=(const CListPluginParametersAction&) = delete;
  ~CListPluginParametersAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

  int GetWatchedCount() const { return static_cast<int>(m_watches.size()); }

private:
  void Reattach();
  void OnNameChanged() { m_run.Notify(); }

  const std::string m_propertyId;
  const std::string m_listId;
  const bool m_sync;
  DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_list = nullptr;
  std::vector<std::unique_ptr<CHostedParamWatch>> m_watches;
  using Command = Core::TCommand<CListPluginParametersAction>;
  Command m_onReattach{this, &CListPluginParametersAction::Reattach};
  Command m_onNameChanged{this, &CListPluginParametersAction::OnNameChanged};
  Command m_execute{this, &CListPluginParametersAction::Execute};
  CDeferredRun m_run{m_execute};
};

// "PluginHost::ListPluginParameters".
class CListPluginParametersActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CListPluginParametersActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Korva::AppEngine::HostingActions
