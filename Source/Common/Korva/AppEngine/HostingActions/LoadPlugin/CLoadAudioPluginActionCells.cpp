// The cell operations of the load-plug-in action: removing, copying,
// cutting and pasting a cell (with or without its mappings), mapping every
// parameter, and the factory that reads the action's attributes.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/Cells/CellClipboard.h"
#include "Korva/AppEngine/HostingActions/Cells/CellPluginIndex.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioProcessingOptions.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Serialization/History/CObjectClipboard.h"

#include <memory>
#include <string_view>

namespace Korva::AppEngine::HostingActions {
namespace {

using Audio::PluginHost::CParamsMapClipboardList;
using Audio::PluginHost::CParamsMappingTable;
using Audio::PluginHost::IAudioPluginPropertyValue;

// Splits on ';' and keeps empty items, so an entry's position in the list survives: "a;;b" gives
// "a", "" and "b", and "a;" gives "a" and "". Only a wholly empty text gives no items at all.
std::vector<std::string> SplitList(const std::string& text)
{
  std::vector<std::string> items;
  if (text.empty())
    return items;
  size_t start = 0;
  while (true)
  {
    const size_t end = text.find(';', start);
    // The last item has no ';' after it, so its length is npos, which makes substr run to the end
    // of the text.
    items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return items;
    start = end + 1;
  }
}

// A missing attribute (null) is not off, so a feature tested with this stays on unless the skin
// turns it off. The match is exact: "False" or " 0" does not count as off.
bool IsOff(const char* text)
{
  return text != nullptr && (std::string(text) == "false" || std::string(text) == "0");
}

} // namespace

void CLoadAudioPluginAction::SetCustomName(const char* text)
{
  if (m_customName == nullptr)
    return;
  m_customName->BeginCapture();
  m_customName->SetValue(text);
  m_customName->EndCapture();
}

// Brings back the look of an undecorated cell: an empty custom name, and each colour parameter at
// the default its own info reports. Colour slots may be null and are skipped.
void CLoadAudioPluginAction::ResetCellDecorations()
{
  SetCustomName("");
  for (DataModel::ICaptureParam* color : m_colors)
    if (color != nullptr)
      SetCaptured(color, color->GetInfo().GetDefault());
}

// Empties the cell in three steps: mappings, then name and colours, then the value itself. The
// cell is not left null; it receives an empty property value, inside a capture like the other
// edits here.
void CLoadAudioPluginAction::RemovePlugin()
{
  if (m_cell == nullptr)
    return;
  (void)m_mapping.LearnParameter(-1);
  ResetCellDecorations();
  m_cell->BeginCapture();
  m_cell->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  m_cell->EndCapture();
}

// Puts up to four things on the clipboard: the plug-in value, the custom name, the list of mapped
// parameters and the extra object. Clear comes first, so nothing from an earlier copy can be
// pasted together with this cell. Without a plug-in value the clipboard keeps what it had.
void CLoadAudioPluginAction::CopyPlugin()
{
  const IAudioPluginPropertyValue* value = GetCellValue();
  if (value == nullptr || m_clipboard == nullptr)
    return;
  Serialization::CObjectClipboard clipboard(*m_clipboard);
  (void)clipboard.Clear();
  (void)clipboard.Copy(static_cast<const Serialization::ITypeSerializable&>(*value),
                       IAudioPluginPropertyValue::GetInterfaceId(), nullptr);
  if (m_customName != nullptr && m_customName->GetValue() != nullptr)
    (void)CellClipboard::WriteName(*m_clipboard, m_customName->GetValue());
  const auto* mapping = m_mapping.bindings.mapping;
  if (mapping != nullptr)
    if (const CParamsMappingTable* table = CParamsMappingTable::From(&mapping->GetValue()))
    {
      // Only the parameters mapped for this action's plug-in index are asked for, not the whole
      // table, which the cells of other indexes may share. The controls they were on are not
      // restored by a paste, which assigns controls anew.
      const CParamsMapClipboardList list = CParamsMapClipboardList::FromTable(*table, GetPluginIndex());
      // An empty list is not written, so a cell without mappings gives CanPasteWithMap no list to
      // find.
      if (!list.items.empty())
        (void)clipboard.Copy(static_cast<const Serialization::ISerialize&>(list),
                             CParamsMapClipboardList::GetDataType(), nullptr);
    }
  CopyExtraObject();
}

// The copy has to run first: RemovePlugin clears the value, name and mappings that CopyPlugin
// reads.
void CLoadAudioPluginAction::CutPlugin()
{
  CopyPlugin();
  RemovePlugin();
}

bool CLoadAudioPluginAction::CanPaste() const
{
  if (m_clipboard == nullptr)
    return false;
  Serialization::CObjectClipboard clipboard(*m_clipboard);
  return clipboard.CanCreatePastedObject(IAudioPluginPropertyValue::GetInterfaceId(), nullptr);
}

// Needs a pasteable plug-in, a mapping property to write to, and a parameter list on the
// clipboard. CanPaste has already checked m_clipboard for null, so it can be dereferenced below.
bool CLoadAudioPluginAction::CanPasteWithMap() const
{
  if (!CanPaste() || m_mapping.bindings.mapping == nullptr)
    return false;
  Serialization::CObjectClipboard clipboard(*m_clipboard);
  return clipboard.CanPaste(CParamsMapClipboardList::GetDataType(), nullptr);
}

// Builds the new value completely before touching the cell: each failure returns false while the
// old plug-in, its name and its mappings are still in place. From the removal of the mappings on,
// the paste runs to its end and returns true, even when the plug-in is still loading or could not
// be loaded; that is reported by ShowEditorOrLoadError.
bool CLoadAudioPluginAction::PastePlugin()
{
  if (m_cell == nullptr || m_clipboard == nullptr)
    return false;
  // Clipboard data is outside input: an oversized entry is not read, and
  // only a registered class that is a plug-in value is created.
  if (!CellClipboard::IsPluginEntryWithin(*m_clipboard, kMaxPastedBytes))
    return false;
  Serialization::CObjectClipboard clipboard(*m_clipboard);
  std::unique_ptr<IAudioPluginPropertyValue> value(static_cast<IAudioPluginPropertyValue*>(
      clipboard.CreatePastedObject(IAudioPluginPropertyValue::GetInterfaceId(), nullptr)));
  if (value == nullptr)
    return false;
  // The audio setup is given before Paste reads the stored state, so it is already in place if
  // reading the state starts the plug-in.
  value->InitAudio(MakeAudioInitConfig());
  if (!clipboard.Paste(static_cast<Serialization::IDeSerialize&>(*value), IAudioPluginPropertyValue::GetInterfaceId(),
                       nullptr))
    return false;
  // True means that the load is still to end and OnDelayedLoadEnded will show the editor or the
  // error; the end of this method must then not do it as well.
  const bool watching = WatchDelayedLoad(*value);
  (void)m_mapping.LearnParameter(-1);
  if (m_customName != nullptr)
  {
    // Without a name on the clipboard the custom name is cleared, or the replaced plug-in's name
    // would stay on the new one.
    const std::optional<std::string> name = CellClipboard::ReadName(*m_clipboard);
    SetCustomName(name.has_value() ? name->c_str() : "");
  }
  PasteExtraObject();
  m_cell->BeginCapture();
  m_cell->SetValue(*value);
  m_cell->EndCapture();
  // As a load from a file: the editor or the load error now, or, for a value
  // still loading, when its load ends.
  if (!watching && (m_window == nullptr || !m_window->IsVisible()))
    ShowEditorOrLoadError(true, true);
  return true;
}

// Pastes the plug-in, then maps each listed parameter again on the controls that are free here.
// False has two meanings: nothing was pasted, or the plug-in was pasted but not all of its
// parameters found a control. A clipboard without a readable list still counts as success.
bool CLoadAudioPluginAction::PastePluginWithMap()
{
  if (!PastePlugin())
    return false;
  auto* mapping = m_mapping.bindings.mapping;
  if (mapping == nullptr || m_clipboard == nullptr)
    return true;
  Serialization::CObjectClipboard clipboard(*m_clipboard);
  CParamsMapClipboardList list;
  if (!clipboard.Paste(static_cast<Serialization::IDeSerialize&>(list), CParamsMapClipboardList::GetDataType(),
                       nullptr))
    return true;
  mapping->BeginCapture();
  const CParamsMappingTable* current = CParamsMappingTable::From(&mapping->GetValue());
  // The toggles work on a local copy and the property is set once at the end, so its listeners see
  // one change instead of one for each parameter. PastePlugin has already removed this cell's old
  // mappings, so the copy starts without them.
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  bool complete = true;
  bool any = false;
  for (const int paramIndex : list.items)
  {
    // The copy lists parameter indexes only; anything else (-1 would remove
    // every mapping of the cell) is not one.
    if (paramIndex < 0)
      continue;
    // False means that no control was left, so trying the remaining parameters is pointless. For a
    // list of 3, -1, 7 with one free control, 3 is mapped, -1 is skipped and 7 fails: the mapping
    // of 3 is kept, the alert is shown and the result is false.
    if (!m_mapping.ToggleParameterMapping(copy, paramIndex))
    {
      complete = false;
      break;
    }
    any = true;
  }
  // With nothing mapped the property is not set, but EndCapture still has to run to match the
  // BeginCapture above.
  if (any)
    mapping->SetValue(copy);
  mapping->EndCapture();
  if (!complete)
    Alert("Incomplete Parameter Mapping", "Could not map all parameters: all controls are already assigned.");
  return complete;
}

// Replaces the cell's mappings by parameters 0, 1, 2 and so on, until the controls run out. With
// 10 parameters and 8 controls, 0 to 7 are mapped, 8 fails and ends the loop, and the result is
// false with the eight mappings kept. Without a loaded plug-in or a plug-in index, the old
// mappings are still removed and the result is true.
bool CLoadAudioPluginAction::MapAllParameters()
{
  auto* mapping = m_mapping.bindings.mapping;
  if (mapping == nullptr)
    return false;
  mapping->BeginCapture();
  const CParamsMappingTable* current = CParamsMappingTable::From(&mapping->GetValue());
  CParamsMappingTable copy = current != nullptr ? *current : CParamsMappingTable();
  (void)m_mapping.ToggleParameterMapping(copy, -1);
  bool complete = true;
  if (Audio::Plugin::IAudioPlugin* plugin = m_mapping.GetLoadedPlugin(); plugin != nullptr && GetPluginIndex() != -1)
  {
    const int count = plugin->GetAudioProcessor().GetParameters().GetCount();
    for (int i = 0; i < count && complete; ++i)
      complete = m_mapping.ToggleParameterMapping(copy, i);
  }
  mapping->SetValue(copy);
  mapping->EndCapture();
  // The skin's message string is preferred; the modal alert is used only when the skin has none.
  if (!complete && m_mapping.bindings.message != nullptr)
  {
    m_mapping.bindings.message->BeginCapture();
    m_mapping.bindings.message->SetValue("Not enough controls for all parameters.");
    m_mapping.bindings.message->EndCapture();
  }
  else if (!complete)
    Alert("Not Enough Controls for All Parameters",
          "All parameters could not be mapped: not enough controls available.");
  return complete;
}

// The cell's value is const and may be in use, so a setting is changed on a clone, which is then
// set as the cell's new value. The callback gets a reference that it must not keep, since this
// method owns the clone and deletes it on return.
void CLoadAudioPluginAction::ChangeOnClone(const std::function<void(IAudioPluginPropertyValue&)>& change)
{
  const IAudioPluginPropertyValue* value = GetCellValue();
  if (m_cell == nullptr || value == nullptr)
    return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value->Clone());
  // The clone is asked for the plug-in interface, as Clone returns only the general property type.
  // If it has none, the clone is dropped and the cell stays as it was.
  auto* cloned = static_cast<IAudioPluginPropertyValue*>(clone->GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  if (cloned == nullptr)
    return;
  // The change comes before the watch and before SetValue, so the cell never holds a clone with
  // the old setting.
  change(*cloned);
  (void)WatchDelayedLoad(*clone);
  m_cell->BeginCapture();
  m_cell->SetValue(*clone);
  m_cell->EndCapture();
}

void CLoadAudioPluginAction::SetRealtimeOversampling(double ratio, int quality)
{
  ChangeOnClone([&](IAudioPluginPropertyValue& value) { value.SetOversampling(ratio, quality); });
}

void CLoadAudioPluginAction::SetOfflineOversampling(double ratio, int quality)
{
  ChangeOnClone([&](IAudioPluginPropertyValue& value) { value.SetOfflineOversampling(ratio, quality); });
}

// Suspending on silence is held the other way round, as an infinite tail: a plug-in whose tail
// never ends is never considered silent. A value without processing options is left unchanged by
// the callback.
void CLoadAudioPluginAction::ToggleSuspendOnSilence()
{
  ChangeOnClone([](IAudioPluginPropertyValue& value) {
    if (auto* options = static_cast<Audio::PluginHost::IAudioProcessingOptions*>(
            value.GetInterface(Audio::PluginHost::IAudioProcessingOptions::GetInterfaceId())))
      options->SetInfiniteTail(!options->HasInfiniteTail());
  });
}

// 0.0 means that there is no sample-rate parameter, so a caller must not divide by the result
// unchecked.
double CLoadAudioPluginAction::GetSampleRate() const
{
  return m_sampleRate != nullptr ? m_sampleRate->GetValue() : 0.0;
}

// Turns the skin's attributes into the action's configuration. The returned action is a plain new
// object that the factory does not keep, so the caller owns it.
ICustomAction* CLoadAudioPluginActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  CLoadAudioPluginAction::SConfig config;
  config.pluginPropertyId = AttributeText(attributes, "plugin_property_id");
  // An empty or missing id leaves the default of SConfig in place; the block-size id below works
  // the same way. The ids assigned directly become empty instead.
  if (const std::string id = AttributeText(attributes, "sample_rate_param_id"); !id.empty())
    config.sampleRateParamId = id;
  if (const std::string id = AttributeText(attributes, "max_block_size_param_id"); !id.empty())
    config.maxBlockSizeParamId = id;
  config.pluginIndex = ReadPluginIndexAttribute(attributes.GetValue("plugin_param_mapping_index"));
  config.nameStringId = AttributeText(attributes, "plugin_name_string_id");
  config.customNameStringId = AttributeText(attributes, "plugin_custom_name_string_id");
  config.errorParamId = AttributeText(attributes, "plugin_error_param_id");
  config.bypassParamId = AttributeText(attributes, "plugin_bypass_param_id");
  config.loadedParamId = AttributeText(attributes, "plugin_loaded_param_id");
  config.colorId = AttributeText(attributes, "plugin_color_id");
  config.showEditorParamId = AttributeText(attributes, "plugin_show_editor_param_id");
  config.editorLeftParamId = AttributeText(attributes, "plugin_editor_h_position_param_id");
  config.editorTopParamId = AttributeText(attributes, "plugin_editor_v_position_param_id");
  config.alwaysOnTopParamId = AttributeText(attributes, "always_on_top_param_id");
  config.genericEditorSkinPath = AttributeText(attributes, "generic_editor_skin_path");
  config.displayPrefix = AttributeText(attributes, "display_prefix");
  config.vstPathStringId = AttributeText(attributes, "vst_path_string_id");
  // The "load_save_" attributes are gathered only if the object id is among them. They are stored
  // without the prefix, so "load_save_object_id" becomes "object_id".
  if (attributes.GetValue("load_save_object_id") != nullptr)
  {
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    constexpr std::string_view kPrefix = "load_save_";
    // The iterator may be null, so both the start and the loop condition test it.
    for (names != nullptr ? names->Start() : void(); names != nullptr && !names->IsDone(); names->Next())
    {
      const std::string name = names->GetCurrent() != nullptr ? names->GetCurrent() : "";
      // rfind with position 0 can match only at the very start of the name, which makes this a
      // prefix test.
      if (name.rfind(kPrefix, 0) == 0)
        config.cellFileAttributes.emplace_back(name.substr(kPrefix.size()), AttributeText(attributes, name.c_str()));
    }
  }
  config.midiRoutingPropertyId = AttributeText(attributes, "midi_routing_property_id");
  config.midiInputPorts = SplitList(AttributeText(attributes, "midi_input_ports"));
  config.midiOutputPorts = SplitList(AttributeText(attributes, "midi_output_ports"));
  config.trackUndoOffered = !IsOff(attributes.GetValue("track_plugin_undo"));
  config.trackUndoParamId = AttributeText(attributes, "track_plugin_undo_param_id");
  config.messageStringId = AttributeText(attributes, "message_string_id");
  config.mappingPropertyId = AttributeText(attributes, "param_mapping_property_id");
  // Tested for null rather than for empty, so a skin can give an empty text on purpose, while a
  // missing attribute keeps the default.
  if (const char* text = attributes.GetValue("no_plugin_string"))
    config.noPluginText = text;
  config.copyPasteEnabled = !IsOff(attributes.GetValue("enable_copy_paste"));
  config.macroIds = SplitList(AttributeText(attributes, "mapping_parameters_ids"));
  config.macroNameIds = SplitList(AttributeText(attributes, "mapping_parameters_names_strings_ids"));
  config.macroEnabledIds = SplitList(AttributeText(attributes, "mapping_enabled_param_ids"));
  config.extraMenuActionIds = SplitList(AttributeText(attributes, "extra_menu_actions_ids"));
  config.extraMenuCheckIds = SplitList(AttributeText(attributes, "extra_menu_checked_params_ids"));
  config.scannerOutputPath = AttributeText(attributes, "scanner_output_path");
  config.copyPasteExtraObjectId = AttributeText(attributes, "copy_paste_extra_object_id");
  return new CLoadAudioPluginAction(std::move(config), m_skinCapture, m_windows, m_changeCommand);
}

} // namespace Korva::AppEngine::HostingActions
