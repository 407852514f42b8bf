/*
 * Checks the builders behind the editor's menus: the preset entries with their bank and program
 * numbers, the list of skins read from a folder, and the About text. The preset tests describe
 * banks as folders of integer indices, pass them to AddPresetFolderItems with a recording menu,
 * and compare the lines that menu ends up with. The fixture's factory makes the sub-menus and
 * records the name of a chosen preset, so labels and the commands behind them are checked
 * together. The skin test works on real files in a test folder, and the About test runs a table of
 * product and skin data.
 */
#include "CRecordingMenu.h"
#include "EditorTestSupport.h"

#include "Korva/AppEngine/PluginEditor/AboutText.h"
#include "Korva/AppEngine/PluginEditor/PresetsMenu.h"
#include "Korva/AppEngine/PluginEditor/SkinFolders.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/Containers/Folder.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CRecordingMenu;
using Korva::Testing::CTestFolder;
using Lines = std::vector<std::string>;

// A preset that is only a name. Load reports success without doing anything, since the tests
// observe a load through the factory's loadPreset callback.
class CNamedPreset : public IPreset
{
public:
  explicit CNamedPreset(std::string name) : m_name(std::move(name)) {}
  const char* GetName() const override { return m_name.c_str(); }
  bool Load() override { return true; }

private:
  std::string m_name;
};

// Owns its presets and names them by position, P0 up to P(count - 1), so a menu line shows which
// index it came from. GetAt does not check its index; the caller must compare with GetCount first.
class CPresetList : public Containers::IVector<IPreset>
{
public:
  explicit CPresetList(int count)
  {
    for (int i = 0; i < count; ++i)
      m_presets.push_back(std::make_unique<CNamedPreset>("P" + std::to_string(i)));
  }
  int GetCount() const override { return static_cast<int>(m_presets.size()); }
  const IPreset* GetAt(int index) const override { return m_presets[index].get(); }
  IPreset* GetAt(int index) override { return m_presets[index].get(); }

private:
  std::vector<std::unique_ptr<CNamedPreset>> m_presets;
};

struct MenuFixture
{
  MenuFixture()
  {
    factory.makeMenu = [](const char* title) { return new CRecordingMenu(title); };
    // The callback holds the fixture's address, so the fixture must outlive the menus that call
    // it. The tests declare it before the menu, which destroys it after.
    factory.loadPreset = [this](IPreset* preset) { loaded.push_back(preset->GetName()); };
  }
  EditorMenuFactory factory;
  std::vector<std::string> loaded;
};

