/*
 * Finds the module, the program and the user's root folders, and derives data, preferences and
 * documents paths from them. GetSystemPluginPathRoots is the step that asks the system; the path
 * functions work on the roots or texts they are given, so other roots can be passed in. A bundle
 * is recognised from folder names alone, without looking at the disk. Folders are created only in
 * GetVendorFolderPath, which the preferences and documents functions share.
 */
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"

#include <cstring>
#include <memory>

#include "Korva/System/Processes/CModuleInfo.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Files/StandardFolders.h"

namespace Korva::Audio::Plugin {

namespace {

// Takes over a text allocated with new[] (null gives an empty text).
Core::CCharString Adopt(char* text)
{
  // The copy must be made before the source text is freed.
  Core::CCharString result(text);
  delete[] text;
  return result;
}

Core::CCharString FileNameWithoutExtension(const char* path)
{
  return Adopt(System::GetFileNameWithoutExtension(Core::CCharString(path)));
}

Core::CCharString FileName(const char* path)
{
  return Adopt(System::GetFileName(Core::CCharString(path)));
}

// The folder holding path, without its trailing "/".
Core::CCharString ParentOf(const Core::CCharString& path)
{
  Core::CCharString parent = Adopt(System::GetFolderPart(path));
  // The slash is dropped so that FileName and a further ParentOf work on the last folder of the
  // path. The length test keeps the root "/" intact.
  if (parent.GetLength() > 1 && parent.GetString()[parent.GetLength() - 1] == '/')
    parent.Truncate(parent.GetLength() - 1);
  return parent;
}

bool IsBundleBinaryFolderName(const Core::CCharString& name)
{
  const char* text = name.GetString();
  const size_t length = std::strlen(text);
  constexpr const char* kLinuxSuffix = "-linux";
  const size_t suffixLength = std::strlen(kLinuxSuffix);
  // "x86_64-linux" matches, but a bare "-linux" does not, since something must stand before the
  // suffix.
  return std::strcmp(text, "MacOS") == 0 ||
         (length > suffixLength && std::strcmp(text + length - suffixLength, kLinuxSuffix) == 0);
}

// The "Contents" folder of a bundle holding moduleFile, or empty.
Core::CCharString GetBundleContentsFolder(const char* moduleFile)
{
  const Core::CCharString binaryFolder = ParentOf(Core::CCharString(moduleFile));
  if (!IsBundleBinaryFolderName(FileName(binaryFolder.GetString())))
    return {};
  Core::CCharString contents = ParentOf(binaryFolder);
  // The binary folder's name alone is not enough: a library in some other folder named "MacOS" is
  // treated as an unbundled file.
  if (FileName(contents.GetString()) != "Contents")
    return {};
  return contents;
}

} // namespace

SPluginPathRoots GetSystemPluginPathRoots()
{
  SPluginPathRoots roots;
  roots.moduleFile = System::CModuleInfo().GetPath();
  roots.applicationFile = System::CModuleInfo(nullptr).GetPath();
  // Starts as null, so Adopt gives an empty root if no folder is filled in. It is reset before the
  // second call because Adopt has freed the first text.
  char* folder = nullptr;
  System::GetUserPreferencesFolder(folder);
  roots.preferencesRoot = Adopt(folder);
  folder = nullptr;
  System::GetUserDocumentsFolder(folder);
  roots.documentsRoot = Adopt(folder);
  return roots;
}

void AppendPluginPath(Core::CCharString& path, const char* element)
{
  System::AppendPathElement(path, element);
}

void MakeFolderForm(Core::CCharString& path)
{
  System::NormalizePath(path);
  // The slash is added last, so the result ends with one whatever normalising does to the end of
  // the text.
  System::AddTrailingSlash(path);
}

// For example, /p/X.vst3/Contents/x86_64-linux/X.so gives /p/X.vst3/Contents/Resources/X data, and
// /p/X.so gives /p/X data. The folder name follows the file name, so renaming the module changes
// where its data is looked for.
Core::CCharString GetDataFolderPathOf(const char* moduleFile)
{
  Core::CCharString dataName = FileNameWithoutExtension(moduleFile);
  dataName.Append(" data");
  Core::CCharString folder = GetBundleContentsFolder(moduleFile);
  if (!folder.IsEmpty())
    AppendPluginPath(folder, "Resources");
  else
    folder = Adopt(System::GetFolderPart(Core::CCharString(moduleFile)));
  AppendPluginPath(folder, dataName.GetString());
  return folder;
}

Core::CCharString GetModuleDataFolderPath(const SPluginPathRoots& roots)
{
  return GetDataFolderPathOf(roots.moduleFile.GetString());
}

Core::CCharString GetApplicationDataFolderPath(const SPluginPathRoots& roots)
{
  return GetDataFolderPathOf(roots.applicationFile.GetString());
}

Core::CCharString GetModuleBundlePath(const SPluginPathRoots& roots)
{
  Core::CCharString contents = GetBundleContentsFolder(roots.moduleFile.GetString());
  // Contents is /p/X.vst3/Contents in a bundle, so its parent /p/X.vst3 is the bundle itself.
  Core::CCharString path = contents.IsEmpty() ? roots.moduleFile : ParentOf(contents);
  System::NormalizePath(path);
  return path;
}

Core::CCharString GetVendorFolderPath(const char* base, const char* vendor, const char* name, EFolderCreation creation)
{
  Core::CCharString path(base);
  // Stops here so that an unknown root does not lead to folders being created under a path without
  // a base.
  if (path.IsEmpty())
    return path;
  // Parents are created before children because each call makes one level. The results are ignored
  // and the path is returned either way, so a returned path does not prove that the folder exists.
  const bool create = creation == EFolderCreation::kCreate;
  if (create)
    (void)System::CreateFolder(path.GetString());
  if (vendor != nullptr && vendor[0] != '\0')
  {
    AppendPluginPath(path, vendor);
    if (create)
      (void)System::CreateFolder(path.GetString());
  }
  AppendPluginPath(path, name);
  if (create)
    (void)System::CreateFolder(path.GetString());
  return path;
}

Core::CCharString GetUserPreferencesFolderPath(const SPluginPathRoots& roots, const char* vendor,
                                               EFolderCreation creation)
{
  // The module's file name picks the last folder: /p/X.so with vendor V gives V/X under the
  // preferences root, and a renamed module gets another folder.
  return GetVendorFolderPath(roots.preferencesRoot.GetString(), vendor,
                             FileNameWithoutExtension(roots.moduleFile.GetString()).GetString(), creation);
}

Core::CCharString GetUserDocumentsFolderPath(const SPluginPathRoots& roots, const char* vendor, const char* name,
                                             EFolderCreation creation)
{
  return GetVendorFolderPath(roots.documentsRoot.GetString(), vendor, name, creation);
}

Core::CCharString GetModuleDocumentsFolderPath(const SPluginPathRoots& roots, const char* vendor,
                                               EFolderCreation creation)
{
  return GetUserDocumentsFolderPath(roots, vendor, FileNameWithoutExtension(roots.moduleFile.GetString()).GetString(),
                                    creation);
}

Core::CCharString JoinPackageNames(const char* maker, const char* name, const char* extra)
{
  // Empty parts keep their separators: "V", "" and "E" give "V__E".
  Core::CCharString key(maker);
  key.Append("_");
  key.Append(name);
  key.Append("_");
  key.Append(extra);
  return key;
}

} // namespace Korva::Audio::Plugin
