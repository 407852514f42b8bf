// Menus built from temporary folder trees over the off-screen menus: the
// order and filtering of the items as tables, what a choice publishes, the
// check marks that follow a bound path, the selection parameter and the
// cache key.
#include "Korva/AppEngine/Menus/CDirectoryMenuBuilder.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
namespace fs = std::filesystem;
namespace NG = Platform::NativeGUI;

void Touch(const fs::path& path)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

NG::COffscreenMenu& Native(GUI::IMenu& menu)
{
  return static_cast<NG::COffscreenMenu&>(*menu.GetNativeMenu());
}

// The menu as text: items separated by ' ', a sub-menu as title(items),
// a checked item with a '*', a separator as '-'.
std::string Outline(const NG::INativeMenu& menu)
{
  std::string text;
  for (int i = 0; i < menu.GetItemCount(); ++i)
  {
    if (!text.empty())
      text += ' ';
    if (menu.IsSeparator(i))
    {
      text += '-';
      continue;
    }
    text += menu.GetItemTitle(i);
    if (menu.IsItemChecked(i))
      text += '*';
    if (const NG::INativeMenu* sub = menu.GetSubMenu(i))
      text += "(" + Outline(*sub) + ")";
  }
  return text;
}

Containers::CNamedAttributes Attributes(const std::string& directories, const char* fileTypes,
                                        const char* rootPath = nullptr)
{
  Containers::CNamedAttributes attributes;
  attributes.SetValue("directories", directories.c_str());
  if (fileTypes != nullptr)
    attributes.SetValue("file_types", fileTypes);
  if (rootPath != nullptr)
    attributes.SetValue("root_path", rootPath);
  return attributes;
}

class DirectoryMenuBuilder : public testing::Test
{
protected:
  DirectoryMenuBuilder() = default;
  // The menu goes first: its items use the builder and its extra items.
  ~DirectoryMenuBuilder() override { menuHolder.reset(); }

  void Build(const char* fileTypes, const char* rootPath = nullptr)
  {
    builder.ReadAttributes(Attributes(folder.GetPath(), fileTypes, rootPath));
    builder.Refresh();
  }
  fs::path Path(const char* name) const { return fs::path(folder.GetPath()) / name; }

  Testing::CTestFolder folder;
  std::unique_ptr<GUI::CMenu> menuHolder = std::make_unique<GUI::CMenu>("Presets");
  GUI::CMenu& menu = *menuHolder;
  CDirectoryMenuBuilder builder{menuHolder.get()};
};

TEST(DirectoryMenuBuilderLayout, ItemsComeInStemOrderSubMenusFirstAndFiltered)
{
  const struct
  {
    std::vector<const char*> files;
    const char* fileTypes;
    const char* outline;
  } cases[] = {
      {{"a.txt", "a b.txt", "a2.txt"}, nullptr, "a a b a2"},
      {{"b.txt", "sub/c.txt", "sub/deep/d.txt", "a.txt"}, nullptr, "sub(deep(d) c) a b"},
      {{"x.wav", "y.aif", "z.txt", "noext"}, "*.wav;*.aif", "x y"},
      {{"x.wav", "noext"}, nullptr, "noext x"},
      {{"x.wav", "y.aif"}, "*.wav;*.*", "x y"},
      {{"x.wav", "y.aif"}, ".*", "x y"},
      {{"x.wav", "y.aif"}, ".wav", "x"},
      {{"x.wav"}, "wav", ""},
      {{".hidden", ".dots/a.txt"}, nullptr, ".dots(a)"},
      {{"empty/none.txt"}, "*.wav", "empty()"},
  };
  for (const auto& c : cases)
  {
    Testing::CTestFolder tree;
    for (const char* file : c.files)
      Touch(fs::path(tree.GetPath()) / file);
    GUI::CMenu menu("m");
    CDirectoryMenuBuilder builder(&menu);
    builder.ReadAttributes(Attributes(tree.GetPath(), c.fileTypes));
    builder.Refresh();
    EXPECT_EQ(Outline(*menu.GetNativeMenu()), c.outline) << c.files[0] << " " << (c.fileTypes ? c.fileTypes : "");
  }
}