TEST(PresetsMenuTest, BanksAndProgramsNumberThePresets)
{
  // A user bank of two sub-folders (A: two presets, B: one) and two loose
  // presets, with program change on (bank 1) and off (bank -1).
  CPresetList presets(5);
  // Folder items are indices into the preset list, not presets: item 2 in B stands for P2.
  Containers::Folder<int> root("User");
  Containers::Folder<int>& a = root.AddSubFolder("A");
  a.AddItem(0);
  a.AddItem(1);
  root.AddSubFolder("B").AddItem(2);
  root.AddItem(3);
  root.AddItem(4);
  root.AddItem(99); // past the list: skipped

  struct Case
  {
    int bank;
    Lines lines;
  };
  // With bank 1 each sub-folder takes a bank of its own and restarts at program 0: A is 001, B is
  // 002, and the loose presets get the next one, 003. With bank -1 the same tree shows no numbers
  // at all.
  const Case cases[] = {
      {1,
       {"001 - A >", "  001/000 - P0", "  001/001 - P1", "[x] 002 - B >", "  [x] 002/000 - P2", "003/000 - P3",
        "003/001 - P4"}},
      {-1, {"A >", "  P0", "  P1", "[x] B >", "  [x] P2", "P3", "P4"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bank);
    MenuFixture fixture;
    CRecordingMenu menu;
    // The argument 2 is the index of the current preset, which puts the check mark on P2 and also
    // on its folder B. The result is 2 with banks on, just the loose P3 and P4, and 5 without
    // numbering, where the sub-folders' presets count as well.
    const int count = AddPresetFolderItems(menu, root, presets, c.bank, 0, 0, 2, true, fixture.factory);
    EXPECT_EQ(menu.Lines(), c.lines);
    EXPECT_EQ(count, c.bank == -1 ? 5 : 2) << "banks are not counted as programs";
    EXPECT_TRUE(menu.Choose(c.bank == -1 ? "P3" : "003/000 - P3"));
    EXPECT_EQ(fixture.loaded, Lines{"P3"});
  }
}

TEST(PresetsMenuTest, FactoryProgramsGoOnAcrossSubFoldersAndStopNumberingPast127)
{
  // Two presets more than the 128 program numbers, 0 to 127, so P128 and P129 fall off the end of
  // the numbering.
  CPresetList presets(130);
  Containers::Folder<int> root("Factory");
  Containers::Folder<int>& first = root.AddSubFolder("First");
  for (int i = 0; i < 2; ++i)
    first.AddItem(i);
  Containers::Folder<int>& second = root.AddSubFolder("Second");
  for (int i = 2; i < 130; ++i)
    second.AddItem(i);
  root.AddSubFolder("Empty");
  MenuFixture fixture;
  CRecordingMenu menu;
  // The false flag keeps both sub-folders in bank 0, with one program count running through them.
  // A current index of -1 matches no preset.
  EXPECT_EQ(AddPresetFolderItems(menu, root, presets, 0, 0, 0, -1, false, fixture.factory), 130);
  const Lines lines = menu.Lines();
  EXPECT_EQ(lines[4], "  000/002 - P2") << "the second folder goes on from the first";
  EXPECT_EQ(lines[129], "  000/127 - P127");
  EXPECT_EQ(lines[130], "  P128") << "program 128 has no number";
  EXPECT_EQ(lines[133], "  (-) (None)");
}

// A folder of thousands of presets would put the commands after it out of
// reach: past a bank's 128 its presets go into sub-menus of 128, titled by
// their first and last, numbered on through them.
TEST(PresetsMenuTest, AFolderOfManyPresetsIsSplitIntoSubMenusOfABank)
{
  CPresetList presets(300);
  Containers::Folder<int> root("User");
  for (int i = 0; i < 300; ++i)
    root.AddItem(i);
  MenuFixture fixture;
  CRecordingMenu menu;
  EXPECT_EQ(AddPresetFolderItems(menu, root, presets, 1, 0, 0, 200, false, fixture.factory), 300);
  const Lines lines = menu.Lines();
  ASSERT_EQ(lines.size(), 303u);
  EXPECT_EQ(lines[0], "P0 - P127 >");
  EXPECT_EQ(lines[1], "  001/000 - P0");
  EXPECT_EQ(lines[129], "[x] P128 - P255 >");
  EXPECT_EQ(lines[130], "  P128") << "program 128 has no number";
  EXPECT_EQ(lines[130 + 72], "  [x] P200");
  EXPECT_EQ(lines[258], "P256 - P299 >");
  EXPECT_EQ(lines[302], "  P299");
}

TEST(SkinFoldersTest, SubFoldersOfOneSkinBecomeEntriesAndDeeperSkinsAreNotListed)
{
  CTestFolder folder;
  const auto touch = [&](const std::string& name) {
    // An output file stream does not create missing directories, so the parent has to exist before
    // the file is opened.
    std::filesystem::create_directories(std::filesystem::path(folder.Join(name)).parent_path());
    std::ofstream(folder.Join(name)) << "<SKIN/>";
  };
  for (const char* name : {"skins/zeta.xml", "skins/alpha.xml", "skins/readme.txt", "skins/one/only.xml",
                           "skins/two/b.xml", "skins/two/a.xml", "skins/two/deep/c.xml"})
    touch(name);
  std::filesystem::create_directories(folder.Join("skins/none"));

  CSkinFolder tree("Skins");
  // The five are alpha, zeta, one/only, two/a and two/b. The text file, the empty folder and the
  // skin two levels down add nothing.
  EXPECT_EQ(ListSkinFolder(folder.Join("skins").c_str(), tree, true), 5);
  Lines names;
  for (int i = 0; i < tree.GetItems().GetCount(); ++i)
    names.push_back(tree.GetItems().GetValue(i).name.GetString());
  EXPECT_EQ(names, (Lines{"Alpha", "One", "Zeta"}));
  // The entry takes its name from the folder but its path from the single skin inside it.
  EXPECT_EQ(std::string(tree.GetItems().GetValue(1).path.GetString()), folder.Join("skins/one/only.xml"));
  ASSERT_EQ(tree.GetSubFolders().GetCount(), 1);
  EXPECT_STREQ(tree.GetSubFolders().GetAt(0)->GetName(), "Two");
  EXPECT_EQ(tree.GetSubFolders().GetAt(0)->GetItems().GetCount(), 2);

  CSkinFolder flat("Factory");
  EXPECT_EQ(ListSkinFolder(folder.Join("skins").c_str(), flat, false), 2) << "no sub-folders without the flag";
  // A copy keeps the nested names and paths.
  const CSkinFolder copy = tree;
  EXPECT_STREQ(copy.GetSubFolders().GetAt(0)->GetItems().GetValue(1).name.GetString(), "B");
}

TEST(AboutTextTest, LinesFollowWhatTheProductAndTheSkinSay)
{
  struct Case
  {
    const char* name;
    const char* version;
    const char* maker;
    const char* copyright;
    bool skinChoice;
    SkinInformation skin;
    std::string text;
  };
  const std::string footer = std::string("\n\nPowered by Vantrel Audio\n") + kMakerSiteAddress;
  const Case cases[] = {
      {"Trellion", "1.2", "Vantrel Audio", "2026 Vantrel Audio", true, {"Dark", "Ann", "", "3"},
       "Trellion (v1.2), by Vantrel Audio\nSkin: Dark\nSkin design: Ann\nTESSL engine version: 3\n\nCopyright 2026 "
       "Vantrel Audio" + footer},
      {"Bare", "", "", "", true, {}, "Bare\nTESSL engine version: " + footer},
      {"Bare", "", "", "", false, {"Dark", "Ann", "c", "3"}, "Bare" + footer},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const DSP::CFilterProductInfo product(c.maker, c.name, c.version, c.copyright);
    const AboutText about = BuildAboutText(&product, c.skin, c.skinChoice);
    EXPECT_EQ(about.title, std::string("About ") + c.name);
    EXPECT_EQ(about.text, c.text);
  }
  // A null product is allowed: the title and the text then use a general name in place of the
  // product's.
  const AboutText anonymous = BuildAboutText(nullptr, {}, false);
  EXPECT_EQ(anonymous.title, "About This Plug-in");
  EXPECT_EQ(anonymous.text, "This Plug-in" + footer);
  EXPECT_EQ(GetSkinsPageAddress(), std::string(kMakerSiteAddress) + "/Skins/?plugin");
}

} // namespace
} // namespace Korva::Audio::Plugin
