/*
 * Ties the parameters of a cell's hosted plug-in to the skin's macro controls. The mapping table
 * in a property is the shared record, with one list per macro whose entries name a cell and a
 * parameter; LearnParameter edits a copy of it and sets it back. RebuildMappedParameters turns
 * this cell's entries into live CMappedParameter objects, and the learners watch the hosted
 * parameters, armed only where no mapping exists. Both sets of objects refer to the loaded
 * plug-in's parameters, so they have to be deleted and made again when the plug-in changes.
 */
#include "Korva/AppEngine/HostingActions/Cells/CCellMacroMapping.h"

#include "Korva/AppEngine/HostingActions/Parameters/CCellParamLearner.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Macros/CMappedParameter.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Core/Values/ICapture.h"

#include <algorithm>
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include <string>

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::CParamsMappingTable;

double PositionOf(const DataModel::IConstCaptureParam& param)
{
  return param.GetInfo().GetPositionMapper()->ValueToPosition(param.GetValue());
}

void SetCaptured(DataModel::ICaptureParam& param, double value)
{
  param.BeginCapture();
  param.SetValue(value);
  param.EndCapture();
}

void SetCaptured(DataModel::ICaptureString& string, const char* text)
{
  string.BeginCapture();
  string.SetValue(text);
  string.EndCapture();
}

void ResetToDefault(DataModel::ICaptureString* name)
{
  if (name != nullptr)
    SetCaptured(*name, name->GetInfo().GetDefault() != nullptr ? name->GetInfo().GetDefault() : "");
}

bool IsAtDefault(const DataModel::ICaptureString& name)
{
  // Null and empty text count as equal, both for the name and for its default.
  const char* defaultText = name.GetInfo().GetDefault();
  return std::string(name.GetValue() != nullptr ? name.GetValue() : "") == (defaultText != nullptr ? defaultText : "");
}

} // namespace

CCellMacroMapping::~CCellMacroMapping()
{
  // The learners go first: DeleteMappedParameters arms every learner still in the list, which
  // would switch them on just before their end. It also writes to the macro-enabled parameters, so
  // the bindings must still be valid here.
  DeleteParamLearners();
  DeleteMappedParameters();
}

Audio::Plugin::IAudioPlugin* CCellMacroMapping::GetLoadedPlugin() const
{
  if (bindings.cell == nullptr)
    return nullptr;
  // GetInterface gives null when the cell holds some other kind of value, which counts as no
  // plug-in.
  const auto* value = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
      bindings.cell->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  if (value == nullptr || value->GetPlugin() == nullptr)
    return nullptr;
  return value->GetPlugin()->Get();
}

Audio::Plugin::IAudioProcessor::CParams* CCellMacroMapping::GetHostedParams() const
{
  Audio::Plugin::IAudioPlugin* plugin = GetLoadedPlugin();
  return plugin != nullptr ? &plugin->GetAudioProcessor().GetParameters() : nullptr;
}

DataModel::ICaptureParam* CCellMacroMapping::MacroAt(int index) const
{
  // An index outside the bound macros gives null, as in the two methods below, because the table
  // and the three lists of bindings may differ in length.
  return index >= 0 && index < MacroCount() ? bindings.macros[static_cast<size_t>(index)] : nullptr;
}

DataModel::ICaptureString* CCellMacroMapping::MacroNameAt(int index) const
{
  return index >= 0 && index < static_cast<int>(bindings.macroNames.size())
             ? bindings.macroNames[static_cast<size_t>(index)]
             : nullptr;
}

DataModel::ICaptureParam* CCellMacroMapping::MacroEnabledAt(int index) const
{
  return index >= 0 && index < static_cast<int>(bindings.macroEnabled.size())
             ? bindings.macroEnabled[static_cast<size_t>(index)]
             : nullptr;
}

// Maps the parameter if it is unmapped and unmaps it otherwise; -1 unmaps the whole cell and
// returns true even if nothing was mapped. With list 0 holding this cell's parameter 3 and list 1
// empty, index 3 empties list 0, while index 5 goes into list 1. False means that no macro was
// free and the table is unchanged.
bool CCellMacroMapping::ToggleParameterMapping(CParamsMappingTable& table, int paramIndex)
{
  const int cell = bindings.pluginIndex;
  if (paramIndex == -1)
  {
    for (int i = 0; i < table.GetCount(); ++i)
    {
      auto& list = table.GetAt(i);
      // Tested before the removal, since an emptied list no longer tells whose mapping it held. A
      // macro that another cell also uses keeps its name.
      if (list.GetCount() == 1 && list.entries[0].pluginPropIndex == cell)
        ResetToDefault(MacroNameAt(i));
      (void)list.RemovePlugin(cell);
    }
    return true;
  }
  bool removed = false;
  int emptyList = -1;
  for (int i = 0; i < table.GetCount(); ++i)
  {
    auto& list = table.GetAt(i);
    // The pass doesn't stop at the first hit, so a parameter mapped to several macros is removed
    // from all of them. On the way it notes the first empty list for the case that nothing is
    // removed.
    if (list.RemoveMapping(cell, paramIndex))
    {
      removed = true;
      if (list.IsEmpty())
        ResetToDefault(MacroNameAt(i));
    }
    else if (emptyList == -1 && list.IsEmpty())
      emptyList = i;
  }
  if (removed)
    return true;
  if (emptyList == -1)
  {
    // The table grows only up to the number of macros. With 8 macros and 3 lists in use, the new
    // list gets index 3 and the count becomes 4; with 3 macros the mapping is refused.
    if (table.GetCount() >= MacroCount())
      return false;
    emptyList = table.GetCount();
    table.SetCount(emptyList + 1);
  }
  table.GetAt(emptyList).AddMapping(cell, paramIndex);
  // The list was empty, so the new mapping is its entry 0.
  table.GetAt(emptyList).refIndex = 0;
  FollowNewMapping(emptyList, paramIndex);
  return true;
}

