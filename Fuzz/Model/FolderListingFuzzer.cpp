// Folder contents as the directory menu and the folder scan list them: the
// input names up to 24 entries, one a line ('/' at the end makes a folder).
// The menu's file items are the stems of the files that pass its filter
// (".wav" and ".txt"), the scan's items the names of every file; both, as
// multisets, equal those worked out from the names alone.

#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include <Korva/AppEngine/CustomActions/IAppModelConnect.h>
#include <Korva/AppEngine/Menus/CDirectoryMenuBuilder.h>
#include <Korva/AppEngine/ModelActions/CScanDirectoryAction.h>
#include <Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h>
#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/DataModel/Exposure/CDynamicObjectBuilder.h>
#include <Korva/DataModel/ICollection.h>
#include <Korva/DataModel/Objects/Params/CCaptureString.h>
#include <Korva/GUI/Menus/CMenuBase.h>
#include <Platform/NativeGUI/INativeMenu.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace Korva;

// The collection the scan fills: it reaches the model under the id "files", and afterwards the
// test reads items directly. Items are held by pointer, so an address given out by GetItem stays
// valid while the vector grows.
class CNames : public virtual DataModel::ICollection
{
public:
  struct CItem : public virtual DataModel::ICollectionItem
  {
    // The dynamic object is built over name, so name must stay declared before object: members are
    // constructed in that order and destroyed in reverse.
    CItem() : object(DataModel::CDynamicObjectBuilder().CreateForString(name, false)) {}
    // Answers to the one member name the scan is expected to fill; any other gives null.
    Runtime::IDynamicObject* GetObject(const char* member) override
    {
      return std::string(member) == "relative_path" ? object.get() : nullptr;
    }
    void Disconnect() override {}
    DataModel::Objects::CCaptureString name;
    std::unique_ptr<Runtime::IDynamicObject> object;
  };
  int GetCount() const override { return static_cast<int>(items.size()); }
  // Growing appends real items first, so resize never adds null pointers and in effect just
  // shrinks. From 2 items, a count of 5 appends three and resize changes nothing; a count of 1
  // skips the loop and resize drops the last.
  void SetCount(int count) override
  {
    while (static_cast<int>(items.size()) < count)
      items.push_back(std::make_unique<CItem>());
    items.resize(static_cast<size_t>(count));
  }
  Core::TArgEventProvider<int>& GetCountChangingEvent() override { return m_changing; }
  Core::CEventProvider& GetItemsChangedEvent() override { return m_changed; }
  // The index is not checked: it must lie from 0 to GetCount() - 1.
  DataModel::ICollectionItem* GetItem(int index) override { return items[static_cast<size_t>(index)].get(); }
  bool Precompile() override { return true; }
  void Disconnect() override {}
  const DataModel::IConstObjectInfo* GetCountInfo() const override { return nullptr; }
  std::vector<std::unique_ptr<CItem>> items;

private:
  Core::TArgEventProvider<int> m_changing;
  Core::CEventProvider m_changed;
};

// The least model the scan can connect to: ids are looked up in the dictionary, and there is no
// thread invoker or timer provider.
class CModel : public AppEngine::IAppModelConnect
{
public:
  CModel() : objects(nullptr) {}
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  AppEngine::CAppObjectsDictionary objects;
};

void MenuFileTitles(const Platform::NativeGUI::INativeMenu& menu, std::multiset<std::string>& titles)
{
  // Entries with a submenu and separators are left out, so the titles compare with file stems
  // alone.
  for (int i = 0; i < menu.GetItemCount(); ++i)
    if (menu.GetSubMenu(i) == nullptr && !menu.IsSeparator(i))
      titles.insert(menu.GetItemTitle(i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static CFuzzWorkFolder work("korva-folder-listing");
  const std::string root = work.path + "/tree";
  std::error_code ignored;
  // The work folder lasts for the whole process, so the previous input's entries must go or they
  // would be listed again.
  fs::remove_all(root, ignored);
  fs::create_directories(root);

  // The entries the input names, as the file system holds them.
  std::multiset<std::string> menuTitles, scanNames;
  std::set<std::string> made;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < input.size() && made.size() < 24)
  {
    // A last line without a newline ends at the input's end. For "a.wav\nb/" the ends are 5 and 8;
    // start then becomes 9 and the loop stops.
    const size_t end = std::min(input.find('\n', start), input.size());
    std::string name = input.substr(start, end - start);
    start = end + 1;
    const bool folder = !name.empty() && name.back() == '/';
    if (folder)
      name.pop_back();
    // The insert comes last, so refused names don't count towards the 24. It also refuses a file
    // named like an earlier folder, as "a" after "a/". The explicit length 2 keeps the NUL in the
    // set of refused characters.
    if (name.empty() || name == "." || name == ".." || name.size() > 100 ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos || !made.insert(name).second)
      continue;
    if (folder)
    {
      fs::create_directory(root + "/" + name, ignored);
      continue;
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything is listed.
    std::ofstream(root + "/" + name) << "x";
    scanNames.insert(name);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // The last dot decides: "a.b.wav" gives the title "a.b". A file named just ".wav" has no stem
    // and is expected from the scan but not in the menu.
    if ((extension == ".wav" || extension == ".txt") && dot != 0)
      menuTitles.insert(name.substr(0, dot));
  }

  GUI::CMenu menu("m");
  {
    AppEngine::CDirectoryMenuBuilder builder(&menu);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("directories", root.c_str());
    attributes.SetValue("file_types", "*.wav;*.txt");
    builder.ReadAttributes(attributes);
    builder.Refresh();
    std::multiset<std::string> titles;
    MenuFileTitles(*menu.GetNativeMenu(), titles);
    // Multisets matter here: "a.wav" and "a.txt" both give the title "a", which must appear twice.
    KORVA_FUZZ_CHECK(titles == menuTitles);
    menu.RemoveAll(true);
  }

  CModel model;
  CNames files;
  DataModel::Objects::CCaptureString folder(root.c_str());
  // The ids "files" and "folder" must match the attribute values given to the action below, and
  // both objects are registered before it connects.
  model.objects.AddObject("files", DataModel::CDynamicObjectBuilder().CreateForCollection(files, false), true);
  model.objects.AddObject("folder", DataModel::CDynamicObjectBuilder().CreateForString(folder, false), true);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("files_collection_id", "files");
  attributes.SetValue("directory_string_id", "folder");
  attributes.SetValue("file_extensions", "true");
  std::unique_ptr<AppEngine::ICustomAction> scan(
      AppEngine::ModelActions::CScanDirectoryActionFactory().CreateAction(attributes));
  KORVA_FUZZ_CHECK(scan->Connect(model));
  scan->Execute();
  std::multiset<std::string> listed;
  for (const auto& item : files.items)
    listed.insert(item->name.GetValue());
  // Names are compared with their extensions, as "file_extensions" asks; the folders made above
  // must not appear.
  KORVA_FUZZ_CHECK(listed == scanNames);
  // Disconnected while the model and the objects registered in it are still alive.
  scan->Disconnect();
  return 0;
}
