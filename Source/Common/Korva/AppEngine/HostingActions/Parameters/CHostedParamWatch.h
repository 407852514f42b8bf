#pragma once

#include "Korva/AppEngine/HostingActions/CFollowedPlugin.h"
#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine::HostingActions {

// Listens to one metadata item of one hosted parameter ("positions_count",
// "display_name": their value changes; "display_changed": the event
// itself), holding the plug-in so the item stays valid. Detach drops the
// item and the reference whenever they are held, whether or not the plug-in
// is still there.
//
// Model thread only; the listener may be notified on any thread.
class CHostedParamWatch
{
public:
  enum class EItemKind
  {
    kValue,
    kEvent,
  };

  CHostedParamWatch() = default;
  CHostedParamWatch(const CHostedParamWatch&) = delete;
  CHostedParamWatch& operator=(const CHostedParamWatch&) = delete;
  ~CHostedParamWatch() { Detach(); }

  // Follows the plug-in of property and, when paramIndex names one of its
  // parameters with that metadata item, adds listener to it. The plug-in is
  // followed even without the item.
  void Attach(const DataModel::IConstCaptureCustomProperty* property, int paramIndex, const char* itemName,
              EItemKind kind, Core::ICommand* listener);
  void Detach();

  bool IsFollowing() const { return m_plugin.GetHolder() != nullptr; }
  bool HasItem() const { return m_item != nullptr; }

private:
  const char* InterfaceId() const;

  CFollowedPlugin m_plugin;
  const Runtime::IClonableNamedObjectsFactory* m_metadata = nullptr; // of the followed plug-in's parameter
  void* m_item = nullptr;                                           // owned through m_metadata
  EItemKind m_kind = EItemKind::kValue;
  Core::ICommand* m_listener = nullptr;
};

} // namespace Korva::AppEngine::HostingActions
