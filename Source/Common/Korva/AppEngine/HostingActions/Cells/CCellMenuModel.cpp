/*
 * Turns the current state of a cell's action into a tree of SCellMenuEntry values, and that tree
 * into a GUI menu. Build reads the action and decides which entries appear, which are disabled and
 * which are checked, with helpers for the larger sub-menus. The commands are lambdas holding
 * references or raw pointers to the action, its mapping, presets and extra actions, so the tree
 * must not outlive those objects. Values copied into the lambdas are those of build time, which is
 * why the tree has to be built again for each showing. Fill wraps the entries in commands that
 * refer back into the tree, so it must also stay unchanged while the menu is in use.
 */
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"

#include "Korva/AppEngine/HostingActions/Cells/CCellFilesMenu.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioProcessingOptions.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/GUI/Menus/CMenuBase.h"

#include <algorithm>
#include <cstdio>

namespace Korva::AppEngine::HostingActions::CellMenu {
namespace {

using Audio::PluginHost::CParamsMappingTable;
using Audio::PluginHost::IAudioPluginPropertyValue;
using EKind = SCellMenuEntry::EKind;

// Leaves kind at its default, kItem, and only stores run; nothing is executed until a
// CEntryCommand calls it.
SCellMenuEntry Item(std::string text, std::function<void()> run, bool enabled = true, bool checked = false)
{
  SCellMenuEntry entry;
  entry.text = std::move(text);
  entry.run = std::move(run);
  entry.enabled = enabled;
  entry.checked = checked;
  return entry;
}

// Needs no text, run or state, because Fill skips all of them for this kind.
SCellMenuEntry Separator()
{
  SCellMenuEntry entry;
  entry.kind = EKind::kSeparator;
  return entry;
}

// One load entry for each format a host of this build reads: a dialog over
// files no host reads (Audio Units on Linux) could only end in a load error.
void AddLoadFileEntries(CLoadAudioPluginAction& action, std::vector<SCellMenuEntry>& menu)
{
  using namespace Audio::PluginHost;
  // Either of the two loaders is enough for the single VST entry, whose filter covers both file
  // patterns. The folder is asked for when the entry runs, not when the menu is built.
  if (IsPluginFileFormatRegistered(kVSTFileLoaderName) || IsPluginFileFormatRegistered(kVSTModuleFileLoaderName))
    menu.push_back(
        Item("Load VST...", [&action] { action.LoadPluginFile(action.GetVSTFolder().c_str(), "*.so;*.vst", "VST"); }));
  if (IsPluginFileFormatRegistered(kVST3FileLoaderName))
    menu.push_back(
        Item("Load VST3...", [&action] { action.LoadPluginFile(CLoadAudioPluginAction::GetDefaultPluginFolder("VST3").c_str(), "*.vst3", "VST3"); }));
  if (IsPluginFileFormatRegistered(kComponentFileLoaderName))
    menu.push_back(Item("Load AU...", [&action] {
      action.LoadPluginFile(CLoadAudioPluginAction::GetDefaultPluginFolder("Audio Unit").c_str(), "*.component",
                            "Audio Unit");
    }));
}

// run stays empty, since choosing a sub-menu only opens its children. Callers pass checked to show
// from outside that something within is active or differs from its default.
SCellMenuEntry SubMenu(std::string text, std::vector<SCellMenuEntry> children, bool enabled = true,
                       bool checked = false)
{
  SCellMenuEntry entry;
  entry.kind = EKind::kSubMenu;
  entry.text = std::move(text);
  entry.children = std::move(children);
  entry.enabled = enabled;
  entry.checked = checked;
  return entry;
}

// The format must hold exactly one conversion for a double: "2x (%.0f Hz)" with 96000 gives "2x
// (96000 Hz)". snprintf cuts anything beyond 63 characters instead of overrunning the buffer.
std::string Hz(const char* format, double frequency)
{
  char text[64];
  std::snprintf(text, sizeof(text), format, frequency);
  return text;
}

// The first macro (in table order) mapping this cell's parameter, or -1.
int MappedMacro(const CParamsMappingTable* table, int cell, int param)
{
  // Without a table every parameter counts as unmapped, so callers can pass the result of
  // CParamsMappingTable::From unchecked.
  if (table == nullptr)
    return -1;
  // Both the cell and the parameter must match, because lists are shared between cells. A
  // parameter found in lists 1 and 3 yields 1, so the menu names a single macro.
  for (int i = 0; i < table->GetCount(); ++i)
    for (const auto& entry : table->GetAt(i).entries)
      if (entry.pluginPropIndex == cell && entry.paramIndex == param)
        return i;
  return -1;
}

// Load and save appear only when the plug-in offers a loader or saver. Each preset entry keeps the
// raw preset pointer, so it is valid only as long as the plug-in's preset list.
SCellMenuEntry PresetsMenu(CLoadAudioPluginAction& action, Audio::Plugin::IAudioPlugin& plugin)
{
  std::vector<SCellMenuEntry> children;
  if (plugin.GetPresetLoader() != nullptr)
    children.push_back(Item("Load Preset...", [&action] { (void)action.LoadHostedPreset(); }));
  if (plugin.GetPresetSaver() != nullptr)
    children.push_back(Item("Save Preset As...", [&action] { (void)action.SaveHostedPresetAs(); }));
  std::vector<SCellMenuEntry> presets;
  auto& list = plugin.GetPresets();
  // Null presets are skipped, while a preset without a name still gets an entry with empty text.
  for (int i = 0; i < list.GetCount(); ++i)
    if (Audio::Plugin::IPreset* preset = list.GetAt(i))
      presets.push_back(Item(preset->GetName() != nullptr ? preset->GetName() : "", [preset] { (void)preset->Load(); }));
  // The separator is needed only between two non-empty groups; with just one of them it would
  // stand at an edge.
  if (!children.empty() && !presets.empty())
    children.push_back(Separator());
  // Must be worked out before presets is moved into AppendLongList, after which its content can no
  // longer be relied on.
  const bool any = !presets.empty() || !children.empty();
  (void)AppendLongList(children, std::move(presets));
  return SubMenu("Presets", std::move(children), any);
}

// The caller must have checked that bindings.mapping is not null, since it is dereferenced here
// without a test. Build does so before adding this menu.
SCellMenuEntry ParamsMapMenu(CLoadAudioPluginAction& action, Audio::Plugin::IAudioPlugin& plugin)
{
  CCellMacroMapping& mapping = action.GetMapping();
  const CParamsMappingTable* table =
      CParamsMappingTable::From(&mapping.bindings.mapping->GetValue());
  std::vector<SCellMenuEntry> children;
  children.push_back(Item("Map All Params", [&action] { (void)action.MapAllParameters(); }));
  // The state is copied into the lambda, so choosing the entry sets the opposite of what the menu
  // showed, even if learn mode changed in the meantime.
  const bool learning = action.IsLearnMode();
  children.push_back(Item(learning ? "Learn Mode (On)" : "Learn Mode (Off)",
                          [&action, learning] { action.SetLearnMode(!learning); }, true, learning));
  // Index -1 makes the toggle remove every mapping of this cell, leaving those of other cells in
  // the table.
  children.push_back(Item("Reset All Assignments", [&mapping] { (void)mapping.LearnParameter(-1); }));
  children.push_back(Separator());
  auto& params = plugin.GetAudioProcessor().GetParameters();
  const int count = params.GetCount();
  std::vector<SCellMenuEntry> items;
  bool anyMapped = false;
  // Stopping at kMaxListItems avoids building entries that AppendLongList would drop. Its return
  // value is therefore never true here, and the hint below is decided from count instead.
  for (int i = 0; i < std::min(count, kMaxListItems); ++i)
  {
    // A null parameter still gets an entry with empty text, which toggles its own index i like any
    // other.
    const DataModel::ICaptureParam* param = params.GetAt(i);
    std::string text = param != nullptr && param->GetInfo().GetName() != nullptr ? param->GetInfo().GetName() : "";
    // The display name is added only when it differs: a name "P1" displayed as "Cutoff" reads
    // "P1/Cutoff", while equal names are shown once.
    if (param != nullptr)
      if (const std::string display = DataModel::Objects::CDynamicDisplayName(param->GetInfo()).Get(); display != text)
        text += "/" + display;
    const int macro = MappedMacro(table, action.GetPluginIndex(), i);
    if (macro >= 0)
    {
      // The table can hold more lists than the action has macros. With 4 macros, a parameter in
      // list 5 has no control to name and reads " (Assign # 5)", counted from zero.
      const auto& macros = mapping.bindings.macros;
      const DataModel::ICaptureParam* control = macro < static_cast<int>(macros.size()) ? macros[macro] : nullptr;
      text += control != nullptr && control->GetInfo().GetName() != nullptr
                  ? " (" + std::string(control->GetInfo().GetName()) + ")"
                  : " (Assign # " + std::to_string(macro) + ")";
      anyMapped = true;
    }
    items.push_back(Item(std::move(text), [&action, i] { action.ToggleMappingFromMenu(i); }, true, macro >= 0));
  }
  (void)AppendLongList(children, std::move(items));
  if (count > kMaxListItems)
  {
    SCellMenuEntry more;
    more.kind = EKind::kText;
    more.text = "More Params Available... Use learn!";
    children.push_back(std::move(more));
  }
  // A plug-in without parameters gets the sub-menu disabled as a whole. The check mark reflects
  // only the parameters listed above, up to kMaxListItems.
  return SubMenu("Params Map", std::move(children), count > 0, anyMapped);
}

// Ratio and quality are set by one call, so each entry changes one of them and passes the other
// back as it was when the menu was built.
SCellMenuEntry RealtimeMenu(CLoadAudioPluginAction& action, const IAudioPluginPropertyValue& value)
{
  const double rate = action.GetSampleRate();
  const double ratio = value.GetOversamplingRatio();
  const int quality = value.GetOversamplingQuality();
  std::vector<SCellMenuEntry> children;
  const struct
  {
    const char* format;
    double ratio;
  } ratios[] = {{"None (%.0f Hz)", 1}, {"2x (%.0f Hz)", 2}, {"4x (%.0f Hz)", 4}, {"8x (%.0f Hz)", 8}, {"16x (%.0f Hz)", 16}};
  // At a rate of 48000 the 4x entry reads "4x (192000 Hz)". r is captured by value because the
  // table is gone once this function returns. The comparison is exact, so a ratio outside the
  // table, such as 3, checks no entry.
  for (const auto& r : ratios)
    children.push_back(Item(Hz(r.format, r.ratio * rate),
                            [&action, r, quality] { action.SetRealtimeOversampling(r.ratio, quality); }, true,
                            ratio == r.ratio));
  children.push_back(Separator());
  const char* const qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
  for (int q = 0; q < 3; ++q)
    children.push_back(
        Item(qualities[q], [&action, ratio, q] { action.SetRealtimeOversampling(ratio, q); }, true, quality == q));
  // Only the ratio decides the check mark; a changed quality at ratio 1 leaves it off.
  return SubMenu("Oversampling (Realtime)", std::move(children), true, ratio != 1);
}

// Works like the realtime menu but with two more values: ratio 0 and quality -1 each mean
// following the realtime setting, independently of one another.
SCellMenuEntry OfflineMenu(CLoadAudioPluginAction& action, const IAudioPluginPropertyValue& value)
{
  const double rate = action.GetSampleRate();
  const double ratio = value.GetOfflineOversamplingRatio();
  const int quality = value.GetOfflineOversamplingQuality();
  std::vector<SCellMenuEntry> children;
  const struct
  {
    const char* format;
    double ratio;
    // Used for the label only, while ratio is what gets stored. With a rate of 44100 and realtime
    // at 2x, the first entry shows 88200 Hz yet sets ratio 0.
    double frequencyRatio;
  } ratios[] = {{"Same As Realtime (%.0f Hz)", 0, value.GetOversamplingRatio()},
                {"None (%.0f Hz)", 1, 1},
                {"2x (%.0f Hz)", 2, 2},
                {"4x (%.0f Hz)", 4, 4},
                {"8x (%.0f Hz)", 8, 8},
                {"16x (%.0f Hz)", 16, 16}};
  for (const auto& r : ratios)
    children.push_back(Item(Hz(r.format, r.frequencyRatio * rate),
                            [&action, r, quality] { action.SetOfflineOversampling(r.ratio, quality); }, true,
                            ratio == r.ratio));
  children.push_back(Separator());
  const char* const realtimeQuality[] = {" (Fast)", " (Normal)", " (Best)"};
  const int realtime = value.GetOversamplingQuality();
  std::string same = "Same As Realtime";
  // The range test guards the array index; a realtime quality outside 0 to 2 leaves the text
  // without a suffix.
  if (realtime >= 0 && realtime <= 2)
    same += realtimeQuality[realtime];
  children.push_back(Item(same, [&action, ratio] { action.SetOfflineOversampling(ratio, -1); }, true, quality == -1));
  const char* const qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
  for (int q = 0; q < 3; ++q)
    children.push_back(
        Item(qualities[q], [&action, ratio, q] { action.SetOfflineOversampling(ratio, q); }, true, quality == q));
  // Checked as soon as either setting departs from following realtime, so an explicit ratio of 1
  // is marked too.
  return SubMenu("Oversampling (Offline)", std::move(children), true, ratio != 0 || quality != -1);
}

// In these calls port -1 stands for all ports, channel 0 for all channels, and channel -1 in a
// query for any channel. Other port numbers are positions in config.midiInputPorts.
SCellMenuEntry MIDIInputMenu(CLoadAudioPluginAction& action)
{
  const auto& ports = action.GetConfig().midiInputPorts;
  std::vector<SCellMenuEntry> children;
  const bool any = action.IsMIDIInputRouted(-1, -1);
  // Starting from the port list keeps "All Inputs" unchecked when there are no ports, where the
  // loop alone would leave it true. A port counts once any of its channels is routed.
  bool all = !ports.empty();
  for (int p = 0; p < static_cast<int>(ports.size()); ++p)
    all = all && action.IsMIDIInputRouted(p, -1);
  children.push_back(Item("None", [&action] { action.RemoveMIDIInputs(-1); }, true, !any));
  children.push_back(Item("All Inputs", [&action] { action.AddMIDIInput(-1, 0); }, true, all));
  children.push_back(Separator());
  for (int p = 0; p < static_cast<int>(ports.size()); ++p)
  {
    const bool routed = action.IsMIDIInputRouted(p, -1);
    std::vector<SCellMenuEntry> channels;
    // Removes the routes of this port alone, unlike the outer "None", which passes -1.
    channels.push_back(Item("None", [&action, p] { action.RemoveMIDIInputs(p); }, true, !routed));
    channels.push_back(
        Item("All Channels", [&action, p] { action.AddMIDIInput(p, 0); }, true, action.IsMIDIInputRouted(p, 0)));
    channels.push_back(Separator());
    // Channels are numbered from 1 to 16 because 0 is taken by "All Channels". These entries
    // toggle, so several channels of one port can be chosen one after the other.
    for (int channel = 1; channel <= 16; ++channel)
      channels.push_back(Item("Channel " + std::to_string(channel),
                              [&action, p, channel] { action.ToggleMIDIInputChannel(p, channel); }, true,
                              action.IsMIDIInputRouted(p, channel)));
    children.push_back(SubMenu(ports[static_cast<size_t>(p)], std::move(channels), true, routed));
  }
  return SubMenu("MIDI Input", std::move(children), true, any);
}

// The same scheme as for inputs without the channel level: ports are direct entries that toggle,
// and -1 addresses all of them.
SCellMenuEntry MIDIOutputMenu(CLoadAudioPluginAction& action)
{
  const auto& ports = action.GetConfig().midiOutputPorts;
  std::vector<SCellMenuEntry> children;
  const bool any = action.IsMIDIOutputRouted(-1);
  bool all = !ports.empty();
  for (int p = 0; p < static_cast<int>(ports.size()); ++p)
    all = all && action.IsMIDIOutputRouted(p);
  children.push_back(Item("None", [&action] { action.RemoveMIDIOutputs(-1); }, true, !any));
  children.push_back(Item("All Outputs", [&action] { action.AddMIDIOutput(-1); }, true, all));
  children.push_back(Separator());
  for (int p = 0; p < static_cast<int>(ports.size()); ++p)
    children.push_back(Item(ports[static_cast<size_t>(p)], [&action, p] { action.ToggleMIDIOutput(p); }, true,
                            action.IsMIDIOutputRouted(p)));
  return SubMenu("MIDI Output", std::move(children), true, any);
}

} // namespace

bool AppendLongList(std::vector<SCellMenuEntry>& menu, std::vector<SCellMenuEntry> items)
{
  // Cutting comes before splitting, so a full list makes at most 8000 / 20 = 400 sub-menus.
  const bool cut = static_cast<int>(items.size()) > kMaxListItems;
  if (cut)
    items.resize(kMaxListItems);
  if (static_cast<int>(items.size()) <= kItemsPerSubMenu)
  {
    for (auto& item : items)
      menu.push_back(std::move(item));
    return cut;
  }
  // 45 items become sub-menus of 20, 20 and 5, titled after items 0, 20 and 40; std::min keeps the
  // last one within the list.
  for (size_t start = 0; start < items.size(); start += kItemsPerSubMenu)
  {
    const size_t end = std::min(items.size(), start + kItemsPerSubMenu);
    // The title has to be read before the inner loop moves the first item away, and likewise each
    // checked flag before its own item is moved.
    SCellMenuEntry sub = SubMenu(items[start].text + " ...", {});
    for (size_t i = start; i < end; ++i)
    {
      sub.checked = sub.checked || items[i].checked;
      sub.children.push_back(std::move(items[i]));
    }
    menu.push_back(std::move(sub));
  }
  return cut;
}

// The order of the tests below is the order of the menu. A cell can be empty, hosted with a value
// but no loaded plug-in, or loaded, and most entries depend on which of these holds.
std::vector<SCellMenuEntry> Build(CLoadAudioPluginAction& action)
{
  std::vector<SCellMenuEntry> menu;
  const IAudioPluginPropertyValue* value = action.GetCellValue();
  const bool hosted = value != nullptr;
  Audio::Plugin::IAudioPlugin* plugin = action.GetMapping().GetLoadedPlugin();
  const bool loaded = plugin != nullptr;
  const auto& config = action.GetConfig();
  if (hosted && loaded && action.GetEditorFactory() != nullptr)
  {
    const bool shown = action.IsEditorShown();
    menu.push_back(Item(shown ? "Hide Editor" : "Show Editor",
                        [&action, shown] { action.ShowEditorOrLoadError(!shown, true); }));
  }
  // Takes the place of the editor entry when the plug-in did not load; the same call then serves
  // to show the load error.
  if (hosted && !loaded)
    menu.push_back(Item("More Info", [&action] { action.ShowEditorOrLoadError(true, true); }));
  if (hosted && !loaded && action.CanRelocate())
    menu.push_back(Item("Relocate...", [&action] { (void)action.RelocatePlugin(); }));
  // Stays visible but disabled while nothing is loaded. Testing loaded first also keeps the null
  // plug-in from being dereferenced.
  if (hosted)
    menu.push_back(Item("Bypass", [&action] { action.ToggleBypass(); }, loaded,
                        loaded && plugin->GetAudioProcessor().IsBypassed()));
  if (loaded)
  {
    menu.push_back(PresetsMenu(action, *plugin));
    menu.push_back(Item("Cut", [&action] { action.CutPlugin(); }));
    if (config.copyPasteEnabled)
      menu.push_back(Item("Copy", [&action] { action.CopyPlugin(); }));
    if (action.HasCellFiles())
      menu.push_back(Item("Save As...", [&action] { action.SaveCellAs(); }));
    if (action.GetEditorFactory() != nullptr && !config.showEditorParamId.empty())
      menu.push_back(Item("Center Editor", [&action] { action.CenterEditor(); }));
  }
  if (hosted)
    menu.push_back(Separator());
  // files is used only during this call; the entries it builds get a callback that holds the
  // action and receives the path.
  if (const CCellFilesMenu* files = action.GetCellFilesMenu(); files != nullptr && action.CanLoadFiles())
    menu.push_back(files->Build(action.GetSelectedCellFile(),
                                [&action](const std::string& path) { action.LoadCellFile(path.c_str()); }));
  if (action.CanLoadFiles())
    AddLoadFileEntries(action, menu);
  if (config.copyPasteEnabled)
  {
    // Unlike entries that are left out, paste is shown disabled when the clipboard holds nothing
    // usable.
    menu.push_back(Item("Paste", [&action] { (void)action.PastePlugin(); }, action.CanPaste()));
    if (action.GetMapping().bindings.mapping != nullptr)
      menu.push_back(Item("Paste with Map", [&action] { (void)action.PastePluginWithMap(); }, action.CanPasteWithMap()));
  }
  if (hosted)
    menu.push_back(Item("Remove Plug-in", [&action] { action.RemovePlugin(); }));
  // Inside a host the scan could only refuse: no entry offers it there.
  if (action.CanScan())
    menu.push_back(Item("Scan Plug-Ins...", [&action] { action.ScanPlugins(); }));
  menu.push_back(Separator());
  if (loaded)
  {
    // The first test is what ParamsMapMenu relies on. The second is needed because table entries
    // are matched by plug-in index, and -1 identifies no cell.
    if (action.GetMapping().bindings.mapping != nullptr && action.GetPluginIndex() != -1)
      menu.push_back(ParamsMapMenu(action, *plugin));
    if (action.HasMIDIRouting())
    {
      if (!config.midiInputPorts.empty())
        menu.push_back(MIDIInputMenu(action));
      if (!config.midiOutputPorts.empty())
        menu.push_back(MIDIOutputMenu(action));
    }
    menu.push_back(Item("Audio I/O...", [&action] { action.EditAudioIO(); }));
    // value is dereferenced on the strength of loaded alone, which holds because GetLoadedPlugin
    // takes the plug-in from the cell's value.
    menu.push_back(RealtimeMenu(action, *value));
    menu.push_back(OfflineMenu(action, *value));
    // Options are an optional interface of the value; when the query gives null the entry is left
    // out. The check mark is the inverse of HasInfiniteTail.
    if (const auto* options = static_cast<const Audio::PluginHost::IAudioProcessingOptions*>(
            value->GetInterface(Audio::PluginHost::IAudioProcessingOptions::GetInterfaceId())))
      menu.push_back(Item("Suspend On Silence", [&action] { action.ToggleSuspendOnSilence(); }, true,
                          !options->HasInfiniteTail()));
    menu.push_back(Item("Capture As Impulse", [&action] { (void)action.CaptureAsImpulse(); }));
    menu.push_back(Separator());
    if (!config.customNameStringId.empty() && !config.nameStringId.empty() && action.CanRename())
      menu.push_back(Item("Rename...", [&action] { action.Rename(); }));
    if (action.HasColor())
      menu.push_back(Item("Select Color...", [&action] { action.SelectColor(); }));
  }
  if (config.trackUndoOffered)
  {
    const bool on = action.IsUndoTrackingOn();
    menu.push_back(Item("Track Undo", [&action, on] { action.SetUndoTracking(!on); }, true, on));
  }
  for (const auto& extra : action.GetExtraEntries())
  {
    // An extra entry without an action stands for a separator.
    if (extra.action == nullptr)
    {
      menu.push_back(Separator());
      continue;
    }
    const char* name = extra.action->GetInfo().GetName();
    // Copying the pointer keeps the lambda independent of the loop variable extra.
    DataModel::Objects::IConstAction* run = extra.action;
    // A check parameter marks the entry when its value lies above its minimum, so for a range of 0
    // to 1 anything over 0 counts as on.
    menu.push_back(Item(name != nullptr ? name : "", [run] { run->Execute(); }, true,
                        extra.check != nullptr && extra.check->GetValue() > extra.check->GetInfo().GetMin()));
  }
  return menu;
}

namespace {

// Holds a reference, not a copy, so the entry must neither move nor be destroyed before the
// command last runs.
class CEntryCommand : public Core::ICommand
{
public:
  explicit CEntryCommand(const SCellMenuEntry& entry) : m_entry(entry) {}
  void Execute() override
  {
    // An entry may have no run, and calling an empty std::function would throw.
    if (m_entry.run)
      m_entry.run();
  }

private:
  const SCellMenuEntry& m_entry;
};

} // namespace

// The recursion passes children by reference, so commands at any depth point into the caller's
// tree and not into temporaries.
void Fill(const std::vector<SCellMenuEntry>& entries, GUI::IMenu& menu)
{
  for (const SCellMenuEntry& entry : entries)
  {
    int index = -1;
    switch (entry.kind)
    {
    // continue skips the state calls below, which have no meaning for a separator.
    case EKind::kSeparator:
      (void)menu.AddSeparator();
      continue;
    case EKind::kSubMenu:
    {
      // The sub-menu is filled before it is handed to menu, which owns it from then on.
      auto* sub = new GUI::CMenu(entry.text.c_str());
      Fill(entry.children, *sub);
      index = menu.AddSubMenu(sub, 1);
      break;
    }
    case EKind::kText:
      index = menu.AddItem(entry.text.c_str(), nullptr);
      break;
    case EKind::kItem:
    {
      auto* action = new DataModel::Objects::CAction(new CEntryCommand(entry), true);
      // The name is set on the action itself, as AddAction is given no text.
      action->GetWritableInfo().SetName(entry.text.c_str());
      index = menu.AddAction(action, 1, nullptr);
      break;
    }
    }
    // A negative index means there is no item whose state could be set.
    if (index >= 0)
    {
      menu.SetItemEnabled(index, entry.enabled);
      menu.SetItemChecked(index, entry.checked);
    }
  }
}

} // namespace Korva::AppEngine::HostingActions::CellMenu
