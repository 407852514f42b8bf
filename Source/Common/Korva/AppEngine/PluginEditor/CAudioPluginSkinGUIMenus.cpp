// The editor's pop-up menus: the main menu (presets, skins, undo, settings,
// help) and the presets menu (the factory and user banks numbered by MIDI
// bank and program, the program-change settings, the preset commands).
#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include "Korva/AppEngine/PluginEditor/PresetsMenu.h"
#include "Korva/AppEngine/PluginEditor/SkinFolders.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Korva/System/Files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

// Passed as the second argument of AddSubMenu for each submenu made with makeMenu or MakeMenu;
// nothing here deletes a submenu after handing it over.
constexpr int kOwnedByMenu = 1;
// The channel entries run from 1 to this number; the same setting uses 0 for all channels and -1
// for disabled.
constexpr int kChannels = 16;
// As the Linux desktops' file managers and browsers name it.
constexpr const char* kShowInFolder = "Open Containing Folder";

// Null and empty both count as not set, so callers can test a path before they ask the file system
// about it.
bool IsSet(const char* text)
{
  return text != nullptr && text[0] != '\0';
}

// Fills the menu depth first, with the subfolders before the folder's own skins, and returns how
// many skin entries were added at all levels: two skins beside a subfolder of three give 5.
// Subfolders are not counted themselves, so a result of 0 means there is nothing to choose even if
// submenus were added.
int AddSkinFolder(GUI::IMenu& menu, const Containers::IFolder<SkinFile>& folder, const EditorMenuFactory& factory)
{
  int count = 0;
  const auto& subFolders = folder.GetSubFolders();
  for (int i = 0; i < subFolders.GetCount(); ++i)
  {
    GUI::IMenu* subMenu = factory.makeMenu(subFolders.GetAt(i)->GetName());
    count += AddSkinFolder(*subMenu, *subFolders.GetAt(i), factory);
    menu.AddSubMenu(subMenu, kOwnedByMenu);
  }
  const auto& skins = folder.GetItems();
  for (int i = 0; i < skins.GetCount(); ++i)
  {
    const SkinFile skin = skins.GetValue(i);
    // The path is copied into the entry's closure because the skin value ends with this pass of
    // the loop. The factory is captured by reference, so callers must pass one that outlives the
    // menu, as m_menuFactory does, and not a local one.
    const std::string path = skin.path.GetString();
    AddMenuEntry(menu, skin.name.GetString(), [&factory, path] { factory.loadSkin(path.c_str()); });
    ++count;
  }
  return count;
}

} // namespace

// Runs while the editor is still being constructed, as the initialiser of m_menuFactory. The
// closures therefore only capture the editor here and reach the host, the presets and the skin
// loading when they are called.
EditorMenuFactory CAudioPluginSkinGUI::MakeMenuFactory()
{
  EditorMenuFactory factory;
  factory.makeMenu = [this](const char* title) { return m_host->MakeMenu(title); };
  factory.loadPreset = [this](IPreset* preset) { m_presets.LoadPreset(preset); };
  factory.loadSkin = [this](const char* path) { LoadListedSkin(path); };
  return factory;
}

void CAudioPluginSkinGUI::OpenMenu()
{
  m_host->PopUpMenu([this](GUI::IMenu& menu) { BuildMainMenu(menu); });
}

void CAudioPluginSkinGUI::OpenPresetsMenu()
{
  m_host->PopUpMenu([this](GUI::IMenu& menu) { BuildPresetsMenu(menu); });
}

