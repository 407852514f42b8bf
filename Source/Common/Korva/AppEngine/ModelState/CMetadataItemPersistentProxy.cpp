#include "Korva/AppEngine/ModelState/CMetadataItemPersistentProxy.h"

#include "Korva/Runtime/INamedObjectsFactory.h"

namespace Korva::AppEngine {
CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
  auto& owner = const_cast<Runtime::IClonableNamedObjectsFactory&>(m_owner);
  for (const auto& [id, object] : m_interfaces)
    if (object != nullptr)
      (void)owner.ReleaseObject(object, id.c_str());
}

const void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId) const
{
  return const_cast<CMetadataItemPersistentProxy*>(this)->GetInterface(interfaceId);
}

void* CMetadataItemPersistentProxy::GetInterface(const char* interfaceId)
{
  if (interfaceId == nullptr || *interfaceId == '\0')
    return nullptr;
  if (const auto found = m_interfaces.find(interfaceId); found != m_interfaces.end())
    return found->second;
  // Asking for an item does not change the metadata; the factory interface
  // is not const only because it hands out new objects.
  void* object =
      const_cast<Runtime::IClonableNamedObjectsFactory&>(m_owner).CreateObject(m_itemName.GetString(), interfaceId, nullptr);
  m_interfaces.emplace(interfaceId, object);
  return object;
}
} // namespace Korva::AppEngine
