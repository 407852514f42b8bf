#pragma once

#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Runtime/CObjectsFactory.h"

#include <cstring>

namespace Korva::Audio::PluginHost {

// The registry's factory of a hosted plug-in value class: a new T for its
// class id, asked either as a model value or as a hosted plug-in value.
// Register() enters it under both keys; meant for a namespace-scope static.
template <class T>
class TPluginValueFactory : public Runtime::IObjectFactory
{
public:
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (classId == nullptr || interfaceId == nullptr || std::strcmp(classId, T::GetClassId()) != 0)
      return nullptr;
    if (std::strcmp(interfaceId, DataModel::Objects::IDynamicPropertyValue::GetInterfaceId()) == 0)
      return static_cast<DataModel::Objects::IDynamicPropertyValue*>(new T());
    if (std::strcmp(interfaceId, IAudioPluginPropertyValue::GetInterfaceId()) == 0)
      return static_cast<IAudioPluginPropertyValue*>(new T());
    return nullptr;
  }

  bool Register()
  {
    return Runtime::RegisterObjectFactory(T::GetClassId(), DataModel::Objects::IDynamicPropertyValue::GetInterfaceId(),
                                          this) &&
           Runtime::RegisterObjectFactory(T::GetClassId(), IAudioPluginPropertyValue::GetInterfaceId(), this);
  }
};

} // namespace Korva::Audio::PluginHost
