/*
 * Works out a package's data, documents and preferences paths and its key, all during
 * construction, creating user folders on the way.
 */
#include "Korva/Audio/Plugin/Settings/CAudioPluginDllFilePaths.h"

#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"

namespace Korva::Audio::Plugin {

// Uses the system's own roots; the other constructor lets the caller choose them.
CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package)
    : CAudioPluginDllFilePaths(package, GetSystemPluginPathRoots())
{}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package, const SPluginPathRoots& roots)
{
  // An empty vendor is treated like a missing package, so the vendor part is never taken from an
  // empty name.
  const char* vendor = package != nullptr && package->GetVendor()[0] != '\0' ? package->GetVendor() : kDefaultVendor;
  const char* title = package != nullptr ? package->GetTitle() : "";
  const char* extra = package != nullptr ? package->GetExtra() : "";

  const Core::CCharString preferences = GetUserPreferencesFolderPath(roots, vendor, EFolderCreation::kCreate);
  SetDataFolderPaths(GetModuleDataFolderPath(roots).GetString());

  const Core::CCharString documents = title[0] != '\0'
                                          ? GetUserDocumentsFolderPath(roots, vendor, title, EFolderCreation::kCreate)
                                          : GetModuleDocumentsFolderPath(roots, vendor, EFolderCreation::kCreate);
  // Without a documents folder no user folders are set, as extra would otherwise be appended to an
  // empty path.
  if (!documents.IsEmpty())
  {
    Core::CCharString userData = documents;
    AppendPluginPath(userData, extra);
    SetUserFolders(userData.GetString(), /*create=*/true);
  }
  m_userDocumentsFolder = documents;
  SetPreferencesPaths(preferences.GetString());
  m_pluginKey = JoinPackageNames(vendor, title, extra);
}

} // namespace Korva::Audio::Plugin