// The editor's connections are read without m_lock here, which holds only on the GUI thread, their
// only writer; the thread annotation is switched off for that reason.
void CAudioPluginSkinGUI::BuildPresetsMenu(GUI::IMenu& menu) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  IPresetsManager* presets = m_presets.GetObjects().presets;
  if (presets == nullptr)
    return;
  const EditorMenuFactory& factory = m_menuFactory;
  Core::TIValue<int>* programChange = m_connections->GetProgramChangeSettings();
  // The setting is -1 when program changes are off, 0 for all channels and 1 to 16 for a single
  // one, so any value from 0 up means on.
  const bool programChangeOn = programChange != nullptr && programChange->GetValue() >= 0;

  // The scan comes before the lists, the counts and the current index are taken, so that they all
  // describe the same set of user presets.
  presets->RescanUserPresets();
  Containers::IVector<IPreset>& factoryPresets = presets->GetFactoryPresets();
  Containers::IVector<IPreset>& userPresets = presets->GetUserPresets();
  // With both banks empty, a disabled entry says so in place of the list.
  if (factoryPresets.GetCount() == 0 && userPresets.GetCount() == 0)
    menu.SetItemEnabled(menu.AddItem("(None)", nullptr), false);
  // This index runs through the factory presets first and then the user presets. Once the factory
  // bank is listed, its count is taken off to give a position in the user bank: with 10 factory
  // presets, 12 becomes 2, while 3 becomes -7, which is no position there, so a current factory
  // preset is not taken for a user one.
  int current = presets->GetCurrentPresetIndex();
  // Factory presets are bank 0 and user presets bank 1, or -1 for both while program changes are
  // off. The user bank stays 1 even when there are no factory presets.
  const int bank = programChangeOn ? 0 : -1;
  if (factoryPresets.GetCount() > 0)
  {
    if (m_options.factoryPresetsLayout != 0)
      AddPresetFolderItems(menu, presets->GetFactoryPresetsFolder(), factoryPresets, bank, 0, 0, current, false, factory);
    else
      AddPresetFolderSubmenu(menu, presets->GetFactoryPresetsFolder(), factoryPresets, bank, 0, 0, current, factory);
    current -= factoryPresets.GetCount();
  }
  AddPresetFolderItems(menu, presets->GetUserPresetsFolder(), userPresets, programChangeOn ? 1 : -1, 0, 0, current,
                       true, factory);
  menu.AddSeparator();

  // Without this setting the channel submenu and the two event switches below are all left out.
  if (programChange != nullptr)
  {
    GUI::IMenu* channels = m_host->MakeMenu("MIDI Program Change");
    // Read once for the check marks, so at most one of the entries below is checked. Each entry
    // captures its channel number by value, since the loop variable is gone by the time the user
    // picks one.
    const int channel = programChange->GetValue();
    AddMenuEntry(*channels, "Disabled", [this] { SetProgramChangeChannel(-1); }, true, channel == -1);
    AddMenuEntry(*channels, "All Channels", [this] { SetProgramChangeChannel(0); }, true, channel == 0);
    for (int i = 1; i <= kChannels; ++i)
    {
      char title[32];
      std::snprintf(title, sizeof title, "Channel %d", i);
      AddMenuEntry(*channels, title, [this, i] { SetProgramChangeChannel(i); }, true, channel == i);
    }
    menu.AddSubMenu(channels, kOwnedByMenu);
    if (IMIDIController* controller = m_connections->GetMIDIController())
    {
      menu.AddSeparator();
      // The entry reads the controller's state when it is picked, not when the menu was built, and
      // flips it. While program changes are off it is shown disabled and unchecked, but the
      // controller keeps its own setting. The closure holds the plain pointer, so the controller
      // must outlive the menu.
      AddMenuEntry(
          menu, "Send Bank Select Events",
          [controller] { controller->SetMIDIOutForBankSelectEnabled(!controller->GetMIDIOutForBankSelectEnabled()); },
          programChangeOn, programChangeOn && controller->GetMIDIOutForBankSelectEnabled());
      AddMenuEntry(
          menu, "Send Program Change Events",
          [controller] {
            controller->SetMIDIOutForProgramChangeEnabled(!controller->GetMIDIOutForProgramChangeEnabled());
          },
          programChangeOn, programChangeOn && controller->GetMIDIOutForProgramChangeEnabled());
    }
    menu.AddSeparator();
  }
  AddNavigationMenu(menu);
  if (m_presets.GetObjects().state != nullptr)
    AddPresetCommands(menu);
}

// The cycling of next and previous preset, and the setups of the MIDI
// messages that step presets and banks, each checked while its message is
// followed.
void CAudioPluginSkinGUI::AddNavigationMenu(GUI::IMenu& menu) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  Core::TIValue<bool>* cycle = m_connections->GetPresetNavigationSettings();
  const bool presetTriggers = m_triggerSetups[kNextPresetSetup].action != nullptr ||
                              m_triggerSetups[kPreviousPresetSetup].action != nullptr;
  // The cycle setting and the two preset setups decide whether the submenu appears; the bank
  // setups are not asked.
  if (cycle == nullptr && !presetTriggers)
    return;
  GUI::IMenu* navigation = m_host->MakeMenu("Next/Previous Navigation");
  if (cycle != nullptr)
  {
    AddMenuEntry(*navigation, "Next/Prev Preset Cycle In Current Bank",
                 [cycle] { cycle->SetValue(!cycle->GetValue()); }, true, cycle->GetValue());
    navigation->AddSeparator();
  }
  // Follows the order of ETriggerSetup: next and previous preset, then next and previous bank. The
  // setting is read only where an action exists, because an empty slot has a null one.
  for (const STriggerSetup& setup : m_triggerSetups)
    if (setup.action != nullptr)
    {
      // Kept by the editor until the next connection; the menu ends first.
      const int entry = navigation->AddAction(setup.action.get(), 0, nullptr);
      navigation->SetItemChecked(entry, setup.setting->IsMIDIEnabled());
    }
  menu.AddSubMenu(navigation, kOwnedByMenu);
  menu.AddSeparator();
}

