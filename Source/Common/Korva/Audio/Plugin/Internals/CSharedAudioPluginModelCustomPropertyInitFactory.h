#pragma once

#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"

namespace Korva::Audio::Plugin {

class IModelObjectProvider;

// Prepares the custom-property values of a shared or global model: each value
// is connected to its property's info and may reach the objects of the given
// provider (the global model) through thread-safe proxies. No audio set-up is
// given, as these models run apart from any processing.
class CSharedAudioPluginModelCustomPropertyInit : public DataModel::Objects::ICustomPropertyInit
{
public:
  explicit CSharedAudioPluginModelCustomPropertyInit(IModelObjectProvider* objectProvider)
      : m_objectProvider(objectProvider)
  {}

  void SetInfo(const DataModel::Objects::IConstCustomPropertyInfo& info) override { m_info = &info; }
  void Init(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
  const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr; // not owned
  IModelObjectProvider* m_objectProvider;                                // not owned, may be null
};

// Makes the initialisers above for one model. The skin model that uses the
// factory owns it; the provider (null when there is no global model) outlives
// it.
class CSharedAudioPluginModelCustomPropertyInitFactory : public DataModel::Objects::ICustomPropertyInitFactory
{
public:
  explicit CSharedAudioPluginModelCustomPropertyInitFactory(IModelObjectProvider* objectProvider)
      : m_objectProvider(objectProvider)
  {}

  DataModel::Objects::ICustomPropertyInit* CreateInit() override;

  IModelObjectProvider* GetObjectProvider() const { return m_objectProvider; }

private:
  IModelObjectProvider* m_objectProvider; // not owned, may be null
};

} // namespace Korva::Audio::Plugin
