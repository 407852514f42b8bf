#include "Korva/AppEngine/Menus/CDirectoryMenuBuilder.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/System/Files/CSortedDirectoryWalker.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cmath>

namespace Korva::AppEngine {
namespace {
// Every field between ';', empty ones included; none for an absent text.
std::vector<std::string> SplitFields(const char* text)
{
  std::vector<std::string> fields;
  if (text == nullptr)
    return fields;
  const std::string all(text);
  size_t start = 0;
  for (;;)
  {
    const size_t end = all.find(';', start);
    fields.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
      return fields;
    start = end + 1;
  }
}

std::string Normalized(const std::string& path)
{
  Core::CCharString text(path.c_str());
  System::NormalizePath(text);
  return text.GetString();
}

// "*.wav" and ".wav" both mean the extension ".wav".
std::string ExtensionField(const std::string& field)
{
  std::string result;
  for (size_t i = 0; i < field.size(); ++i)
  {
    if (field.compare(i, 2, "*.") == 0)
    {
      result += '.';
      ++i;
    }
    else
      result += field[i];
  }
  return result;
}

// The file types as a list; an "all files" field (".*") empties it and ends it.
std::vector<std::string> ReadFileTypes(const char* text)
{
  std::vector<std::string> types;
  for (const std::string& field : SplitFields(text))
  {
    const std::string type = ExtensionField(field);
    if (type == ".*")
    {
      types.clear();
      break;
    }
    types.push_back(type);
  }
  return types;
}

int ToIndex(double value)
{
  return std::isfinite(value) ? static_cast<int>(value) : -1;
}

// The command of one file item: choosing it selects its entry.
class CSelectEntryCommand : public virtual Core::ICommand
{
public:
  CSelectEntryCommand(Core::TArgCommand<CDirectoryMenuBuilder, int> select, int index)
      : m_select(select), m_index(index)
  {}
  void Execute() override { m_select.Execute(m_index); }

private:
  Core::TArgCommand<CDirectoryMenuBuilder, int> m_select;
  int m_index;
};

template <class T>
void SetCaptured(T& object, auto value)
{
  object.BeginCapture();
  object.SetValue(value);
  object.EndCapture();
}
} // namespace

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu* targetMenu) : m_targetMenu(targetMenu) {}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
  Disconnect();
}

void CDirectoryMenuBuilder::ReadAttributes(const Containers::IConstNamedAttributes& attributes)
{
  for (const std::string& field : SplitFields(attributes.GetValue("directories")))
    m_folders.push_back(Normalized(field));
  for (const std::string& type : ReadFileTypes(attributes.GetValue("file_types")))
    m_fileTypes.insert(type);
  m_rootPaths.AddPaths(attributes.GetValue("root_path"), ';');
}

Core::CCharString CDirectoryMenuBuilder::MakeCacheKey(const Containers::IConstNamedAttributes& attributes)
{
  std::string key = "directories=[";
  for (const std::string& field : SplitFields(attributes.GetValue("directories")))
    key += Normalized(field);
  key += "]-filetypes=[";
  for (const std::string& type : ReadFileTypes(attributes.GetValue("file_types")))
    key += type;
  key += "]-root_path=[";
  for (const std::string& field : SplitFields(attributes.GetValue("root_path")))
    key += Normalized(field);
  key += "]";
  return Core::CCharString(key.c_str());
}

void CDirectoryMenuBuilder::SetFilePathString(DataModel::ICaptureString* string)
{
  if (m_filePathString != nullptr)
    m_filePathString->GetValueChangedEvent().RemoveListener(&m_pathListener);
  m_filePathString = string;
  OnFilePathChanged();
  if (m_filePathString != nullptr)
    m_filePathString->GetValueChangedEvent().AddListener(m_pathListener);
}

void CDirectoryMenuBuilder::SetSelectionParam(DataModel::Objects::CCaptureParam* param)
{
  if (m_selectionParam != nullptr)
    m_selectionParam->GetValueChangedEvent().RemoveListener(&m_selectionListener);
  m_selectionParam = param;
  if (m_selectionParam != nullptr)
    m_selectionParam->GetValueChangedEvent().AddListener(m_selectionListener);
}