// The desktop opens the page, file or folder (inside a host through its
// portal, in the standalone program through its opener): when it did not,
// the log tells the user why nothing opened.
void CAudioPluginSkinGUI::OpenOrReport(const char* path, const char* application) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  const System::COpenReport report = m_opener(path, application);
  Core::IMessageLog* log = m_host != nullptr ? m_host->GetMessageLog() : nullptr;
  // An opener that fails without giving a reason leaves no message, and neither does a host
  // without a log.
  if (report.opened || report.failure.empty() || log == nullptr)
    return;
  const std::string text = std::string("'") + path + "' was not opened: " + report.failure;
  log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

// The standalone program's shell is named "App".
bool CAudioPluginSkinGUI::IsStandaloneShell() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // No connection or no format name counts as not standalone; the null test must come before the
  // comparison.
  const char* format = m_connections != nullptr ? m_connections->GetFormatName() : nullptr;
  return format != nullptr && std::strcmp(format, "App") == 0;
}

// GUI thread, inside BuildPresetsMenu: the connections stay while the menu is built.
void CAudioPluginSkinGUI::AddPresetCommands(GUI::IMenu& menu) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // The closures below capture this reference, which is bound to the editor's member, so they stay
  // valid after this function returns, for as long as the editor lives.
  CEditorPresets& presets = m_presets;
  // An empty path leaves out the folder entry. The entry keeps its own copy, so it opens the
  // preset that was current when the menu was built.
  const std::string current = presets.GetPresetAbsolutePath();
  // The standalone program starts the file manager itself; a plug-in inside
  // its host's process asks the desktop portal (System::RevealInTheDesktop).
  if (!current.empty())
    AddMenuEntry(menu, kShowInFolder, [this, current] { OpenOrReport(current.c_str(), "Finder"); });
  AddMenuEntry(menu, "Load...", [&presets] { presets.LoadPresetWithDialog(); });
  // The enabled states here and below are those at the time the menu is built; they are worked out
  // again for the next menu.
  AddMenuEntry(menu, "Revert", [&presets] { presets.RevertPreset(); }, presets.IsRevertEnabled());
  AddMenuEntry(menu, "Save", [&presets] { presets.SaveCurrentPreset(); }, presets.IsSaveEnabled());
  AddMenuEntry(menu, "Save As...", [&presets] { presets.SavePresetAs(); }, presets.IsSaveAsEnabled());
  menu.AddSeparator();
  AddMenuEntry(menu, "Copy", [&presets] { presets.CopyPreset(); });
  AddMenuEntry(menu, "Paste", [&presets] { presets.PastePreset(); }, presets.CanPastePreset());
  menu.AddSeparator();
  AddMenuEntry(menu, "Save As User Default", [&presets] { presets.SaveAsUserDefault(); }, presets.IsSaveAsEnabled());
  AddMenuEntry(menu, "Clear User Default", [&presets] { presets.ClearUserDefault(); });
}

void CAudioPluginSkinGUI::AddSkinsMenu(GUI::IMenu& menu)
{
  const EditorMenuFactory& factory = m_menuFactory;
  if (const IAudioPluginDataPath* paths = m_presets.GetObjects().paths)
  {
    // These lists end with this block; the entries made from them survive because each holds a
    // copy of its path.
    CSkinFolder factorySkins("Factory");
    CSkinFolder userSkins("User");
    const int factoryCount = ListSkinFolder(paths->GetFactorySkinsFolder(), factorySkins, false);
    const int userCount = ListSkinFolder(paths->GetUserSkinsFolder(), userSkins, true);
    // The folder is added inside the condition, after the count was tested, so an empty one adds
    // neither submenus nor a separator.
    if (factoryCount > 0 && AddSkinFolder(menu, factorySkins, factory) > 0)
      menu.AddSeparator();
    if (userCount > 0 && AddSkinFolder(menu, userSkins, factory) > 0)
      menu.AddSeparator();
  }
  const bool global = m_values.useGlobalSkin;
  // While the global skin is in use this entry is checked and disabled, and saving the preset's
  // skin as the global one is disabled too.
  AddMenuEntry(menu, "Use Global Skin", [this] { UseGlobalSkin(); }, !global, global);
  AddMenuEntry(menu, "Load...", [this] { ChooseAndLoadSkin(); });
  menu.AddSeparator();
  AddMenuEntry(menu, "Save As Global Skin", [this] { SaveAsGlobalSkin(); }, !global);
}

