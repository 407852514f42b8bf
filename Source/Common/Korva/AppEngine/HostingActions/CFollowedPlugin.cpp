/*
 * Keeps one counted reference to the plug-in holder of a cell property, exchanged by Follow and
 * dropped by Release.
 */
#include "Korva/AppEngine/HostingActions/CFollowedPlugin.h"

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"

namespace Korva::AppEngine::HostingActions {

CFollowedPlugin::CHolder* CFollowedPlugin::HolderOf(const DataModel::IConstCaptureCustomProperty* property)
{
  if (property == nullptr)
    return nullptr;
  const auto* value = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
      property->GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::GetInterfaceId()));
  return value != nullptr ? value->GetPlugin() : nullptr;
}

void CFollowedPlugin::Follow(CHolder* holder)
{
  // Taken before the old reference is dropped; otherwise following the same holder again could
  // destroy it in between.
  if (holder != nullptr)
    holder->AddRef();
  Release();
  m_holder = holder;
}

void CFollowedPlugin::Release()
{
  if (m_holder != nullptr)
    m_holder->Release();
  m_holder = nullptr;
}

} // namespace Korva::AppEngine::HostingActions