void CDirectoryMenuBuilder::Disconnect()
{
  if (m_filePathString != nullptr)
    m_filePathString->GetValueChangedEvent().RemoveListener(&m_pathListener);
  if (m_selectionParam != nullptr)
    m_selectionParam->GetValueChangedEvent().RemoveListener(&m_selectionListener);
  m_filePathString = nullptr;
  m_fileNameString = nullptr;
  m_selectionParam = nullptr;
  m_rootIndexParam = nullptr;
}

int CDirectoryMenuBuilder::ReadRootIndex() const
{
  return m_rootIndexParam != nullptr ? ToIndex(m_rootIndexParam->GetValue()) : -1;
}

void CDirectoryMenuBuilder::Refresh()
{
  // 1. The selection to find again.
  Core::CCharString remembered;
  if (IsValidEntry(m_markedIndex))
    remembered = m_entries[static_cast<size_t>(m_markedIndex)].path;
  else
    m_markedIndex = -1;
  if (m_filePathString != nullptr)
  {
    remembered.SetString(m_filePathString->GetValue());
    System::NormalizePath(remembered);
  }
  // 2-3. Empty the menu (its owned sub-menus and file actions go with it).
  if (m_targetMenu == nullptr)
    return;
  m_targetMenu->RemoveAll(false);
  m_extraItems.ReplayInto(nullptr);
  m_entries.clear();
  // 4-5. Extra items before, then every folder's files into the same menu.
  if (m_showSubItemsBefore)
    m_extraItems.ReplayInto(m_targetMenu);
  for (const std::string& folder : m_folders)
  {
    std::vector<SParentItem> parents;
    ScanFolder(folder, *m_targetMenu, parents);
  }
  // 6. The selection parameter's range follows the entries.
  if (m_selectionParam != nullptr)
    m_selectionParam->GetWritableInfo().SetMax(GetEntryCount() - 1);
  // 7-8. Mark the remembered file again; publish only when it moved.
  const int row = FindEntry(remembered.GetString(), ReadRootIndex());
  const int old = m_markedIndex;
  m_markedIndex = -1;
  if (row == old)
    UpdateCheckMarks(row);
  else
    SelectEntry(row);
  // 9. Extra items after.
  if (!m_showSubItemsBefore)
    m_extraItems.ReplayInto(m_targetMenu);
}

void CDirectoryMenuBuilder::ScanFolder(const std::string& folder, GUI::IMenu& menu,
                                       std::vector<SParentItem>& parents)
{
  // Sub-folders first; a symbolic link counts as a file, so links never
  // lead the walk round in a cycle.
  System::CSortedDirectoryWalker walker(folder.c_str(), System::CSortedDirectoryWalker::kByBaseName);
  for (walker.Start(); !walker.IsDone(); walker.Next())
  {
    const std::string name = walker.GetCurrent();
    if (!walker.IsFolder() || name == "." || name == "..")
      continue;
    auto* subMenu = new GUI::CMenu(name.c_str());
    parents.push_back({&menu, menu.AddSubMenu(subMenu, 1)});
    ScanFolder(folder + "/" + name, *subMenu, parents);
    parents.pop_back();
  }
  for (walker.Start(); !walker.IsDone(); walker.Next())
  {
    const std::string name = walker.GetCurrent();
    if (walker.IsFolder() || !PassesFilter(name))
      continue;
    const size_t dot = name.rfind('.');
    const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
    if (!title.empty())
      AddFile(folder + "/" + name, title, menu, parents);
  }
}

bool CDirectoryMenuBuilder::PassesFilter(const std::string& fileName) const
{
  if (m_fileTypes.empty())
    return true;
  const size_t dot = fileName.rfind('.');
  return m_fileTypes.count(dot == std::string::npos ? std::string() : fileName.substr(dot)) > 0;
}

