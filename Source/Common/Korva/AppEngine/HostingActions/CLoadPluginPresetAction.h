#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/HostingActions/CDeferredRun.h"
#include "Korva/AppEngine/HostingActions/CFollowedPlugin.h"
#include "Korva/Core/Events/TCommand.h"

#include <string>

namespace Korva::Audio::Plugin {
class IPresetsManager;
} // namespace Korva::Audio::Plugin

namespace Korva::AppEngine::HostingActions {

// Loads the preset file a skin string names into the plug-in of a cell,
// through the plug-in's presets manager (built-in plug-ins have one; hosted
// VST, VST3 and Audio Unit plug-ins have none and are left alone). With
// sync_path the string follows the manager's current preset file, written on
// the model's thread after each of the manager's notifications.
class CLoadPluginPresetAction : public CBaseCustomAction
{
public:
  CLoadPluginPresetAction(std::string pluginPropertyId, std::string presetPathStringId, bool syncPath);
  CLoadPluginPresetAction(const CLoadPluginPresetAction&) = delete;
  CLoadPluginPresetAction& operator=(const CLoadPluginPresetAction&) = delete;
  ~CLoadPluginPresetAction() override { Disconnect(); }

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void Execute() override;

private:
  static Audio::Plugin::IPresetsManager* ManagerOf(Audio::Plugin::IAudioPlugin* plugin);
  void OnPluginChanged();
  // Any thread.
  void OnPresetChanged() { m_updateRun.Notify(); }
  void UpdatePresetPath();
  void Unfollow();

  const std::string m_pluginPropertyId;
  const std::string m_presetPathStringId;
  const bool m_syncPath;
  DataModel::IConstCaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_path = nullptr;
  CFollowedPlugin m_followed;
  Core::TCommand<CLoadPluginPresetAction> m_onPluginChanged{this, &CLoadPluginPresetAction::OnPluginChanged};
  Core::TCommand<CLoadPluginPresetAction> m_onPresetChanged{this, &CLoadPluginPresetAction::OnPresetChanged};
  Core::TCommand<CLoadPluginPresetAction> m_updatePresetPath{this, &CLoadPluginPresetAction::UpdatePresetPath};
  CDeferredRun m_updateRun{m_updatePresetPath};
};

// "PluginHost::LoadPluginPreset".
class CLoadPluginPresetActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLoadPluginPresetActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Korva::AppEngine::HostingActions
