#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/Parameters/CPluginParamLearning.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <string>

namespace Korva::AppEngine::HostingActions {

// Learn mode of one cell: while on, the hosted parameter the user touches is
// written as two indexes (the cell's plug-in index and the parameter's) to
// two parameters of the skin, one undo step of the skin per touch. Execute
// switches the mode; the learners follow the cell's plug-in as it changes.
// Model thread only.
class CLearnPluginParameterAction : public CBaseCustomAction, private IParamTouchHandler
{
public:
  struct SConfig
  {
    int pluginIndex = -1;
    std::string pluginPropertyId;
    std::string pluginIndexParamId;
    std::string paramIndexParamId;
    std::string learningStatusParamId;
  };

  explicit CLearnPluginParameterAction(SConfig config) : m_config(std::move(config)) {}
  CLearnPluginParameterAction(const CLearnPluginParameterAction&) = delete;
  CLearnPluginParameterAction& operator=(const CLearnPluginParameterAction&) = delete;
  ~CLearnPluginParameterAction() override { Disconnect(); }

  // True when the cell property, the parameter index parameter and the two
  // capture actions ("gui.BeginCapture", "gui.EndCapture") are bound.
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

  bool IsLearning() const { return m_learning; }
  int GetPluginIndex() const { return m_pluginIndex; }
  const CPluginParamLearning& GetLearning() const { return m_learners; }

private:
  void OnParameterTouched(int paramIndex) override;
  void OnCellChanged();
  void StartLearning() { m_learners.Start(m_cell, m_pluginIndex, m_invoker, this); }
  static void WriteCaptured(DataModel::ICaptureParam* param, double value);

  const SConfig m_config;
  int m_pluginIndex = -1;
  bool m_learning = false;
  DataModel::IConstCaptureCustomProperty* m_cell = nullptr;
  DataModel::ICaptureParam* m_pluginIndexParam = nullptr;
  DataModel::ICaptureParam* m_paramIndexParam = nullptr;
  DataModel::ICaptureParam* m_statusParam = nullptr;
  DataModel::Objects::IConstAction* m_beginCapture = nullptr;
  DataModel::Objects::IConstAction* m_endCapture = nullptr;
  System::IThreadInvoker* m_invoker = nullptr;
  CPluginParamLearning m_learners;
  Core::TCommand<CLearnPluginParameterAction> m_onCellChanged{this, &CLearnPluginParameterAction::OnCellChanged};
};

// "PluginHost::TogglePluginParamLearn".
class CLearnPluginParameterActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLearnPluginParameterActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Korva::AppEngine::HostingActions
