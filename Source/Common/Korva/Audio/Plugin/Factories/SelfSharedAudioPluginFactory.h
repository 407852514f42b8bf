#pragma once

#include <memory>
#include <string>

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Factories/SharedAudioPluginFactory.h"

namespace Korva::Audio::Plugin {

// The factory through which the product places itself in one of its own
// cells: each creation makes a new core of class T, its editor when the
// product's default skin exists, the product's internals ("SelfBuiltin",
// over the module's configuration) and the plug-in over them. Registered
// under the product class's id and IAudioPlugin's interface id; unchanged
// after registration, so any thread may create.
template <class T>
class SelfSharedAudioPluginFactory : public Runtime::IObjectFactory
{
public:
  SelfSharedAudioPluginFactory(const char* classId, const IPackageInfo& package, const PluginOptions& options,
                               EditorCreator create = nullptr)
      : m_classId(classId != nullptr ? classId : ""), m_options(options), m_createEditor(create),
        m_roots(GetSystemPluginPathRoots())
  {
    m_package = package;
  }

  // Before registration: the folders the module layout is found under.
  void SetPathRoots(const SPluginPathRoots& roots) { m_roots = roots; }

  // A new IAudioPlugin, owned by the caller, for this factory's key; null
  // for any other.
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (!Detail::IsPluginFactoryKey(m_classId, classId, interfaceId))
      return nullptr;
    PluginCreationRecord record;
    FillProductCreationRecord(record, new T(), m_package, m_createEditor, m_roots);
    record.options = m_options;
    auto internals = std::make_unique<CAudioPluginInternals>(record, "SelfBuiltin");
    IAudioPlugin* plugin = new CAudioPluginFromCore(std::move(internals));
    return plugin;
  }

private:
  std::string m_classId;
  CPackageInfo m_package;
  PluginOptions m_options;
  EditorCreator m_createEditor;
  SPluginPathRoots m_roots;
};

} // namespace Korva::Audio::Plugin
