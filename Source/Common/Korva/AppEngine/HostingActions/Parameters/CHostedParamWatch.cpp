/*
 * Ties a listener to one metadata item of a hosted parameter and undoes this in reverse. Attach
 * follows the plug-in, creates the item and adds the listener; Detach removes the listener,
 * releases the item and lets the plug-in go last.
 */
#include "Korva/AppEngine/HostingActions/Parameters/CHostedParamWatch.h"

#include "Korva/AppEngine/HostingActions/Parameters/HostedParams.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::AppEngine::HostingActions {

// The item is held as void*, so the identifier it is created with has to agree with the type it is
// cast to. Both depend on m_kind.
const char* CHostedParamWatch::InterfaceId() const
{
  return m_kind == EItemKind::kEvent ? Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId()
                                     : DataModel::Ids::kIValueChangedEventProvider;
}

void CHostedParamWatch::Attach(const DataModel::IConstCaptureCustomProperty* property, int paramIndex,
                               const char* itemName, EItemKind kind, Core::ICommand* listener)
{
  // Drops the former item while m_kind and m_metadata still describe it; both are overwritten
  // below.
  Detach();
  CFollowedPlugin::CHolder* holder = CFollowedPlugin::HolderOf(property);
  if (holder == nullptr || holder->Get() == nullptr)
    return;
  m_plugin.Follow(holder);
  const DataModel::Objects::IConstParamInfo* info = HostedInfoAt(HostedParamsOf(property), paramIndex);
  if (info == nullptr || info->GetMetadata() == nullptr)
    return;
  // Set before the item is created, because InterfaceId reads it.
  m_kind = kind;
  // Kept for Detach, which has to release the item through the factory that created it.
  m_metadata = info->GetMetadata();
  m_item = DataModel::CreateMetadataItem(m_metadata, itemName, InterfaceId());
  if (m_item == nullptr)
    return;
  m_listener = listener;
  if (m_kind == EItemKind::kEvent)
    static_cast<Core::IEventProvider*>(m_item)->AddListener(m_listener);
  else
    static_cast<Core::IValueChangedEventProvider*>(m_item)->GetValueChangedEvent().AddListener(m_listener);
}

void CHostedParamWatch::Detach()
{
  if (m_item != nullptr)
  {
    if (m_kind == EItemKind::kEvent)
    {
      static_cast<Core::IEventProvider*>(m_item)->RemoveListener(m_listener);
      DataModel::ReleaseMetadataItem<Core::IEventProvider>(m_metadata, m_item, InterfaceId());
    }
    else
    {
      static_cast<Core::IValueChangedEventProvider*>(m_item)->GetValueChangedEvent().RemoveListener(m_listener);
      DataModel::ReleaseMetadataItem<Core::IValueChangedEventProvider>(m_metadata, m_item, InterfaceId());
    }
  }
  m_item = nullptr;
  m_metadata = nullptr;
  m_listener = nullptr;
  // Comes last: the metadata used above belongs to a parameter of this plug-in.
  m_plugin.Release();
}

} // namespace Korva::AppEngine::HostingActions
