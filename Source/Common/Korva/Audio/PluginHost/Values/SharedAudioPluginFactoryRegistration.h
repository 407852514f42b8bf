#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/Factories/PluginFactories.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Runtime/CObjectsFactory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korva::Audio::PluginHost {

// Registers one built-in effect's factory while it lives: in the object
// registry under the plug-in interface id, and among the built-in classes a
// stored cell may create. When the key is taken already, nothing is
// registered and the factory is dropped; the earlier holder of the key is
// left alone, now and at destruction.
template <class T, class TCreate = void>
class SharedAudioPluginFactoryRegistration
{
public:
  using Factory = Plugin::SharedAudioPluginFactory<T, TCreate>;

  template <class... Argument>
  SharedAudioPluginFactoryRegistration(const char* classId, const Plugin::IPackageInfo& package, uint32_t flags,
                                       const Plugin::PluginOptions& options, Plugin::EditorCreator createEditor,
                                       const Argument&... argument)
  {
    auto factory = std::make_unique<Factory>(classId, package, flags, argument...);
    factory->SetOptions(options);
    factory->SetEditorCreator(createEditor);
    if (RegisterBuiltInPlugin(classId, factory.get()))
    {
      m_classId = classId;
      m_factory = factory.release();
    }
  }
  SharedAudioPluginFactoryRegistration(const SharedAudioPluginFactoryRegistration&) = delete;
  SharedAudioPluginFactoryRegistration& operator=(const SharedAudioPluginFactoryRegistration&) = delete;

  ~SharedAudioPluginFactoryRegistration()
  {
    if (m_factory == nullptr)
      return;
    (void)BuiltInPluginsCategoryReady();
    // Only our own entry is taken out of the registry.
    if (Runtime::GetObjectFactory(m_classId.c_str(), Plugin::IAudioPlugin::GetInterfaceId()) == m_factory)
      UnregisterBuiltInPlugin(m_classId.c_str());
    delete m_factory;
  }

  bool IsRegistered() const { return m_factory != nullptr; }

private:
  std::string m_classId;
  Factory* m_factory = nullptr;
};

} // namespace Korva::Audio::PluginHost
