#pragma once

#include "Korva/Audio/Plugin/Settings/CAudioPluginFilePathsBase.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"

namespace Korva::Audio::Plugin {

class IPackageInfo;

// The layout of a module (the product's plug-in or the standalone program):
// data next to the module, "global.pref" in preferences root / vendor /
// module name, user data in documents root / vendor / title (/ extra).
// Computed once; creates the preferences chain, the documents chain and the
// three user folders.
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
  explicit CAudioPluginDllFilePaths(const IPackageInfo* package = nullptr);
  CAudioPluginDllFilePaths(const IPackageInfo* package, const SPluginPathRoots& roots);
};

} // namespace Korva::Audio::Plugin
