#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::AppEngine::HostingActions {

// One reference to the shared holder of a cell's running plug-in, kept while
// an action follows it, so the objects it listens to stay alive.
class CFollowedPlugin
{
public:
  using CHolder = Core::IRefCountItem<Audio::Plugin::IAudioPlugin*>;

  CFollowedPlugin() = default;
  CFollowedPlugin(const CFollowedPlugin&) = delete;
  CFollowedPlugin& operator=(const CFollowedPlugin&) = delete;
  ~CFollowedPlugin() { Release(); }

  // The holder of the plug-in value the property holds, or null (no
  // property, not a plug-in value, no plug-in).
  static CHolder* HolderOf(const DataModel::IConstCaptureCustomProperty* property);

  // Keeps a reference to holder (null follows nothing).
  void Follow(CHolder* holder);
  void Release();
  CHolder* GetHolder() const { return m_holder; }
  // The followed plug-in, or null.
  Audio::Plugin::IAudioPlugin* Get() const { return m_holder != nullptr ? m_holder->Get() : nullptr; }

private:
  CHolder* m_holder = nullptr; // one reference held
};

} // namespace Korva::AppEngine::HostingActions
