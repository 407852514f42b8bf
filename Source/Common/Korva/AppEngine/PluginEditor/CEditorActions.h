#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"
#include "Korva/DataModel/Objects/Actions/TConstAsyncActionWrapper.h"

#include <vector>

namespace Korva::Core {
class ICapture;
} // namespace Korva::Core

namespace Korva::Audio::Plugin {

class CAudioPluginSkinGUI;

// The editor's named actions, for its menus and for skins ("OpenMenu",
// "SaveCurrentPreset", "gui.Reload" ...): the menus and the about box are
// asynchronous (they run later on the GUI thread, the action holding the
// gesture until then), the others run at once. Each is captioned as menus
// show it. Owned by the editor and living as long as it; GUI thread only.
class CEditorActions
{
public:
  // An action with the identifier skins use for it (null: menus only).
  struct SNamedAction
  {
    const char* id;
    DataModel::Objects::IConstAction* action;
  };

  CEditorActions(CAudioPluginSkinGUI& editor, Core::ICapture* capture);
  CEditorActions(const CEditorActions&) = delete;
  CEditorActions& operator=(const CEditorActions&) = delete;
  ~CEditorActions();

  // Every action of the table, in its order.
  const std::vector<SNamedAction>& GetAll() const { return m_all; }
  // The action of a skin identifier, or null.
  DataModel::Objects::IConstAction* Find(const char* id) const;

private:
  template <class Action>
  Action& Named(const char* id, const char* caption, Action& action);

  // The members the actions run.
  void OpenMenu();
  void OpenPresetsMenu();
  void LoadPreset();
  void NextPreset();
  void PreviousPreset();
  void DisplayAbout();
  void RevertPreset();
  void SaveCurrentPreset();
  void SavePresetAs();
  void SaveAsUserDefault();
  void ClearUserDefault();
  void OpenManual();
  void OpenWebsite();
  void UseGlobalControlSettings();
  void SaveAsGlobalControlSettings();
  void OpenLegalInformation();
  void CopyPreset();
  void PastePreset();
  void OpenPresetSettings();
  void OpenGlobalSettings();
  void ReloadSkin();
  bool IsSaveEnabled() const;
  bool IsSaveAsEnabled() const;
  bool IsRevertEnabled() const;
  bool CanPastePreset() const;
  // Fired when the preset's path or modified state changes, which is what
  // "Save" and "Revert" depend on.
  Core::IEventProvider& GetPresetStateEvent() { return m_presetState; }
  void OnPresetStateChanged() { m_presetState.Notify(); }

  using CAsync = DataModel::Objects::TConstAsyncActionWrapper<CEditorActions>;
  using CPlain = DataModel::Objects::TActionWrapper<CEditorActions>;

  CAudioPluginSkinGUI& m_editor;
  Core::CEventProvider m_presetState;
  Core::TCommand<CEditorActions> m_presetListener{this, &CEditorActions::OnPresetStateChanged};
  CAsync m_openMenu;
  CAsync m_openPresetsMenu;
  CAsync m_loadPreset;
  CAsync m_nextPreset;
  CAsync m_previousPreset;
  CAsync m_displayAbout;
  CAsync m_revert;
  CPlain m_save{this, &CEditorActions::SaveCurrentPreset, &CEditorActions::IsSaveEnabled,
                &CEditorActions::GetPresetStateEvent};
  CPlain m_saveAs{this, &CEditorActions::SavePresetAs, &CEditorActions::IsSaveAsEnabled};
  CPlain m_saveAsUserDefault{this, &CEditorActions::SaveAsUserDefault, &CEditorActions::IsSaveAsEnabled};
  CPlain m_clearUserDefault{this, &CEditorActions::ClearUserDefault};
  CPlain m_manual{this, &CEditorActions::OpenManual};
  CPlain m_website{this, &CEditorActions::OpenWebsite};
  CPlain m_useGlobalControls{this, &CEditorActions::UseGlobalControlSettings};
  CPlain m_saveGlobalControls{this, &CEditorActions::SaveAsGlobalControlSettings};
  CPlain m_legal{this, &CEditorActions::OpenLegalInformation};
  CPlain m_copy{this, &CEditorActions::CopyPreset};
  CPlain m_paste{this, &CEditorActions::PastePreset, &CEditorActions::CanPastePreset};
  CPlain m_presetSettings{this, &CEditorActions::OpenPresetSettings};
  CPlain m_globalSettings{this, &CEditorActions::OpenGlobalSettings};
  CPlain m_reload{this, &CEditorActions::ReloadSkin};
  std::vector<SNamedAction> m_all;
};

} // namespace Korva::Audio::Plugin
