/*
 * Binds the editor's actions to the code that carries them out. Construction gives each action its
 * target method and caption and enters it in one table, which Find searches by identifier. The
 * target methods hold no logic: they forward to the editor or to its presets object, as do the
 * tests for whether an action is enabled. Changes travel the other way, from the presets' events
 * through m_presetListener to m_presetState, the state event of the save and revert actions.
 */
#include "Korva/AppEngine/PluginEditor/CEditorActions.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"

#include <cstring>

namespace Korva::Audio::Plugin {

// Only the asynchronous actions are set up here, as they need the editor and the capture; the
// plain ones get their targets from the initialisers in the class.
CEditorActions::CEditorActions(CAudioPluginSkinGUI& editor, Core::ICapture* capture)
    : m_editor(editor), m_openMenu(this, &CEditorActions::OpenMenu, &editor, capture),
      m_openPresetsMenu(this, &CEditorActions::OpenPresetsMenu, &editor, capture),
      m_loadPreset(this, &CEditorActions::LoadPreset, &editor, capture),
      m_nextPreset(this, &CEditorActions::NextPreset, &editor, capture),
      m_previousPreset(this, &CEditorActions::PreviousPreset, &editor, capture),
      m_displayAbout(this, &CEditorActions::DisplayAbout, &editor, capture),
      m_revert(this, &CEditorActions::RevertPreset, &editor, capture, &CEditorActions::IsRevertEnabled,
               &CEditorActions::GetPresetStateEvent)
{
  // One listener serves both events: Save depends on the preset's path, Revert on the path and the
  // modified flag.
  editor.GetPresets().GetModifiedChangedEvent().AddListener(m_presetListener);
  editor.GetPresets().GetPresetPathChangedEvent().AddListener(m_presetListener);
  Named("OpenMenu", "", m_openMenu);
  Named("OpenPresetsMenu", "Presets", m_openPresetsMenu);
  Named("LoadPreset", "Load...", m_loadPreset);
  Named("NextPreset", "Next Preset", m_nextPreset);
  Named("PreviousPreset", "Previous Preset", m_previousPreset);
  Named("DisplayAbout", "About", m_displayAbout);
  Named("RevertCurrentPreset", "Revert", m_revert);
  Named("SaveCurrentPreset", "Save", m_save);
  Named("SavePreset", "Save As...", m_saveAs);
  Named("SaveAsDefaultPreset", "Save As User Default", m_saveAsUserDefault);
  // With a null identifier Find cannot return this action; it is reached through GetAll.
  Named(nullptr, "Clear User Default", m_clearUserDefault);
  Named("OpenManual", "User Manual", m_manual);
  Named("OpenWebsite", "Check for Updates", m_website);
  Named("ResetPresetMIDISettings", "Use Global Control Settings", m_useGlobalControls);
  Named("SavePresetMIDISettingsAsGlobal", "Save As Global Control Settings", m_saveGlobalControls);
  Named(nullptr, "Legal Information", m_legal);
  Named(nullptr, "Copy", m_copy);
  Named(nullptr, "Paste", m_paste);
  Named("OpenPresetSettings", "Preset Settings...", m_presetSettings);
  Named("OpenGlobalSettings", "Global Settings...", m_globalSettings);
  Named("gui.Reload", "Reload Skin", m_reload);
}

CEditorActions::~CEditorActions()
{
  // Undoes the two registrations of the constructor. The presets object is used here, so it must
  // outlive this one.
  m_editor.GetPresets().GetModifiedChangedEvent().RemoveListener(&m_presetListener);
  m_editor.GetPresets().GetPresetPathChangedEvent().RemoveListener(&m_presetListener);
}

template <class Action>
Action& CEditorActions::Named(const char* id, const char* caption, Action& action)
{
  // The table keeps bare pointers to the action and the identifier, so pass only members of this
  // object and string literals.
  action.GetWritableInfo().SetName(caption);
  m_all.push_back({id, &action});
  return action;
}

DataModel::Objects::IConstAction* CEditorActions::Find(const char* id) const
{
  if (id == nullptr)
    return nullptr;
  // The match is exact and on the identifier, not the caption: "RevertCurrentPreset" finds
  // m_revert, "Revert" gives null. Null identifiers are skipped first because strcmp must not get
  // one.
  for (const SNamedAction& named : m_all)
    if (named.id != nullptr && std::strcmp(named.id, id) == 0)
      return named.action;
  return nullptr;
}

void CEditorActions::OpenMenu() { m_editor.OpenMenu(); }
void CEditorActions::OpenPresetsMenu() { m_editor.OpenPresetsMenu(); }
void CEditorActions::LoadPreset() { m_editor.GetPresets().LoadPresetWithDialog(); }
void CEditorActions::NextPreset() { m_editor.GetPresets().NextPreset(); }
void CEditorActions::PreviousPreset() { m_editor.GetPresets().PreviousPreset(); }
void CEditorActions::DisplayAbout() { m_editor.DisplayAbout(); }
void CEditorActions::RevertPreset() { m_editor.GetPresets().RevertPreset(); }
void CEditorActions::SaveCurrentPreset() { m_editor.GetPresets().SaveCurrentPreset(); }
void CEditorActions::SavePresetAs() { m_editor.GetPresets().SavePresetAs(); }
void CEditorActions::SaveAsUserDefault() { m_editor.GetPresets().SaveAsUserDefault(); }
void CEditorActions::ClearUserDefault() { m_editor.GetPresets().ClearUserDefault(); }
void CEditorActions::OpenManual() { m_editor.OpenManual(); }
void CEditorActions::OpenWebsite() { m_editor.OpenWebsite(); }
void CEditorActions::UseGlobalControlSettings() { m_editor.UseGlobalControlSettings(); }
void CEditorActions::SaveAsGlobalControlSettings() { m_editor.SaveAsGlobalControlSettings(); }
void CEditorActions::OpenLegalInformation() { m_editor.OpenLegalInformation(); }
void CEditorActions::CopyPreset() { m_editor.GetPresets().CopyPreset(); }
void CEditorActions::PastePreset() { m_editor.GetPresets().PastePreset(); }
void CEditorActions::OpenPresetSettings() { m_editor.ShowPresetSettings(-1); }
void CEditorActions::OpenGlobalSettings() { m_editor.OpenGlobalSettings(); }
void CEditorActions::ReloadSkin() { m_editor.ReloadSkin(); }
bool CEditorActions::IsSaveEnabled() const { return m_editor.GetPresets().IsSaveEnabled(); }
bool CEditorActions::IsSaveAsEnabled() const { return m_editor.GetPresets().IsSaveAsEnabled(); }
bool CEditorActions::IsRevertEnabled() const { return m_editor.GetPresets().IsRevertEnabled(); }
// More than a flag test: with the general clipboard, asking this first imports what other programs
// copied.
bool CEditorActions::CanPastePreset() const { return m_editor.GetPresets().CanPastePreset(); }

} // namespace Korva::Audio::Plugin
