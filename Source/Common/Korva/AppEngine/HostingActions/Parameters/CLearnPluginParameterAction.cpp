/*
 * Toggles a mode in which a touch on a hosted parameter is reported to the skin as a pair of
 * indexes. Execute flips the mode and starts or stops the learners, which call OnParameterTouched
 * with the parameter's index. That method writes both indexes inside one capture of the skin. The
 * mode outlasts a touch, so a later touch overwrites the pair until Execute runs again or the
 * action is disconnected.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CLearnPluginParameterAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Containers/IConstNamedAttributes.h"

namespace Korva::AppEngine::HostingActions {

bool CLearnPluginParameterAction::Connect(IAppModelConnect& model)
{
  // Takes the listener off the former cell before m_cell is overwritten, so connecting twice does
  // not leave it registered there.
  Disconnect();
  m_invoker = model.GetThreadInvoker();
  Core::IMessageLog* log = GetMessageLog();
  m_cell = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_config.pluginPropertyId.c_str(), log,
                                                                  ObjectKinds::kProperty);
  if (m_cell != nullptr)
    m_cell->GetValueChangedEvent().AddListener(m_onCellChanged);
  // Derived after the cell lookup because the cell's metadata takes part; without a cell, null is
  // passed instead.
  m_pluginIndex = DerivePluginIndex(m_config.pluginIndex, m_config.pluginPropertyId,
                                    m_cell != nullptr ? m_cell->GetInfo().GetMetadata() : nullptr);
  m_beginCapture = FindModelAction(model, "gui.BeginCapture", log);
  m_endCapture = FindModelAction(model, "gui.EndCapture", log);
  m_pluginIndexParam = GetTypedObject<DataModel::ICaptureParam>(model, m_config.pluginIndexParamId.c_str(), log,
                                                                ObjectKinds::kWritableParameter);
  m_paramIndexParam = GetTypedObject<DataModel::ICaptureParam>(model, m_config.paramIndexParamId.c_str(), log,
                                                               ObjectKinds::kWritableParameter);
  if (!m_config.learningStatusParamId.empty())
    m_statusParam = GetTypedObject<DataModel::ICaptureParam>(model, m_config.learningStatusParamId.c_str(), log,
                                                             ObjectKinds::kWritableParameter);
  // The plug-in index and status parameters are left out of the result. Without the former,
  // touches still deliver the parameter index, since WriteCaptured skips a null target.
  return m_cell != nullptr && m_paramIndexParam != nullptr && m_beginCapture != nullptr && m_endCapture != nullptr;
}

void CLearnPluginParameterAction::Disconnect()
{
  // The listener comes off while m_cell is still known. On a first Connect there is no cell yet,
  // and this step is skipped.
  if (m_cell != nullptr)
    m_cell->GetValueChangedEvent().RemoveListener(&m_onCellChanged);
  m_cell = nullptr;
  m_learning = false;
  m_pluginIndexParam = nullptr;
  m_paramIndexParam = nullptr;
  m_statusParam = nullptr;
  m_beginCapture = nullptr;
  m_endCapture = nullptr;
  m_learners.Stop();
  m_invoker = nullptr;
}

void CLearnPluginParameterAction::Execute()
{
  if (m_cell == nullptr)
    return;
  m_learning = !m_learning;
  ShowMode(m_statusParam, m_learning);
  // For a cell without a plug-in only the flag and the status change; OnCellChanged starts the
  // learners at the cell's next change if the mode is still on.
  if (m_cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()) == nullptr)
    return;
  if (m_learning)
    StartLearning();
  else
    m_learners.Stop();
}

void CLearnPluginParameterAction::OnCellChanged()
{
  if (m_cell == nullptr)
    return;
  // Stops in either mode, as the learners were started for the cell's former value.
  m_learners.Stop();
  if (m_learning)
    StartLearning();
}

void CLearnPluginParameterAction::OnParameterTouched(int paramIndex)
{
  // The outer capture encloses the two smaller ones made by WriteCaptured, which joins both writes
  // into a single undo step.
  if (m_beginCapture != nullptr)
    m_beginCapture->Execute();
  // The plug-in index goes first, so a listener of the parameter index already finds the matching
  // cell. Touching parameter 17 in cell 2 writes 2, then 17.
  WriteCaptured(m_pluginIndexParam, m_pluginIndex);
  WriteCaptured(m_paramIndexParam, paramIndex);
  if (m_endCapture != nullptr)
    m_endCapture->Execute();
}

void CLearnPluginParameterAction::WriteCaptured(DataModel::ICaptureParam* param, double value)
{
  if (param == nullptr)
    return;
  param->BeginCapture();
  param->SetValue(value);
  param->EndCapture();
}

ICustomAction* CLearnPluginParameterActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  CLearnPluginParameterAction::SConfig config;
  // May be overridden by nothing here: the value is only stored, and Connect hands it to
  // DerivePluginIndex to settle the index used.
  config.pluginIndex = ReadPluginIndexAttribute(attributes.GetValue("plugin_param_mapping_index"));
  config.pluginPropertyId = AttributeText(attributes, "plugin_property_id");
  config.pluginIndexParamId = AttributeText(attributes, "plugin_index_param_id");
  config.paramIndexParamId = AttributeText(attributes, "param_index_param_id");
  config.learningStatusParamId = AttributeText(attributes, "learning_status_param_id");
  return new CLearnPluginParameterAction(std::move(config));
}

} // namespace Korva::AppEngine::HostingActions
