#pragma once

#include "Korva/Runtime/INamedObjectsFactory.h"

#include <cstring>
#include <string>

namespace Korva::DataModel::Objects {

// A named factory kept in a metadata: it makes a new TClass, seen as
// TInterface, for its own name and TInterface's id only (both compared
// exactly), so that a metadata can name the object to use for an item (the
// loader of a file extension, say).
template <typename TInterface, typename TClass>
class TClassObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  explicit TClassObjectFactory(const char* name) : m_name(name != nullptr ? name : "") {}

  void* CreateObject(const char* name, const char* interfaceId, void* /*context*/) override
  {
    if (name == nullptr || interfaceId == nullptr || !IsOwnInterface(interfaceId) || m_name != name)
      return nullptr;
    return static_cast<TInterface*>(new TClass());
  }

  bool ReleaseObject(void* object, const char* interfaceId) override
  {
    if (interfaceId == nullptr || !IsOwnInterface(interfaceId))
      return false;
    delete static_cast<TInterface*>(object);
    return true;
  }

  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }

  Runtime::IClonableNamedObjectsFactory* Clone() const override { return new TClassObjectFactory(m_name.c_str()); }

  const char* GetName() const { return m_name.c_str(); }

private:
  static bool IsOwnInterface(const char* interfaceId)
  {
    return std::strcmp(interfaceId, TInterface::GetInterfaceId()) == 0;
  }

  std::string m_name;
};

} // namespace Korva::DataModel::Objects
