#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Runtime/IDynamicObject.h"

#include <map>
#include <string>

namespace Korva::Runtime {
class IClonableNamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::AppEngine {
// One metadata item of one object seen as an object of a dictionary, so a
// model state captures and restores it like any other object. Each interface
// is asked of the metadata once and kept (a null answer too) until the proxy
// goes, when every interface obtained is handed back to the metadata.
class CMetadataItemPersistentProxy : public virtual Runtime::IDynamicObject
{
public:
  // metadata is borrowed and must outlive the proxy.
  CMetadataItemPersistentProxy(const Runtime::IClonableNamedObjectsFactory& metadata, const char* itemName)
      : m_owner(metadata), m_itemName(itemName)
  {}
  CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
  CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;
  ~CMetadataItemPersistentProxy() override;

  // Null for a null or empty id.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;

private:
  mutable std::map<std::string, void*, std::less<>> m_interfaces;
  const Runtime::IClonableNamedObjectsFactory& m_owner;
  Core::CCharString m_itemName;
};
} // namespace Korva::AppEngine
