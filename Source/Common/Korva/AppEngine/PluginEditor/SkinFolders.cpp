/*
 * Collects the skin files of a folder into a tree, one level of sub-folders deep. ListSkinFolder
 * walks the entries and AddSubFolderSkins calls it again for each sub-folder with the recursion
 * switched off.
 */
#include "Korva/AppEngine/PluginEditor/SkinFolders.h"

#include "Korva/System/Files/CSortedDirectoryWalker.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace Korva::Audio::Plugin {
namespace {

// Takes over a character array returned by the path helpers, so that it is freed with delete[].
std::unique_ptr<char[]> Owned(char* text)
{
  return std::unique_ptr<char[]>(text);
}

// Drops the extension and raises the first letter: "blue.xml" becomes "Blue". The cast matters
// because toupper is undefined for negative char values.
Core::CCharString DisplayName(const char* entry)
{
  const auto base = Owned(System::GetFileNameWithoutExtension(Core::CCharString(entry)));
  Core::CCharString name(base.get());
  if (!name.IsEmpty())
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// The match is exact and includes the dot.
bool IsSkinFile(const char* entry)
{
  const auto extension = Owned(System::GetExtension(Core::CCharString(entry)));
  return std::strcmp(extension.get(), ".xml") == 0;
}

bool IsDotEntry(const char* entry)
{
  return std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0;
}

void AddSkin(CSkinFolder& tree, const Core::CCharString& name, const Core::CCharString& path)
{
  tree.AddItem(SkinFile{name, path});
}

// A sub-folder's skins: a folder of their own when there are several, the
// one skin under the folder's name when there is one.
int AddSubFolderSkins(CSkinFolder& tree, const Core::CCharString& path, const Core::CCharString& name)
{
  CSkinFolder listed(name.GetString());
  // Listed into a temporary tree first, since the count decides the shape; a sub-folder without
  // skins adds nothing.
  const int count = ListSkinFolder(path.GetString(), listed, false);
  if (count == 1)
    AddSkin(tree, name, listed.GetItems().GetValue(0).path);
  else if (count > 1)
  {
    CSkinFolder& added = tree.AddSubFolder(name.GetString());
    for (int i = 0; i < listed.GetItems().GetCount(); ++i)
      added.AddItem(listed.GetItems().GetValue(i));
  }
  return count;
}

} // namespace

int ListSkinFolder(const char* folder, CSkinFolder& tree, bool withSubfolders)
{
  if (folder == nullptr || folder[0] == '\0')
    return 0;
  int count = 0;
  System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::kByBaseName);
  for (walker.Start(); !walker.IsDone(); walker.Next())
  {
    const char* entry = walker.GetCurrent();
    Core::CCharString path(folder);
    System::AppendPathElement(path, entry);
    if (walker.IsFolder())
    {
      // The dot entries would lead back to this folder or up to its parent.
      if (withSubfolders && !IsDotEntry(entry))
        count += AddSubFolderSkins(tree, path, DisplayName(entry));
      continue;
    }
    if (!IsSkinFile(entry))
      continue;
    AddSkin(tree, DisplayName(entry), path);
    ++count;
  }
  // Includes the skins found in sub-folders.
  return count;
}

} // namespace Korva::Audio::Plugin
