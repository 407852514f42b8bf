#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"
#include "Korva/System/Locks/CPostGate.h"

namespace Korva::Audio::Plugin {

class CEditorPresets;

// The skin action "LoadPresetFile": loads a preset file named by its
// attributes ("file_path", or the string object "file_path_string_id"),
// resolved against the folders of "root_path", with the context
// "load_context" ("Preset" by default). The load is posted to the model's
// thread and runs after the event that triggered the action.
//
// The path comes from a skin or from a string a script or saved data may
// set, so it is loaded only when it lies inside the plug-in's preset
// folders; any other path is reported and not loaded.
class CLoadPresetAction : public AppEngine::CBaseCustomAction
{
public:
  CLoadPresetAction(CEditorPresets& presets, const Containers::IConstNamedAttributes& attributes);
  ~CLoadPresetAction() override;

  void Execute() override;
  bool Connect(AppEngine::IAppModelConnect& model) override;
  void Disconnect() override;

  // The path a run loads: the string object's value or "file_path",
  // normalised and found in the root folders; false when none is allowed.
  bool ResolvePath(Core::CCharString& path) const;

private:
  void DoLoad();

  CEditorPresets& m_presets;
  Core::CCharString m_filePath;
  Core::CCharString m_loadContext;
  Core::CCharString m_filePathStringId;
  System::CPathList m_roots;
  Core::TCommand<CLoadPresetAction> m_load{this, &CLoadPresetAction::DoLoad};
  DataModel::IConstCaptureString* m_string = nullptr;
  System::IThreadInvoker* m_invoker = nullptr;
  // Closed first at destruction: a load still queued then never runs.
  System::CPostGate m_gate;
};

class CLoadPresetActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
  explicit CLoadPresetActionFactory(CEditorPresets& presets) : m_presets(presets) {}
  AppEngine::ICustomActionFactory* Clone() const override { return new CLoadPresetActionFactory(m_presets); }
  AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

private:
  CEditorPresets& m_presets;
};

} // namespace Korva::Audio::Plugin
