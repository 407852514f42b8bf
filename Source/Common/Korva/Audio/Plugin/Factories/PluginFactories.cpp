#include "Korva/Audio/Plugin/Factories/PluginFactories.h"

#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"
#include "Korva/Audio/Plugin/Editor/PluginEditorHooks.h"
#include "Korva/System/Files/FileSystem.h"

namespace Korva::Audio::Plugin {

ICustomPluginGUI* CreatePluginEditor(const IAudioPluginDataPath& paths, EditorCreator create)
{
  // A plug-in shipped without its skin has no editor at all, rather than
  // one that fails to show anything.
  const char* skin = paths.GetDefaultSkinFilePath();
  if (skin == nullptr || skin[0] == '\0' || !System::FileExists(skin))
    return nullptr;
  if (create != nullptr)
    return create(paths);
  // The skin editor of the editor layer, when that layer installed it.
  const DefaultEditorMaker fallback = GetDefaultEditorMaker();
  return fallback != nullptr ? fallback() : nullptr;
}

void FillProductCreationRecord(PluginCreationRecord& record, DSP::IFilter* core, const IPackageInfo& package,
                               EditorCreator create, const SPluginPathRoots& roots)
{
  ResetPluginCreationRecord(record);
  record.core = core;
  record.packageInfo = &package;
  record.options = GetProductPluginOptions();
  const CAudioPluginDllFilePaths paths(&package, roots);
  record.editor = CreatePluginEditor(paths, create);
}

void FillBuiltinCreationRecord(PluginCreationRecord& record, DSP::IFilter* core, const IPackageInfo& package,
                               const PluginOptions& options, EditorCreator create, const SPluginPathRoots& roots)
{
  ResetPluginCreationRecord(record);
  record.core = core;
  record.packageInfo = &package;
  record.options = options;
  const CSharedAudioPluginFilePathsNoCreate paths(&package, roots);
  record.editor = CreatePluginEditor(paths, create);
}

} // namespace Korva::Audio::Plugin
