/*
 * Loads a preset file into a cell's plug-in and, with path syncing on, writes the plug-in's
 * current preset path back to a string. Two chains of events drive the syncing: a change of the
 * cell value moves the preset listener to the new plug-in's manager, and a notification of that
 * manager only marks the deferred run, which later calls UpdatePresetPath. Execute goes the other
 * way, from the string to the manager. Connect has to come first, since without the property and
 * the string Execute does nothing.
 */
#include "Korva/AppEngine/HostingActions/CLoadPluginPresetAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/HostingActions/HostingActionLookups.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::AppEngine::HostingActions {

CLoadPluginPresetAction::CLoadPluginPresetAction(std::string pluginPropertyId, std::string presetPathStringId,
                                                 bool syncPath)
    : m_pluginPropertyId(std::move(pluginPropertyId)), m_presetPathStringId(std::move(presetPathStringId)),
      m_syncPath(syncPath)
{}

Audio::Plugin::IPresetsManager* CLoadPluginPresetAction::ManagerOf(Audio::Plugin::IAudioPlugin* plugin)
{
  return plugin != nullptr ? plugin->GetPresetsManager() : nullptr;
}

bool CLoadPluginPresetAction::Connect(IAppModelConnect& model)
{
  // Connecting twice must not register the listeners twice.
  Disconnect();
  // Started before OnPluginChanged adds the preset listener, whose notifications go to this run.
  m_updateRun.Start(model.GetThreadInvoker());
  m_property = GetTypedObject<DataModel::IConstCaptureCustomProperty>(model, m_pluginPropertyId.c_str(),
                                                                      GetMessageLog(), ObjectKinds::kObject);
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().AddListener(m_onPluginChanged);
  m_path = GetTypedObject<DataModel::ICaptureString>(model, m_presetPathStringId.c_str(), GetMessageLog(),
                                                     ObjectKinds::kObject);
  // The events report changes only, so the present plug-in and its path are taken up by hand.
  // Without path syncing nothing is followed and the string keeps its text.
  OnPluginChanged();
  UpdatePresetPath();
  return m_property != nullptr && m_path != nullptr;
}

void CLoadPluginPresetAction::Disconnect()
{
  if (m_property != nullptr)
    m_property->GetValueChangedEvent().RemoveListener(&m_onPluginChanged);
  // The preset listener is removed before the run stops, so the manager is no longer being
  // listened to when the run it notifies ends.
  Unfollow();
  m_updateRun.Stop();
  m_property = nullptr;
  m_path = nullptr;
}

void CLoadPluginPresetAction::Unfollow()
{
  // The listener is removed while the reference is still held: releasing it first could destroy
  // the plug-in, and the manager with it.
  if (Audio::Plugin::IPresetsManager* manager = ManagerOf(m_followed.Get()))
    manager->GetPresetChangedEvent().RemoveListener(&m_onPresetChanged);
  m_followed.Release();
}

void CLoadPluginPresetAction::OnPluginChanged()
{
  if (m_property == nullptr || !m_syncPath)
    return;
  // A value that is no plug-in value keeps the plug-in followed.
  if (m_property->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()) == nullptr)
    return;
  CFollowedPlugin::CHolder* holder = CFollowedPlugin::HolderOf(m_property);
  // The same holder means the same running plug-in, so its listener stays registered once.
  if (holder == m_followed.GetHolder())
    return;
  Unfollow();
  m_followed.Follow(holder);
  if (Audio::Plugin::IPresetsManager* manager = ManagerOf(m_followed.Get()))
    manager->GetPresetChangedEvent().AddListener(m_onPresetChanged);
}

void CLoadPluginPresetAction::UpdatePresetPath()
{
  // Cleared before the path is read, so that a notification arriving during the read is not wiped
  // out with the one being served.
  m_updateRun.Clear();
  Audio::Plugin::IPresetsManager* manager = ManagerOf(m_followed.Get());
  if (manager == nullptr || m_path == nullptr)
    return;
  // The returned text is owned here and freed at the end of the scope; a null path empties the
  // string.
  const Core::CCharString path(manager->GetCurrentPresetPath(), /*takeOwnership=*/true);
  m_path->SetValue(path.GetString() != nullptr ? path.GetString() : "");
}

void CLoadPluginPresetAction::Execute()
{
  if (m_property == nullptr || m_path == nullptr)
    return;
  const char* path = m_path->GetValue();
  if (path == nullptr || *path == '\0')
    return;
  // Looked up from the property and not from m_followed, which stays empty when path syncing is
  // off.
  CFollowedPlugin::CHolder* holder = CFollowedPlugin::HolderOf(m_property);
  if (Audio::Plugin::IPresetsManager* manager = ManagerOf(holder != nullptr ? holder->Get() : nullptr))
    (void)manager->LoadPreset(path, nullptr);
}

ICustomAction* CLoadPluginPresetActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  // Only the exact texts "true" and "1" switch syncing on; "TRUE" or a missing attribute leaves it
  // off.
  const std::string sync = AttributeText(attributes, "sync_path");
  return new CLoadPluginPresetAction(AttributeText(attributes, "plugin_property_id"),
                                     AttributeText(attributes, "preset_path_string_id"), sync == "true" || sync == "1");
}

} // namespace Korva::AppEngine::HostingActions