// Runs before LearnParameter sets the edited table on the property, so the macro already stands at
// the hosted parameter's position when the new mapping is published.
void CCellMacroMapping::FollowNewMapping(int macroIndex, int paramIndex)
{
  DataModel::ICaptureParam* macro = MacroAt(macroIndex);
  auto* params = GetHostedParams();
  if (macro == nullptr || params == nullptr || paramIndex >= params->GetCount())
    return;
  const DataModel::ICaptureParam* hosted = params->GetAt(paramIndex);
  if (hosted == nullptr)
    return;
  // The two parameters may have different ranges, so the position is carried over and not the
  // value. With linear mappers a hosted 5 in 0 to 20 is position 0.25, which gives 25 on a macro
  // of 0 to 100.
  SetCaptured(*macro, macro->GetInfo().GetPositionMapper()->PositionToValue(PositionOf(*hosted)));
  // The macro's default becomes the hosted parameter's, where its metadata
  // lets it be written.
  const Runtime::IClonableNamedObjectsFactory* macroMetadata = macro->GetInfo().GetMetadata();
  if (void* item = DataModel::CreateMetadataItem(macroMetadata, "default_value", DataModel::Ids::kICaptureParam))
  {
    auto* macroDefault = static_cast<DataModel::ICaptureParam*>(item);
    // The default is carried over by position as well, for the same difference in ranges.
    const double position = DataModel::Objects::CDynamicDefaultValue(hosted->GetInfo()).GetDefaultPosition();
    SetCaptured(*macroDefault, macroDefault->GetInfo().GetPositionMapper()->PositionToValue(position));
    DataModel::ReleaseMetadataItem<DataModel::ICaptureParam>(macroMetadata, item, DataModel::Ids::kICaptureParam);
  }
  if (bindings.message != nullptr)
  {
    const DataModel::Objects::CDynamicDisplayName displayName(hosted->GetInfo());
    const std::string text = std::string(displayName.Get()) + " mapped to " +
                             (macro->GetInfo().GetName() != nullptr ? macro->GetInfo().GetName() : "");
    SetMessage(text.c_str());
  }
}

void CCellMacroMapping::SetMessage(const char* text)
{
  if (bindings.message != nullptr)
    SetCaptured(*bindings.message, text);
}

// Returns whether the table was changed. The edit is made on a copy because the property hands out
// its value as const; a missing table starts as an empty one. When nothing changes no value is
// set, but the capture is still ended.
bool CCellMacroMapping::LearnParameter(int paramIndex)
{
  DataModel::ICaptureCustomProperty* mapping = bindings.mapping;
  if (mapping == nullptr)
    return false;
  mapping->BeginCapture();
  const CParamsMappingTable* current = CParamsMappingTable::From(&mapping->GetValue());
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  const bool changed = ToggleParameterMapping(copy, paramIndex);
  if (changed)
    mapping->SetValue(copy);
  mapping->EndCapture();
  return changed;
}

bool CCellMacroMapping::LearnFromLearner(int paramIndex)
{
  // This outer capture encloses all writes of one learning step: the table, the macro with its
  // default and name, and the message. It has to be ended on failure too.
  if (bindings.skinCapture != nullptr)
    bindings.skinCapture->BeginCapture();
  const bool learned = LearnParameter(paramIndex);
  if (!learned)
    SetMessage("Mapping failed: no control available.");
  if (bindings.skinCapture != nullptr)
    bindings.skinCapture->EndCapture();
  return learned;
}

