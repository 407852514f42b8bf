#pragma once

#include "Korva/AppEngine/Menus/CFakeMenu.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

#include <set>
#include <string>
#include <vector>

namespace Korva::Containers {
class IConstNamedAttributes;
}
namespace Korva::DataModel::Objects {
class CCaptureParam;
}

namespace Korva::AppEngine {
// Fills a menu with the files found under a list of folders: one sub-menu
// per sub-folder (sub-folders first at every level), then one item per file
// whose extension passes the filter, titled with its name without the
// extension, in stem order ("a", "a b", "a2"). Picking a file publishes its
// path (relative to the root folder it lies under), name and root index into
// the bound objects and moves the check mark; a bound path changed from
// elsewhere finds its file again. Extra items of the owner are kept in a
// recording menu and put back before or after the file items at every
// rebuild.
//
// GUI thread only, no locks. The target menu is not owned; its file items
// call back into the builder, so the owner empties or destroys it no later
// than the builder, and calls Disconnect before the bound objects go.
class CDirectoryMenuBuilder : public virtual Core::IDisconnect
{
public:
  explicit CDirectoryMenuBuilder(GUI::IMenu* targetMenu);
  CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
  CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;
  ~CDirectoryMenuBuilder() override;

  // "directories", "file_types" and "root_path" (';'-separated lists); once,
  // right after construction.
  void ReadAttributes(const Containers::IConstNamedAttributes& attributes);
  // One key for equal attributes, so owners can share one builder.
  static Core::CCharString MakeCacheKey(const Containers::IConstNamedAttributes& attributes);

  void SetFilePathString(DataModel::ICaptureString* string);
  void SetFileNameString(DataModel::ICaptureString* string) { m_fileNameString = string; }
  void SetRootPathIndexParam(DataModel::ICaptureParam* param) { m_rootIndexParam = param; }
  // Setting the parameter to an entry's index acts as choosing that item;
  // the builder keeps its maximum at the entry count minus 1.
  void SetSelectionParam(DataModel::Objects::CCaptureParam* param);
  void SetShowCheckMarks(bool show) { m_showCheckMarks = show; }
  void SetShowSubItemsBefore(bool before) { m_showSubItemsBefore = before; }
  // The owner's extra items go here.
  GUI::IMenu& GetExtraItems() { return m_extraItems; }

  // Reads the folders again and rebuilds the target menu.
  void Refresh();
  void Disconnect() override;

  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
  struct SParentItem
  {
    GUI::IMenu* menu;
    int index;
  };
  struct SFileEntry
  {
    Core::CCharString path; // relative to its root, absolute under none
    Core::CCharString name;
    int itemIndex = -1;
    GUI::IMenu* menu = nullptr;
    int rootIndex = -1;
    std::vector<SParentItem> parents; // outermost first
  };

  void ScanFolder(const std::string& folder, GUI::IMenu& menu, std::vector<SParentItem>& parents);
  void AddFile(const std::string& path, const std::string& name, GUI::IMenu& menu,
               const std::vector<SParentItem>& parents);
  bool PassesFilter(const std::string& fileName) const;
  int FindEntry(const char* path, int root) const;
  void SelectEntry(int index);
  void UpdateCheckMarks(int index);
  void SetEntryChecks(int index, bool checked);
  int ReadRootIndex() const;
  bool IsValidEntry(int index) const { return index >= 0 && index < GetEntryCount(); }
  void OnFilePathChanged();
  void OnSelectionChanged();

  std::vector<std::string> m_folders;
  std::set<std::string> m_fileTypes; // with the dot; empty: every file
  System::CPathList m_rootPaths;
  GUI::IMenu* m_targetMenu; // not owned
  bool m_showCheckMarks = true;
  bool m_showSubItemsBefore = false;
  CFakeMenu m_extraItems;
  Core::TCommand<CDirectoryMenuBuilder> m_selectionListener{this, &CDirectoryMenuBuilder::OnSelectionChanged};
  Core::TCommand<CDirectoryMenuBuilder> m_pathListener{this, &CDirectoryMenuBuilder::OnFilePathChanged};
  std::vector<SFileEntry> m_entries;
  DataModel::ICaptureString* m_filePathString = nullptr;          // not owned
  DataModel::ICaptureString* m_fileNameString = nullptr;          // not owned
  DataModel::Objects::CCaptureParam* m_selectionParam = nullptr;  // not owned
  DataModel::ICaptureParam* m_rootIndexParam = nullptr;           // not owned
  int m_markedIndex = -1;
};
} // namespace Korva::AppEngine
