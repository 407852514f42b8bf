#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Internals/CSharedAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginFactories.h"
#include "Korva/Runtime/IObjectFactory.h"

namespace Korva::Audio::Plugin {

namespace Detail {
// The construction argument of a core class: a value handed to its
// constructor (by value for a number, by const reference for a record), or
// none for void.
template <class T, class TCreate>
class TCoreMaker
{
public:
  explicit TCoreMaker(const TCreate& argument) : m_argument(argument) {}
  T* MakeCore() const { return new T(m_argument); }

private:
  TCreate m_argument;
};

template <class T>
class TCoreMaker<T, void>
{
public:
  T* MakeCore() const { return new T(); }
};

// The factory key check: both ids compared exactly, case included.
inline bool IsPluginFactoryKey(const std::string& ownClassId, const char* classId, const char* interfaceId)
{
  return classId != nullptr && interfaceId != nullptr && ownClassId == classId &&
         std::strcmp(interfaceId, IAudioPlugin::GetInterfaceId()) == 0;
}
} // namespace Detail

// The factory of one built-in effect class, registered under its class id
// and IAudioPlugin's interface id. Each creation makes an independent
// plug-in: a new core of class T (built from the construction argument), its
// editor when the component's default skin exists, the shared internals
// ("Builtin", with the factory's flags) and the plug-in over them. Instances
// of one component share only their configuration (CSharedAudioPluginConfigHolder).
// After registration the factory does not change, so any thread may create.
template <class T, class TCreate = void>
class SharedAudioPluginFactory : public Runtime::IObjectFactory, private Detail::TCoreMaker<T, TCreate>
{
public:
  // The construction argument is absent when TCreate is void.
  template <class... Argument>
  SharedAudioPluginFactory(const char* classId, const IPackageInfo& package, uint32_t flags,
                           const Argument&... argument)
      : Detail::TCoreMaker<T, TCreate>(argument...), m_classId(classId != nullptr ? classId : ""), m_flags(flags),
        m_roots(GetSystemPluginPathRoots())
  {
    m_package = package;
  }

  // Before registration: the options (with their callbacks pointer), the
  // editor maker (null: the standard skin editor) and the folders the
  // component's layout is found under (the system's by default).
  void SetOptions(const PluginOptions& options) { m_options = options; }
  void SetEditorCreator(EditorCreator create) { m_createEditor = create; }
  void SetPathRoots(const SPluginPathRoots& roots) { m_roots = roots; }

  // A new IAudioPlugin, owned by the caller, for this factory's key; null
  // for any other.
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (!Detail::IsPluginFactoryKey(m_classId, classId, interfaceId))
      return nullptr;
    PluginCreationRecord record;
    T* core = this->MakeCore();
    // A cell's effect may follow a hosted plug-in that sends NaN or
    // infinities: it silences them and starts afresh rather than keep them.
    if constexpr (std::is_base_of_v<DSP::CBaseCoreDSPFilter, T>)
      core->SetRecoversFromNonFiniteOutput(true);
    FillBuiltinCreationRecord(record, core, m_package, m_options, m_createEditor, m_roots);
    auto internals = std::make_unique<CSharedAudioPluginInternals>(record, "Builtin", m_flags);
    IAudioPlugin* plugin = new CAudioPluginFromCore(std::move(internals));
    return plugin;
  }

private:
  std::string m_classId;
  CPackageInfo m_package;
  uint32_t m_flags;
  PluginOptions m_options;
  EditorCreator m_createEditor = nullptr;
  SPluginPathRoots m_roots;
};

} // namespace Korva::Audio::Plugin