TEST(DirectoryMenuBuilderLayout, FoldersFillOneMenuInTurnAndLinksAreFiles)
{
  Testing::CTestFolder one, two;
  Touch(fs::path(one.GetPath()) / "same.txt");
  Touch(fs::path(two.GetPath()) / "same.txt");
  Touch(fs::path(two.GetPath()) / "loop/inner.txt");
  // A link back up the tree would walk for ever if it were a folder.
  fs::create_directory_symlink(two.GetPath(), fs::path(two.GetPath()) / "loop/back");
  GUI::CMenu menu("m");
  CDirectoryMenuBuilder builder(&menu);
  builder.ReadAttributes(Attributes(one.GetPath() + ";" + two.GetPath() + ";/no/such/folder", nullptr));
  builder.Refresh();
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "same loop(back inner) same");
  EXPECT_EQ(builder.GetEntryCount(), 4);
}

TEST_F(DirectoryMenuBuilder, AChoicePublishesThePathUnderItsRootTheNameAndTheIndex)
{
  Touch(Path("Bass/deep.preset"));
  Touch(Path("lead.preset"));
  DataModel::Objects::CCaptureString path, name;
  DataModel::Objects::CCaptureParam rootIndex, selection;
  selection.GetWritableInfo().SetMin(-1);
  rootIndex.GetWritableInfo().SetMin(-1);
  rootIndex.GetWritableInfo().SetMax(10);
  builder.SetFilePathString(&path);
  builder.SetFileNameString(&name);
  builder.SetRootPathIndexParam(&rootIndex);
  builder.SetSelectionParam(&selection);
  CCounter chosen;
  menu.GetItemSelectedEvent().AddListener(chosen);
  // The root written in other case still matches.
  std::string upper = folder.GetPath();
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Build("*.preset", ("/nowhere;" + upper).c_str());
  EXPECT_EQ(selection.GetInfo().GetMax(), 1);

  auto& bass = static_cast<NG::COffscreenMenu&>(*Native(menu).GetSubMenu(0));
  ASSERT_TRUE(bass.Choose(0));
  EXPECT_STREQ(path.GetValue(), "Bass/deep.preset");
  EXPECT_STREQ(name.GetValue(), "deep");
  EXPECT_EQ(rootIndex.GetValue(), 1);
  EXPECT_EQ(selection.GetValue(), 0);
  EXPECT_EQ(chosen.count, 1);
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "Bass*(deep*) lead");

  // The selection parameter acts as a choice; out of range it is ignored.
  selection.SetValue(1);
  EXPECT_STREQ(path.GetValue(), "lead.preset");
  EXPECT_EQ(chosen.count, 2);
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "Bass(deep) lead*");
  selection.SetValue(-1);
  EXPECT_STREQ(path.GetValue(), "lead.preset");
  EXPECT_EQ(chosen.count, 2);
  menu.GetItemSelectedEvent().RemoveListener(&chosen);
  builder.Disconnect();
}

TEST_F(DirectoryMenuBuilder, AFileUnderNoRootIsPublishedAbsolute)
{
  Touch(Path("a.txt"));
  DataModel::Objects::CCaptureString path;
  DataModel::Objects::CCaptureParam rootIndex;
  rootIndex.GetWritableInfo().SetMin(-10);
  builder.SetFilePathString(&path);
  builder.SetRootPathIndexParam(&rootIndex);
  Build(nullptr, "/elsewhere");
  ASSERT_TRUE(Native(menu).Choose(0));
  EXPECT_EQ(std::string(path.GetValue()), Path("a.txt").string());
  EXPECT_EQ(rootIndex.GetValue(), -1);
  builder.Disconnect();
}

