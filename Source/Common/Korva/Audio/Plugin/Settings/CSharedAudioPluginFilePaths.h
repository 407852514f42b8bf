#pragma once

#include "Korva/Audio/Plugin/Settings/CAudioPluginFilePathsBase.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"

namespace Korva::Audio::Plugin {

class IPackageInfo;

// The layout of a built-in component (title = the product, extra = the
// component's name N): data in module data folder / "Resources" /
// "Components" / N, user data in documents root / vendor / title /
// "Components" / N, "global.pref" in preferences root / vendor / module name
// / "Components" / N, key vendor + "_BuiltInComponents_" + N.
class CSharedAudioPluginFilePaths : public CAudioPluginFilePathsBase
{
public:
  CSharedAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation);
  CSharedAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation, const SPluginPathRoots& roots);
};

// A component shipped as its own product: the component's data and
// preferences, user data in documents root / vendor / N, key vendor + "_" +
// N + "_".
class CSharedExternalAudioPluginFilePaths : public CSharedAudioPluginFilePaths
{
public:
  CSharedExternalAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation);
  CSharedExternalAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation,
                                      const SPluginPathRoots& roots);
};

// The component layout, creating no folder (used to look for a default skin
// before an editor is made).
class CSharedAudioPluginFilePathsNoCreate : public CSharedAudioPluginFilePaths
{
public:
  explicit CSharedAudioPluginFilePathsNoCreate(const IPackageInfo* package);
  CSharedAudioPluginFilePathsNoCreate(const IPackageInfo* package, const SPluginPathRoots& roots);
};

} // namespace Korva::Audio::Plugin
