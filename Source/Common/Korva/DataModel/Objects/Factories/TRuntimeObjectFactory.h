#pragma once

#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/INamedObjectsFactory.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <cstring>
#include <string>

namespace Korva::DataModel::Objects {
// Metadata that makes, under one entry name, objects of one class of the
// object registry seen as I (deleted as T): a skin names the class of a file
// loader, and whoever reads the metadata creates the loader by the entry's
// name. It lists no names. No lock: its state never changes after
// construction, and the registry guards itself.
template <class I, class T = I>
class TRuntimeObjectFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  TRuntimeObjectFactory(const char* name, const char* classId)
      : m_name(name != nullptr ? name : ""), m_classId(classId != nullptr ? classId : "")
  {}

  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    if (name == nullptr || interfaceId == nullptr || !IsOwnInterface(interfaceId) || m_name != name)
      return nullptr;
    return Runtime::CreateObject(m_classId.c_str(), interfaceId);
  }
  bool ReleaseObject(void* object, const char* interfaceId) override
  {
    if (interfaceId == nullptr || !IsOwnInterface(interfaceId))
      return false;
    delete static_cast<T*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  Runtime::IClonableNamedObjectsFactory* Clone() const override
  {
    return new TRuntimeObjectFactory(m_name.c_str(), m_classId.c_str());
  }

private:
  static bool IsOwnInterface(const char* interfaceId)
  {
    return std::strcmp(interfaceId, Runtime::TInterfaceTraits<I>::GetInterfaceId()) == 0;
  }

  std::string m_name;
  std::string m_classId;
};
} // namespace Korva::DataModel::Objects