void CDirectoryMenuBuilder::AddFile(const std::string& path, const std::string& name, GUI::IMenu& menu,
                                    const std::vector<SParentItem>& parents)
{
  SFileEntry entry;
  const int index = GetEntryCount();
  entry.path.SetString(path.c_str());
  entry.rootIndex = m_rootPaths.MakeRelative(entry.path);
  entry.name.SetString(name.c_str());
  auto* action = new DataModel::Objects::CAction(
      new CSelectEntryCommand(Core::TArgCommand<CDirectoryMenuBuilder, int>(this, &CDirectoryMenuBuilder::SelectEntry),
                              index),
      true);
  action->GetWritableInfo().SetName(name.c_str());
  entry.itemIndex = menu.AddAction(action, 1, nullptr);
  entry.menu = &menu;
  entry.parents = parents;
  m_entries.push_back(std::move(entry));
}

int CDirectoryMenuBuilder::FindEntry(const char* path, int root) const
{
  const std::string_view wanted(path != nullptr ? path : "");
  int samePath = -1;
  for (int index = 0; index < GetEntryCount(); ++index)
  {
    const SFileEntry& entry = m_entries[static_cast<size_t>(index)];
    if (wanted != entry.path.GetString())
      continue;
    if (root == -1 || entry.rootIndex == root)
      return index;
    if (samePath == -1)
      samePath = index;
  }
  return samePath;
}

void CDirectoryMenuBuilder::SelectEntry(int index)
{
  if (IsValidEntry(index))
  {
    const SFileEntry& entry = m_entries[static_cast<size_t>(index)];
    if (m_rootIndexParam != nullptr)
      SetCaptured(*m_rootIndexParam, static_cast<double>(entry.rootIndex));
    if (m_filePathString != nullptr)
      SetCaptured(*m_filePathString, entry.path.GetString());
    if (m_fileNameString != nullptr)
      SetCaptured(*m_fileNameString, entry.name.GetString());
    if (m_selectionParam != nullptr)
    {
      // Our own listener must not take this change for a new choice.
      DataModel::Objects::CCaptureParam* param = m_selectionParam;
      m_selectionParam = nullptr;
      SetCaptured(*param, static_cast<double>(index));
      m_selectionParam = param;
    }
  }
  UpdateCheckMarks(index);
}

void CDirectoryMenuBuilder::SetEntryChecks(int index, bool checked)
{
  if (!IsValidEntry(index))
    return;
  const SFileEntry& entry = m_entries[static_cast<size_t>(index)];
  if (entry.menu == nullptr || entry.itemIndex < 0)
    return;
  entry.menu->SetItemChecked(entry.itemIndex, checked);
  for (const SParentItem& parent : entry.parents)
    parent.menu->SetItemChecked(parent.index, checked);
}

void CDirectoryMenuBuilder::UpdateCheckMarks(int index)
{
  if (!m_showCheckMarks || index == m_markedIndex)
    return;
  SetEntryChecks(m_markedIndex, false);
  SetEntryChecks(index, true);
  m_markedIndex = index;
}

void CDirectoryMenuBuilder::OnFilePathChanged()
{
  if (m_filePathString == nullptr)
    return;
  Core::CCharString path(m_filePathString->GetValue());
  System::NormalizePath(path);
  if (IsValidEntry(m_markedIndex) && path == m_entries[static_cast<size_t>(m_markedIndex)].path)
    return;
  SelectEntry(FindEntry(path.GetString(), ReadRootIndex()));
}

void CDirectoryMenuBuilder::OnSelectionChanged()
{
  if (m_selectionParam == nullptr)
    return;
  const int index = ToIndex(m_selectionParam->GetValue());
  if (!IsValidEntry(index))
    return;
  SelectEntry(index);
  // The menus' providers notify; one that cannot is left alone.
  if (m_targetMenu != nullptr)
    if (auto* notify = dynamic_cast<Core::INotify*>(&m_targetMenu->GetItemSelectedEvent()))
      notify->Notify();
}
} // namespace Korva::AppEngine
