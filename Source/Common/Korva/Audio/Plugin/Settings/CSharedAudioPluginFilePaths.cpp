/*
 * Computes the folders and the key of a component from its package names and a set of path roots.
 * The constructors without roots look up the system's and delegate to the ones that take them. The
 * external layout first runs the built-in one without creating folders, then replaces the user
 * folders, the documents folder and the key, keeping data and preferences paths as they were.
 */
#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"

#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"

namespace Korva::Audio::Plugin {

namespace {

// Borrowed pointers into the package, so use them only while it lives.
struct SNames
{
  const char* vendor;
  const char* title;
  const char* name;
};

SNames NamesOf(const IPackageInfo* package)
{
  if (package == nullptr)
    return {kDefaultVendor, "", ""};
  // An empty vendor falls back to the default one, while title and name stay as given. The first
  // character is read directly, so GetVendor must not return null.
  const char* vendor = package->GetVendor()[0] != '\0' ? package->GetVendor() : kDefaultVendor;
  return {vendor, package->GetTitle(), package->GetExtra()};
}

Core::CCharString ComponentsFolder(Core::CCharString path, const char* name)
{
  // An empty path means that no root is known. Appending to it would give a non-empty path under
  // no root, which the setters would then accept.
  if (path.IsEmpty())
    return path;
  AppendPluginPath(path, "Components");
  AppendPluginPath(path, name);
  return path;
}

} // namespace

CSharedAudioPluginFilePaths::CSharedAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation)
    : CSharedAudioPluginFilePaths(package, creation, GetSystemPluginPathRoots())
{}

CSharedAudioPluginFilePaths::CSharedAudioPluginFilePaths(const IPackageInfo* package, EFolderCreation creation,
                                                         const SPluginPathRoots& roots)
{
  const SNames names = NamesOf(package);
  Core::CCharString data = GetModuleDataFolderPath(roots);
  AppendPluginPath(data, "Resources");
  SetDataFolderPaths(ComponentsFolder(data, names.name).GetString());

  const Core::CCharString documents = GetUserDocumentsFolderPath(roots, names.vendor, names.title, creation);
  // The path is passed by value, so documents stays without the "Components" part. With root
  // /docs, vendor V, title T and name N, the documents folder is /docs/V/T and the user data
  // folder /docs/V/T/Components/N/.
  SetUserFolders(ComponentsFolder(documents, names.name).GetString(), creation == EFolderCreation::kCreate);
  m_userDocumentsFolder = documents;

  const Core::CCharString preferences = GetUserPreferencesFolderPath(roots, names.vendor, creation);
  SetPreferencesPaths(ComponentsFolder(preferences, names.name).GetString());

  // The title is not part of the key, so the same component name in two products of one vendor
  // gives the same key.
  Core::CCharString key(names.vendor);
  key.Append("_BuiltInComponents_");
  key.Append(names.name);
  m_pluginKey = key;
}

CSharedExternalAudioPluginFilePaths::CSharedExternalAudioPluginFilePaths(const IPackageInfo* package,
                                                                         EFolderCreation creation)
    : CSharedExternalAudioPluginFilePaths(package, creation, GetSystemPluginPathRoots())
{}

CSharedExternalAudioPluginFilePaths::CSharedExternalAudioPluginFilePaths(const IPackageInfo* package,
                                                                         EFolderCreation creation,
                                                                         const SPluginPathRoots& roots)
    : CSharedAudioPluginFilePaths(package, EFolderCreation::kNone, roots)
{
  const SNames names = NamesOf(package);
  const Core::CCharString documents = GetUserDocumentsFolderPath(roots, names.vendor, names.name, creation);
  // With an empty documents root the base constructor has already left the user paths empty.
  if (!documents.IsEmpty())
    SetUserFolders(documents.GetString(), creation == EFolderCreation::kCreate);
  m_userDocumentsFolder = documents;
  // The empty last part still adds its separator: V and N give "V_N_".
  m_pluginKey = JoinPackageNames(names.vendor, names.name, "");
}

CSharedAudioPluginFilePathsNoCreate::CSharedAudioPluginFilePathsNoCreate(const IPackageInfo* package)
    : CSharedAudioPluginFilePaths(package, EFolderCreation::kNone)
{}

CSharedAudioPluginFilePathsNoCreate::CSharedAudioPluginFilePathsNoCreate(const IPackageInfo* package,
                                                                         const SPluginPathRoots& roots)
    : CSharedAudioPluginFilePaths(package, EFolderCreation::kNone, roots)
{}

} // namespace Korva::Audio::Plugin
