/*
 * Builds a tree of menu entries from the files found on disk. The constructor turns the attributes
 * into folders and lower-case extensions, and Build then walks each folder through the recursive
 * AddFolder, which reads, filters, sorts and appends. One SBuild travels through the whole walk,
 * so the limit on files holds for the menu and not per folder. Nothing is cached: each Build reads
 * the folders again.
 */
#include "Korva/AppEngine/HostingActions/Cells/CCellFilesMenu.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Korva::AppEngine::HostingActions {
namespace {

// "*.plgnfo", ".plgnfo" and "plgnfo" all give ".plgnfo"; "*" or "*.*" every
// file ("").
std::string ExtensionOf(std::string field)
{
  if (field.starts_with("*"))
    field.erase(0, 1);
  if (field.empty() || field == ".*")
    return "";
  // Lower case here and in Accepts makes the comparison ignore the case of ASCII letters.
  return CoreUtilities::ToLowerASCII(field.starts_with(".") ? field : "." + field);
}

} // namespace

// What one build shares across its folders.
struct CCellFilesMenu::SBuild
{
  std::string checkedPath;
  // Points at the caller's function and is valid only while Build runs; the menu items keep copies
  // of their own.
  const std::function<void(const std::string&)>* choose = nullptr;
  int filesLeft = CellMenu::kMaxListItems;
};

CCellFilesMenu::CCellFilesMenu(const std::vector<std::pair<std::string, std::string>>& attributes)
{
  for (const auto& [name, value] : attributes)
  {
    if (name == "directories")
      for (std::string folder : CoreUtilities::SplitNonEmpty(value, ';'))
      {
        // "/Cells//" becomes "/Cells", while a lone "/" stays. The file paths are built from this
        // text and compared with the checked path as text, so a doubled slash would leave the
        // chosen file unchecked.
        while (folder.size() > 1 && folder.ends_with('/'))
          folder.pop_back();
        m_folders.push_back(folder);
      }
    if (name == "file_types")
      for (const std::string& field : CoreUtilities::SplitNonEmpty(value, ';'))
      {
        const std::string extension = ExtensionOf(field);
        if (extension.empty())
        {
          // One wildcard field outweighs the others: "plgnfo;*" ends with an empty list, which
          // Accepts takes as every file.
          m_extensions.clear();
          break;
        }
        m_extensions.push_back(extension);
      }
  }
}

bool CCellFilesMenu::Accepts(const std::string& fileName) const
{
  if (m_extensions.empty())
    return true;
  // Only the part from the last dot counts: "Bass.v2.PLGNFO" is compared as ".plgnfo".
  const size_t dot = fileName.find_last_of('.');
  return dot != std::string::npos && dot > 0 &&
         std::find(m_extensions.begin(), m_extensions.end(), CoreUtilities::ToLowerASCII(fileName.substr(dot))) != m_extensions.end();
}

bool CCellFilesMenu::AddFolder(const std::string& folder, std::vector<SCellMenuEntry>& entries, SBuild& build) const
{
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code forms do not throw for a missing or unreadable folder; the loop ends and what
  // was gathered so far is still listed.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
  {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.'))
      continue;
    // Separate from the loop's error, so that one entry whose type can't be read is skipped
    // without ending the folder.
    std::error_code kind;
    if (it->is_directory(kind))
      folders.push_back(it->path());
    else if (it->is_regular_file(kind) && Accepts(name))
      files.push_back(it->path());
  }
  const auto byName = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.filename().string() < b.filename().string();
  };
  // Files are sorted by the text the menu shows. By full name "Lead 2.plgnfo" would come before
  // "Lead.plgnfo", since a space sorts before a dot; by stem "Lead" comes first. The comparison is
  // by character code, so "Zap" precedes "alto".
  const auto byStem = [](const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.stem().string() < b.stem().string();
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byStem);

  bool any = false;
  std::vector<SCellMenuEntry> list;
  for (const auto& sub : folders)
  {
    SCellMenuEntry menu;
    menu.kind = SCellMenuEntry::EKind::kSubMenu;
    menu.text = sub.filename().string();
    // The children are filled first, and a sub-folder without a file anywhere below it is dropped.
    if (!AddFolder(sub.string(), menu.children, build))
      continue;
    menu.checked = std::any_of(menu.children.begin(), menu.children.end(),
                               [](const SCellMenuEntry& child) { return child.checked; });
    list.push_back(std::move(menu));
    any = true;
  }
  for (const auto& file : files)
  {
    // Sub-folders were walked before this loop and have drawn on the same count. Once it is used
    // up, a folder adds no files, returns false and gets no sub-menu.
    if (build.filesLeft <= 0)
      break;
    --build.filesLeft;
    SCellMenuEntry item;
    item.text = file.stem().string();
    const std::string path = file.string();
    item.checked = path == build.checkedPath;
    const std::function<void(const std::string&)>& choose = *build.choose;
    // Capturing the reference by value copies the function itself, so the item can run after Build
    // has returned and the SBuild is gone.
    item.run = [choose, path] { choose(path); };
    list.push_back(std::move(item));
    any = true;
  }
  (void)CellMenu::AppendLongList(entries, std::move(list));
  return any;
}

SCellMenuEntry CCellFilesMenu::Build(const std::string& checkedPath,
                                     const std::function<void(const std::string&)>& choose) const
{
  SCellMenuEntry menu;
  menu.kind = SCellMenuEntry::EKind::kSubMenu;
  menu.text = "Select";
  SBuild build{checkedPath, &choose};
  for (const std::string& folder : m_folders)
    (void)AddFolder(folder, menu.children, build);
  menu.enabled = !menu.children.empty();
  menu.checked = std::any_of(menu.children.begin(), menu.children.end(),
                             [](const SCellMenuEntry& child) { return child.checked; });
  return menu;
}

} // namespace Korva::AppEngine::HostingActions
