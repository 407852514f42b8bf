#pragma once

#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Korva::AppEngine::HostingActions {

// The "Select" sub-menu of a cell's menu: the cell files under a list of
// folders, the scan records of the installed plug-ins among them. One
// sub-menu per sub-folder (sub-folders first, at every level), then one item
// per file whose extension is listed, titled with its name without the
// extension, in name order. A folder's list of more than 20 entries is cut
// into sub-menus of 20, and the whole menu shows at most 8000 files. The
// chosen file's item is checked, and so is every sub-menu holding it.
//
// Threads: the skin model's thread (it reads the folders when built).
class CCellFilesMenu
{
public:
  // From the "load_save_" attributes without their prefix: "directories"
  // and "file_types" (";"-separated; "*.plgnfo", ".plgnfo" or "plgnfo").
  explicit CCellFilesMenu(const std::vector<std::pair<std::string, std::string>>& attributes);

  // The sub-menu, disabled when it holds no file. choose gets the chosen
  // file's path.
  SCellMenuEntry Build(const std::string& checkedPath, const std::function<void(const std::string&)>& choose) const;

  const std::vector<std::string>& GetFolders() const { return m_folders; }

private:
  struct SBuild;
  bool Accepts(const std::string& fileName) const;
  // The entries of one folder; false when it holds no file at all.
  bool AddFolder(const std::string& folder, std::vector<SCellMenuEntry>& entries, SBuild& build) const;

  std::vector<std::string> m_folders;
  std::vector<std::string> m_extensions; // lower case, with the dot; empty: every file
};

} // namespace Korva::AppEngine::HostingActions