void CAudioPluginSkinGUI::BuildMainMenu(GUI::IMenu& menu)
{
  // BuildPresetsMenu adds nothing without a presets manager, so the test here avoids an empty
  // submenu.
  if (m_presets.GetObjects().presets != nullptr)
  {
    GUI::IMenu* presetsMenu = m_host->MakeMenu("Presets");
    BuildPresetsMenu(*presetsMenu);
    menu.AddSubMenu(presetsMenu, kOwnedByMenu);
    menu.AddSeparator();
  }
  if (m_options.skinChoiceEnabled)
  {
    GUI::IMenu* skins = m_host->MakeMenu("Preset Skin");
    AddSkinsMenu(*skins);
    menu.AddSubMenu(skins, kOwnedByMenu);
    menu.AddSeparator();
  }
  // Both entries hold the plain history pointer, so the history must outlive the menu. Without a
  // history there are no undo entries.
  if (Serialization::IHistoryManager* history = History())
  {
    AddMenuEntry(menu, "Undo", [history] { history->Undo(); }, history->CanUndo());
    AddMenuEntry(menu, "Redo", [history] { history->Redo(); }, history->CanRedo());
    menu.AddSeparator();
  }
  AddMenuEntry(menu, "Preset Settings...", [this] { ShowPresetSettings(-1); });
  AddMenuEntry(menu, "Global Settings...", [this] { OpenGlobalSettings(); });
  menu.AddSeparator();
  const IAudioPluginDataPath* paths = m_presets.GetObjects().paths;
  // The tests run from left to right, so the file system is asked only about a path that is
  // neither null nor empty; a manual that is not found gives no entry.
  if (paths != nullptr && IsSet(paths->GetManualFilePath()) && System::FileExists(paths->GetManualFilePath()))
    AddMenuEntry(menu, "User Manual", [this] { OpenManual(); });
  const DSP::IConstFilterProductInfo* product = m_presets.GetObjects().product;
  // The maker must match this text exactly. A null product or maker leaves out the entry together
  // with its separator.
  if (product != nullptr && product->GetMaker() != nullptr && std::strcmp(product->GetMaker(), "Vantrel Audio") == 0)
  {
    AddMenuEntry(menu, "Check for Updates", [this] { OpenWebsite(); });
    menu.AddSeparator();
  }
  if (paths != nullptr && IsSet(paths->GetLegalFolder()) && System::FileExists(paths->GetLegalFolder()))
    AddMenuEntry(menu, "Legal Information", [this] { OpenLegalInformation(); });
  AddMenuEntry(menu, "About", [this] { DisplayAbout(); });
}

// Takes -1 for disabled, 0 for all channels or 1 to 16, and passes the value on without checking
// the range. Without a connection nothing changes.
void CAudioPluginSkinGUI::SetProgramChangeChannel(int channel) KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (m_connections == nullptr)
    return;
  if (Core::TIValue<int>* programChange = m_connections->GetProgramChangeSettings())
    programChange->SetValue(channel);
  IAudioPluginDefaultSettings* globals = Globals();
  // Only the standalone program also keeps the channel in the global settings; elsewhere the
  // change stays in the plug-in's own setting. A failed save is shown to the user, and the values
  // already set are not taken back.
  if (globals != nullptr && IsStandaloneShell())
  {
    globals->SetProgramChangeChannel(channel);
    if (!globals->Save())
      m_host->ShowError("Could not save the global settings.", "Error");
  }
}

void CAudioPluginSkinGUI::ChooseAndLoadSkin()
{
  // Both old values are copied before the global flag is cleared and the chooser runs, because
  // either step can change them.
  const Core::CCharString oldSkin = m_values.skinFile;
  const bool oldGlobal = m_values.useGlobalSkin;
  SetValue([](CEditorGUIState& values, const void*) { values.useGlobalSkin = false; }, nullptr);
  if (!ChooseSkinFile())
  {
    // The chooser failed and left the skin file as it was, so only the global flag has to be put
    // back; the preset is not marked modified and no history step is requested.
    if (m_values.skinFile == oldSkin)
    {
      // SetValue takes a plain function pointer, so the lambda cannot capture anything; the old
      // value reaches it through the untyped argument, whose real type must match the cast.
      SetValue([](CEditorGUIState& values, const void* a) { values.useGlobalSkin = *static_cast<const bool*>(a); },
               &oldGlobal);
      return;
    }
    SetValue([](CEditorGUIState& values, const void* a) { values.skinFile = *static_cast<const Core::CCharString*>(a); },
             &oldSkin);
    if (!LoadSkin(false))
    {
      SetValue([](CEditorGUIState& values, const void* a) { values.useGlobalSkin = *static_cast<const bool*>(a); },
               &oldGlobal);
      return;
    }
  }
  SetModified(true);
  RequestHistoryStep();
}

} // namespace Korva::Audio::Plugin
