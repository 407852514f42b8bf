#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParamLearning.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <string>

namespace Korva::AppEngine::HostingActions {

// Assign mode of one cell and one macro: while on, every hosted parameter
// the user touches is added (once) to that macro's list of the mapping
// table, one undo step of the skin per touch. With learn once at its
// maximum, the first assignment ends the mode. The table never loses an
// entry through this action. Model thread only.
class CAssignPluginParametersAction : public CBaseCustomAction, private IParamTouchHandler
{
public:
  struct SConfig
  {
    int pluginIndex = -1;
    int macroIndex = 0;
    std::string pluginPropertyId;
    std::string mappingPropertyId;
    std::string learningStatusParamId;
    std::string learnOnceParamId;
  };

  explicit CAssignPluginParametersAction(SConfig config) : m_config(std::move(config)) {}
  CAssignPluginParametersAction(const CAssignPluginParametersAction&) = delete;
  CAssignPluginParametersAction& operator=(const CAssignPluginParametersAction&) = delete;
  ~CAssignPluginParametersAction() override { Disconnect(); }

  // True when the cell property, the mapping property and the two capture
  // actions are bound.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

  bool IsAssigning() const { return m_assigning; }
  const CPluginParamLearning& GetLearning() const { return m_learners; }

private:
  void OnParameterTouched(int paramIndex) override;
  void OnCellChanged();
  void OnLearnOnceChanged();
  void StartLearning() { m_learners.Start(m_cell, m_pluginIndex, m_invoker, this); }
  // Adds (cell, paramIndex) to the macro's list of a copy of the table and
  // stores the copy, unless the pair is there already.
  void AddToMacro(int paramIndex);

  const SConfig m_config;
  int m_pluginIndex = -1;
  bool m_assigning = false;
  DataModel::IConstCaptureCustomProperty* m_cell = nullptr;
  DataModel::ICaptureCustomProperty* m_mapping = nullptr;
  DataModel::ICaptureParam* m_statusParam = nullptr;
  DataModel::ICaptureParam* m_learnOnceParam = nullptr;
  DataModel::Objects::IConstAction* m_beginCapture = nullptr;
  DataModel::Objects::IConstAction* m_endCapture = nullptr;
  System::IThreadInvoker* m_invoker = nullptr;
  CPluginParamLearning m_learners;
  Core::TCommand<CAssignPluginParametersAction> m_onCellChanged{this, &CAssignPluginParametersAction::OnCellChanged};
  Core::TCommand<CAssignPluginParametersAction> m_onLearnOnceChanged{
      this, &CAssignPluginParametersAction::OnLearnOnceChanged};
};

// "PluginHost::TogglePluginParamsAssign". Refuses (no action, an error in
// its log) a missing or negative "mapped_parameter_index".
class CAssignPluginParametersActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CAssignPluginParametersActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Korva::AppEngine::HostingActions