void CCellMacroMapping::RebuildMappedParameters()
{
  // Clearing first also arms all learners again, so the loop below only has to disarm those of
  // mapped parameters.
  DeleteMappedParameters();
  auto* params = GetHostedParams();
  if (bindings.cell == nullptr || bindings.mapping == nullptr || bindings.pluginIndex == -1 || params == nullptr)
    return;
  const CParamsMappingTable* table = CParamsMappingTable::From(&bindings.mapping->GetValue());
  if (table == nullptr)
    return;
  // Without an alive parameter the mappings count as enabled.
  const bool enabled = bindings.alive == nullptr || bindings.alive->GetValue() != 0.0;
  const int macros = std::min(table->GetCount(), MacroCount());
  for (int h = 0; h < macros; ++h)
  {
    const auto& list = table->GetAt(h);
    DataModel::ICaptureParam* macro = MacroAt(h);
    for (const auto& entry : list.entries)
    {
      // The table is shared by all cells, so other cells' entries are passed over. An index past
      // the end can remain from a plug-in with more parameters and is skipped too.
      if (entry.pluginPropIndex != bindings.pluginIndex || entry.paramIndex < 0 ||
          entry.paramIndex >= params->GetCount() || macro == nullptr)
        continue;
      DataModel::ICaptureParam* hosted = params->GetAt(entry.paramIndex);
      if (hosted == nullptr)
        continue;
      auto* mapped = new Audio::PluginHost::CMappedParameter(bindings.invoker, hosted, macro, entry.curve,
                                                             entry.min, entry.max);
      mapped->SetEnabled(enabled);
      m_mapped.push_back(mapped);
      // A mapped parameter needs no learning, and the macro will now move it; an armed learner
      // could take that movement for the user's.
      if (entry.paramIndex < GetLearnersCount() && m_learners[static_cast<size_t>(entry.paramIndex)] != nullptr)
        m_learners[static_cast<size_t>(entry.paramIndex)]->SetArmed(false);
      DataModel::ICaptureString* name = MacroNameAt(h);
      // The macro takes the parameter's name only while it has a single mapping and its name is
      // still the default, so a name given by the user is kept.
      if (list.GetCount() == 1 && name != nullptr && IsAtDefault(*name))
        SetCaptured(*name, DataModel::Objects::CDynamicDisplayName(hosted->GetInfo()).Get());
      if (DataModel::ICaptureParam* macroEnabled = MacroEnabledAt(h))
        SetCaptured(*macroEnabled, 1.0);
    }
  }
}

void CCellMacroMapping::DeleteMappedParameters()
{
  for (CCellParamLearner* learner : m_learners)
    if (learner != nullptr)
      learner->SetArmed(true);
  // The objects are handed over for deletion together with the invoker, so the pointers must not
  // be used after this loop.
  for (Audio::PluginHost::CMappedParameter* mapped : m_mapped)
    Audio::PluginHost::CParameterListener::DisconnectAndDelete(mapped, bindings.invoker);
  m_mapped.clear();
  if (bindings.mapping == nullptr)
    return;
  const CParamsMappingTable* table = CParamsMappingTable::From(&bindings.mapping->GetValue());
  for (int i = 0; i < static_cast<int>(bindings.macroEnabled.size()); ++i)
  {
    DataModel::ICaptureParam* macroEnabled = MacroEnabledAt(i);
    // A macro is switched off only when its list is empty for every cell. If this cell's mappings
    // are rebuilt while another cell is mapped to macro 2, macro 2 stays on.
    const bool mapped = table != nullptr && i < table->GetCount() && !table->GetAt(i).IsEmpty();
    if (macroEnabled != nullptr && !mapped)
      SetCaptured(*macroEnabled, 0.0);
  }
}

void CCellMacroMapping::CreateParamLearners()
{
  // Existing learners are kept, so after a change of plug-in DeleteParamLearners has to run before
  // this, or they would go on watching the old parameters.
  if (!m_learners.empty())
    return;
  auto* params = GetHostedParams();
  if (bindings.cell == nullptr || bindings.mapping == nullptr || bindings.pluginIndex == -1 || params == nullptr)
    return;
  // Marks the parameters this cell has already mapped, so that their learners start disarmed.
  std::vector<bool> mapped(static_cast<size_t>(params->GetCount()), false);
  if (const CParamsMappingTable* table = CParamsMappingTable::From(&bindings.mapping->GetValue()))
    for (int i = 0; i < table->GetCount(); ++i)
      for (const auto& entry : table->GetAt(i).entries)
        if (entry.pluginPropIndex == bindings.pluginIndex && entry.paramIndex >= 0 &&
            entry.paramIndex < params->GetCount())
          mapped[static_cast<size_t>(entry.paramIndex)] = true;
  // One slot per parameter, null where the plug-in gives none, so that a slot's index equals the
  // parameter index RebuildMappedParameters looks up.
  m_learners.assign(static_cast<size_t>(params->GetCount()), nullptr);
  for (int i = 0; i < params->GetCount(); ++i)
    if (DataModel::ICaptureParam* hosted = params->GetAt(i))
      m_learners[static_cast<size_t>(i)] =
          new CCellParamLearner(hosted, bindings.invoker, this, i, !mapped[static_cast<size_t>(i)]);
}

void CCellMacroMapping::DeleteParamLearners()
{
  for (CCellParamLearner* learner : m_learners)
    Audio::PluginHost::CParameterListener::DisconnectAndDelete(learner, bindings.invoker);
  m_learners.clear();
}

void CCellMacroMapping::SetMappedEnabled(bool enabled)
{
  // Switches the existing mappings without rebuilding them; the next rebuild reads the state from
  // the alive parameter again.
  for (Audio::PluginHost::CMappedParameter* mapped : m_mapped)
    mapped->SetEnabled(enabled);
}

} // namespace Korva::AppEngine::HostingActions
