/*
 * Toggles a mode in which touches on a cell's hosted parameters are collected into one macro's
 * list. Connect binds the model objects, Execute flips the mode, and the learners then report each
 * touch to OnParameterTouched. That call opens the skin's capture, lets AddToMacro store a changed
 * copy of the mapping table, and closes the capture. A change of the cell restarts the learners
 * while the mode is on. The learn once parameter ends the mode through its own value listener, so
 * a touch and a write from elsewhere take the same path.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CAssignPluginParametersAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"

#include <algorithm>

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::CParamsMappingTable;

// A property whose value is no mapping table yields an empty table, so the first assignment can
// start from nothing. The caller edits a copy, which leaves the stored value as it was until
// SetValue.
CParamsMappingTable CopyOfTable(const DataModel::ICaptureCustomProperty& property)
{
  const CParamsMappingTable* table = CParamsMappingTable::From(&property.GetValue());
  return table != nullptr ? *table : CParamsMappingTable();
}

// Both numbers must match: with the list (2, 5), (2, 7), the pair (2, 5) is found, but (3, 5) is
// not, as it is the same parameter index in another cell.
bool ListHolds(const CParamsMappingTable::PluginParamIndexes& list, int cell, int paramIndex)
{
  return std::any_of(list.entries.begin(), list.entries.end(), [&](const auto& entry) {
    return entry.pluginPropIndex == cell && entry.paramIndex == paramIndex;
  });
}

} // namespace

bool CAssignPluginParametersAction::Connect(IAppModelConnect& model)
{
  // Connecting again overwrites the pointers below, and the listeners on the old objects could
  // then no longer be removed.
  Disconnect();
  m_invoker = model.GetThreadInvoker();
  Core::IMessageLog* log = GetMessageLog();
  m_cell = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_config.pluginPropertyId.c_str(), log,
                                                                  ObjectKinds::kProperty);
  if (m_cell != nullptr)
    m_cell->GetValueChangedEvent().AddListener(m_onCellChanged);
  // Settled before learning can start, since StartLearning hands this index to the learners and
  // AddToMacro stores it in each new pair.
  m_pluginIndex = DerivePluginIndex(m_config.pluginIndex, m_config.pluginPropertyId,
                                    m_cell != nullptr ? m_cell->GetInfo().GetMetadata() : nullptr);
  m_beginCapture = FindModelAction(model, "gui.BeginCapture", log);
  m_endCapture = FindModelAction(model, "gui.EndCapture", log);
  m_mapping = GetTypedObject<DataModel::ICaptureCustomProperty>(model, m_config.mappingPropertyId.c_str(), log,
                                                               ObjectKinds::kProperty);
  // An empty identifier skips the lookup and leaves the pointer null; the same goes for learn once
  // below. Neither counts for the result.
  if (!m_config.learningStatusParamId.empty())
    m_statusParam = GetTypedObject<DataModel::ICaptureParam>(model, m_config.learningStatusParamId.c_str(), log,
                                                             ObjectKinds::kWritableParameter);
  if (!m_config.learnOnceParamId.empty())
    m_learnOnceParam = GetTypedObject<DataModel::ICaptureParam>(model, m_config.learnOnceParamId.c_str(), log,
                                                                ObjectKinds::kWritableParameter);
  if (m_learnOnceParam != nullptr)
    m_learnOnceParam->GetValueChangedEvent().AddListener(m_onLearnOnceChanged);
  // A false result undoes nothing: what was found stays bound and listened to until Disconnect,
  // which is why the handlers test their pointers.
  return m_cell != nullptr && m_mapping != nullptr && m_beginCapture != nullptr && m_endCapture != nullptr;
}

// Also runs from the destructor and at the start of Connect, so it has to work when nothing, or
// only a part, is bound.
void CAssignPluginParametersAction::Disconnect()
{
  // Listeners come off first, while the pointers to their objects are still held.
  if (m_cell != nullptr)
    m_cell->GetValueChangedEvent().RemoveListener(&m_onCellChanged);
  if (m_learnOnceParam != nullptr)
    m_learnOnceParam->GetValueChangedEvent().RemoveListener(&m_onLearnOnceChanged);
  m_cell = nullptr;
  m_assigning = false;
  m_mapping = nullptr;
  m_statusParam = nullptr;
  m_learnOnceParam = nullptr;
  m_beginCapture = nullptr;
  m_endCapture = nullptr;
  m_learners.Stop();
  m_invoker = nullptr;
}

void CAssignPluginParametersAction::Execute()
{
  if (m_cell == nullptr)
    return;
  // The mode flips even when the cell holds no plug-in. The next change of the cell then starts
  // the learners if the mode is on.
  m_assigning = !m_assigning;
  ShowMode(m_statusParam, m_assigning);
  if (m_cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()) == nullptr)
    return;
  if (m_assigning)
    StartLearning();
  else
    m_learners.Stop();
}

void CAssignPluginParametersAction::OnCellChanged()
{
  if (m_cell == nullptr)
    return;
  // The learners were started for the cell's former value, so they stop in either mode before new
  // ones start.
  m_learners.Stop();
  if (m_assigning)
    StartLearning();
}

void CAssignPluginParametersAction::OnLearnOnceChanged()
{
  // Execute is a toggle, so the test of m_assigning makes it an off switch here. Without it, a
  // learn once parameter arriving at its minimum while the mode is off would turn the mode on.
  if (m_learnOnceParam != nullptr && m_assigning &&
      m_learnOnceParam->GetValue() == m_learnOnceParam->GetInfo().GetMin())
    Execute();
}

void CAssignPluginParametersAction::OnParameterTouched(int paramIndex)
{
  // A touch that arrives after the mode has ended changes nothing. The test of m_mapping also
  // covers AddToMacro, which uses the pointer unchecked.
  if (!m_assigning || m_mapping == nullptr)
    return;
  if (m_beginCapture != nullptr)
    m_beginCapture->Execute();
  AddToMacro(paramIndex);
  // Back to its minimum, its listener ends the mode: after the capture, so
  // the whole touch stays one undo step.
  if (m_learnOnceParam != nullptr && m_learnOnceParam->GetValue() == m_learnOnceParam->GetInfo().GetMax())
  {
    // With a range of 0 to 1 and a value of 1, this writes 0; OnLearnOnceChanged sees the minimum
    // and Execute turns the mode off. A value below the maximum leaves the mode on for further
    // touches.
    m_learnOnceParam->BeginCapture();
    m_learnOnceParam->SetValue(m_learnOnceParam->GetInfo().GetMin());
    m_learnOnceParam->EndCapture();
  }
  // Ending the mode leaves m_endCapture bound, so the capture opened above is closed in that case
  // too.
  if (m_endCapture != nullptr)
    m_endCapture->Execute();
}

void CAssignPluginParametersAction::AddToMacro(int paramIndex)
{
  m_mapping->BeginCapture();
  CParamsMappingTable copy = CopyOfTable(*m_mapping);
  const int macro = m_config.macroIndex;
  // Macro 3 with a table of 2 lists grows it to 4, making index 3 valid. The factory has already
  // refused negative indexes.
  if (macro >= copy.GetCount())
    copy.SetCount(macro + 1);
  if (!ListHolds(copy.GetAt(macro), m_pluginIndex, paramIndex))
  {
    copy.GetAt(macro).entries.emplace_back(m_pluginIndex, paramIndex);
    // Only a new pair is written back; for a known one the copy is dropped and the property keeps
    // its value.
    m_mapping->SetValue(copy);
  }
  m_mapping->EndCapture();
}

ICustomAction* CAssignPluginParametersActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  CAssignPluginParametersAction::SConfig config;
  const char* macroText = attributes.GetValue("mapped_parameter_index");
  // Missing text and the words "true" and "false" become -1, which the range check below refuses.
  // The words never reach the number reader.
  const int macro = macroText != nullptr && std::string(macroText) != "true" && std::string(macroText) != "false"
                        ? ReadPluginIndexAttribute(macroText)
                        : -1;
  // The macro index bounds the table this action grows: a table of at most
  // the stored lists' limit stays readable.
  if (macro < 0 || macro >= CParamsMappingTable::kMaxStoredLists)
  {
    if (GetMessageLog() != nullptr)
      GetMessageLog()->AddMessage(
          0, "cannot create action: mapped_parameter_index attribute should be a valid positive integer value", 0);
    return nullptr;
  }
  config.macroIndex = macro;
  // Not checked here, unlike the macro index: Connect passes it to DerivePluginIndex together with
  // the property's identifier and metadata.
  config.pluginIndex = ReadPluginIndexAttribute(attributes.GetValue("plugin_param_mapping_index"));
  config.pluginPropertyId = AttributeText(attributes, "plugin_property_id");
  config.mappingPropertyId = AttributeText(attributes, "param_mapping_property_id");
  config.learningStatusParamId = AttributeText(attributes, "learning_status_param_id");
  config.learnOnceParamId = AttributeText(attributes, "learn_once_param_id");
  return new CAssignPluginParametersAction(std::move(config));
}

} // namespace Korva::AppEngine::HostingActions