TEST_F(DirectoryMenuBuilder, TheBoundPathMovesTheCheckMarkAndRefreshKeepsIt)
{
  Touch(Path("one.txt"));
  Touch(Path("two.txt"));
  DataModel::Objects::CCaptureString path;
  DataModel::Objects::CCaptureString name;
  builder.SetFilePathString(&path);
  builder.SetFileNameString(&name);
  Build(nullptr, folder.GetPath().c_str());
  path.SetValue("two.txt");
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one two*");
  EXPECT_STREQ(name.GetValue(), "two");
  // Still there: marked again, nothing published.
  name.SetValue("untouched");
  builder.Refresh();
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one two*");
  EXPECT_STREQ(name.GetValue(), "untouched");
  // Gone: no mark, nothing published.
  fs::remove(Path("two.txt"));
  builder.Refresh();
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one");
  EXPECT_STREQ(name.GetValue(), "untouched");
  // A path of no entry clears the mark.
  path.SetValue("one.txt");
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one*");
  path.SetValue("missing.txt");
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one");
  builder.Disconnect();
}

TEST_F(DirectoryMenuBuilder, WithoutCheckMarksEveryRefreshPublishesTheBoundEntryAgain)
{
  Touch(Path("one.txt"));
  DataModel::Objects::CCaptureString path("one.txt");
  DataModel::Objects::CCaptureString name;
  builder.SetShowCheckMarks(false);
  builder.SetFilePathString(&path);
  builder.SetFileNameString(&name);
  Build(nullptr, folder.GetPath().c_str());
  EXPECT_STREQ(name.GetValue(), "one");
  name.SetValue("changed");
  builder.Refresh();
  EXPECT_STREQ(name.GetValue(), "one");
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "one");
  builder.Disconnect();
}

TEST_F(DirectoryMenuBuilder, ExtraItemsAreReplayedAfterOrBeforeWithTheirStates)
{
  Touch(Path("f.txt"));
  GUI::IMenu& extra = builder.GetExtraItems();
  extra.AddSeparator();
  const int rescan = extra.AddItem("Rescan", "");
  extra.AddSubMenu(new GUI::CMenu("More"), 1);
  extra.SetItemEnabled(rescan, false);
  Build(nullptr);
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "f - Rescan More()");
  EXPECT_FALSE(Native(menu).IsItemEnabled(2));
  // States set later reach the item in the real menu.
  extra.SetItemChecked(rescan, true);
  EXPECT_TRUE(Native(menu).IsItemChecked(2));
  builder.Refresh();
  EXPECT_EQ(Outline(*menu.GetNativeMenu()), "f - Rescan* More()");
  EXPECT_FALSE(Native(menu).IsItemEnabled(2)) << "disabled again after every refresh";

  GUI::CMenu before("b");
  CDirectoryMenuBuilder first(&before);
  first.SetShowSubItemsBefore(true);
  first.GetExtraItems().AddItem("Top", "");
  first.ReadAttributes(Attributes(folder.GetPath(), nullptr));
  first.Refresh();
  EXPECT_EQ(Outline(*before.GetNativeMenu()), "Top f");
}

TEST(DirectoryMenuBuilderKey, EqualAttributesGiveEqualKeys)
{
  const struct
  {
    const char* directories;
    const char* fileTypes;
    const char* rootPath;
    const char* key;
  } cases[] = {
      {"/a/;/b//c", "*.wav;*.aif", "/r", "directories=[/a/b/c]-filetypes=[.wav.aif]-root_path=[/r]"},
      {"/a", "*.wav;*.*;*.aif", nullptr, "directories=[/a]-filetypes=[]-root_path=[]"},
      {nullptr, nullptr, nullptr, "directories=[]-filetypes=[]-root_path=[]"},
  };
  for (const auto& c : cases)
  {
    Containers::CNamedAttributes attributes;
    if (c.directories)
      attributes.SetValue("directories", c.directories);
    if (c.fileTypes)
      attributes.SetValue("file_types", c.fileTypes);
    if (c.rootPath)
      attributes.SetValue("root_path", c.rootPath);
    EXPECT_STREQ(CDirectoryMenuBuilder::MakeCacheKey(attributes).GetString(), c.key);
  }
}
} // namespace
} // namespace Korva::AppEngine
