/*
 * Converts between a skin file's path and the text saved with the editor's state. Encoding
 * normalises the path, then swaps a leading factory or user skins folder for its placeholder, or
 * makes the path relative when there are no data paths. Decoding undoes this and hands the path
 * out only after IsAllowed has placed it inside a permitted folder. Both directions compare plain
 * text, so they rely on paths and folders having gone through the same normalisation.
 */
#include "Korva/AppEngine/PluginEditor/SkinPathCodec.h"

#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstring>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

bool IsSet(const char* text)
{
  return text != nullptr && text[0] != '\0';
}

// The folder as a prefix: normalised, with one trailing "/".
std::string FolderPrefix(const char* folder)
{
  // The trailing "/" makes a comparison end at a folder boundary: "/skins" becomes "/skins/",
  // which "/skins2/a.xml" does not start with.
  Core::CCharString normalized(folder);
  System::NormalizePath(normalized);
  std::string prefix(normalized.GetString());
  if (prefix.empty() || prefix.back() != '/')
    prefix += '/';
  return prefix;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Replaces a leading folder by its placeholder; false when the path does
// not start with the folder.
bool ReplaceFolder(std::string& path, const char* folder, const char* placeholder)
{
  if (!IsSet(folder))
    return false;
  const std::string prefix = FolderPrefix(folder);
  if (!StartsWith(path, prefix))
    return false;
  path = placeholder + path.substr(prefix.size());
  return true;
}

// Replaces a leading placeholder by its folder; false when there is none.
bool ExpandPlaceholder(std::string& path, const char* placeholder, const char* folder)
{
  const std::size_t length = std::strlen(placeholder);
  if (path.compare(0, length, placeholder) != 0)
    return false;
  // A folder that is not set expands to the root, so the result still is an absolute path, which
  // the folder test of DecodeSkinPath then judges like any other.
  path = FolderPrefix(IsSet(folder) ? folder : "/") + path.substr(length);
  return true;
}

bool IsAllowed(const Core::CCharString& path, const SkinPathFolders& folders)
{
  // The data folder counts with or without data paths; the skin folders can be asked for only when
  // there are some.
  if (IsInsideFolder(path, folders.dataFolder))
    return true;
  if (folders.paths == nullptr)
    return false;
  return IsInsideFolder(path, folders.paths->GetFactorySkinsFolder()) ||
         IsInsideFolder(path, folders.paths->GetUserSkinsFolder());
}

} // namespace

bool IsInsideFolder(const Core::CCharString& path, const char* folder)
{
  if (!IsSet(folder))
    return false;
  Core::CCharString normalized(path);
  System::NormalizePath(normalized);
  const std::string text(normalized.GetString());
  const std::string prefix = FolderPrefix(folder);
  // The size test excludes the folder itself: "/skins/" is as long as the prefix and names no file
  // in it.
  return text.size() > prefix.size() && StartsWith(text, prefix);
}

Core::CCharString EncodeSkinPath(const char* skinFile, const SkinPathFolders& folders)
{
  Core::CCharString normalized(skinFile);
  System::NormalizePath(normalized);
  if (folders.paths == nullptr)
  {
    if (IsSet(folders.dataFolder))
      System::MakeRelativePath(normalized, folders.dataFolder);
    System::ConvertBackslashes(normalized);
    return normalized;
  }
  std::string path(normalized.GetString());
  // The user folder is tried only when the factory folder did not match. When neither matches, the
  // normalised path is stored as it is.
  if (!ReplaceFolder(path, folders.paths->GetFactorySkinsFolder(), kFactorySkinsPlaceholder))
    ReplaceFolder(path, folders.paths->GetUserSkinsFolder(), kUserSkinsPlaceholder);
  return Core::CCharString(path.c_str());
}

bool DecodeSkinPath(const char* stored, const SkinPathFolders& folders, Core::CCharString& path)
{
  // Cleared before the first test, so that every refusal below leaves the caller an empty path.
  path.SetString("");
  if (!IsSet(stored))
    return false;
  std::string text(stored);
  bool expanded = false;
  if (folders.paths != nullptr)
  {
    // The first placeholder that matches ends the search, so a text is expanded once at most.
    expanded = ExpandPlaceholder(text, kFactorySkinsPlaceholder, folders.paths->GetFactorySkinsFolder()) ||
               ExpandPlaceholder(text, kUserSkinsPlaceholder, folders.paths->GetUserSkinsFolder());
  }
  Core::CCharString decoded(text.c_str());
  System::NormalizePath(decoded);
  // An expanded path already starts with its own folder and must not be joined to the data folder.
  if (!expanded && IsSet(folders.dataFolder))
    System::MakeAbsolutePath(decoded, folders.dataFolder);
  // The joined path may still climb out of the data folder through a
  // leading "..": resolve it before the folder test.
  System::NormalizePath(decoded);
  if (!System::IsAbsolutePath(decoded) || !IsAllowed(decoded, folders))
    return false;
  path = decoded;
  return true;
}

} // namespace Korva::Audio::Plugin
