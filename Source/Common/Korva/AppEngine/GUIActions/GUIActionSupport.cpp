/*
 * Path helpers for the GUI actions, built on the System file functions.
 */
#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"

#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::AppEngine::GUIActions {
Core::CCharString NormalizedPath(const char* path)
{
  Core::CCharString text(path);
  System::NormalizePath(text);
  return text;
}

bool FolderPartExists(const Core::CCharString& path)
{
  // The returned array belongs to this function and is freed on return. An empty folder part
  // counts as not existing.
  std::unique_ptr<char[]> folder(System::GetFolderPart(path));
  return folder[0] != '\0' && System::FileExists(folder.get());
}
} // namespace Korva::AppEngine::GUIActions
