// The cell's menu as built from its state: which entries, in which order,
// enabled and checked; a load entry for each format a host reads here;
// long lists cut into sub-menus of 20 and capped at 8000; the oversampling
// texts; and choosing an entry.
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/System/Processes/IProcessOwner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;
using EKind = SCellMenuEntry::EKind;
using Testing::CHostingTestModel;
using Testing::CParamsPluginValue;

// "text" for an item, "-" for a separator, "text >" for a sub-menu, with
// "(off)" when disabled and "[x]" when checked.
std::vector<std::string> Outline(const std::vector<SCellMenuEntry>& entries)
{
  // Gives one line per entry of a single level; children are not followed, so tests outline a
  // sub-menu's children separately. For an entry with several marks the order is ">", "(off)",
  // "[x]".
  std::vector<std::string> lines;
  for (const auto& entry : entries)
  {
    if (entry.kind == EKind::kSeparator)
    {
      lines.push_back("-");
      continue;
    }
    std::string line = entry.text;
    if (entry.kind == EKind::kSubMenu)
      line += " >";
    if (!entry.enabled)
      line += " (off)";
    if (entry.checked)
      line += " [x]";
    lines.push_back(line);
  }
  return lines;
}

// This program links our VST2 host but no VST3 host: a stand-in reader
// makes the VST3 format one a host reads, as in the product. No Audio Unit
// host exists on Linux.
Containers::IConstIterator<Audio::PluginHost::IAudioPluginPropertyValueFactory>* NoPlugins(const char*)
{
  // Nothing is ever read through this: registering it is enough for the format to count as
  // readable.
  return nullptr;
}
// Runs during static initialization, before the first test builds a menu. The result is kept
// because LoadEntriesFollowTheFormatsAHostReads accepts either a success here or a format
// registered already.
const bool kVST3Read = Audio::PluginHost::RegisterPluginFileFormat(Audio::PluginHost::kVST3FileLoaderName, &NoPlugins);

// Searches one level and returns the first match, or null. The pointer leads into entries and is
// valid only as long as that list.
const SCellMenuEntry* Find(const std::vector<SCellMenuEntry>& entries, const std::string& text)
{
  for (const auto& entry : entries)
    if (entry.text == text)
      return &entry;
  return nullptr;
}

// A cell with two macros for mapping, not yet connected: some tests fill the cell first, others
// start from an empty one.
class CCellMenuTest : public ::testing::Test
{
protected:
  CCellMenuTest()
  {
    auto& rate = model.AddParam("dsp.sample_rate");
    // The maximum is raised first so that 48000 lies within the range when it is set. The
    // oversampling texts are computed from this rate.
    rate.GetWritableInfo().SetMax(1e6);
    rate.SetValue(48000);
    model.AddParam("alive", 1);
    // The name appears in the menu beside the parameter mapped to this macro.
    model.AddParam("macro1").GetWritableInfo().SetName("Control 01");
    model.AddParam("macro2");
    model.AddProperty("dsp.input_property7");
    model.AddProperty("dsp.map");
  }
  ~CCellMenuTest() override { action->Disconnect(); }
  // Puts a plug-in with this many parameters, P0, P1 and so on, into the cell. It is used both
  // before and after Connect.
  void Load(int params)
  {
    model.Property("dsp.input_property7").SetValue(CParamsPluginValue(CParamsPluginValue::Infos(params)));
  }

  CHostingTestModel model;
  // track_plugin_undo is not given, and the menus expected below then hold a checked "Track Undo".
  std::unique_ptr<CLoadAudioPluginAction> action{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property7"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1;macro2"}})))};
};

TEST_F(CCellMenuTest, TheEntriesFollowTheCellsState)
{
  ASSERT_TRUE(model.Connect(*action));
  // An empty cell offers only ways to fill it; both paste entries stay visible but disabled.
  const std::vector<std::string> empty = {"Load VST...", "Load VST3...",  "Paste (off)", "Paste with Map (off)",
                                          "-",           "Track Undo [x]"};
  EXPECT_EQ(Outline(CellMenu::Build(*action)), empty);

  Load(3);
  // Indexes count from 0, so this maps P1. It takes the first macro, which gives "P1 (Control 01)
  // [x]" and also checks the "Params Map" entry above it.
  ASSERT_TRUE(action->GetMapping().LearnParameter(1));
  const std::vector<std::string> loaded = {"Bypass",
                                           "Presets > (off)",
                                           "Cut",
                                           "Copy",
                                           "-",
                                           "Load VST...",
                                           "Load VST3...",
                                           "Paste (off)",
                                           "Paste with Map (off)",
                                           "Remove Plug-in",
                                           "-",
                                           "Params Map > [x]",
                                           "Audio I/O...",
                                           "Oversampling (Realtime) >",
                                           "Oversampling (Offline) >",
                                           "Suspend On Silence [x]",
                                           "Capture As Impulse",
                                           "-",
                                           "Track Undo [x]"};
  const auto menu = CellMenu::Build(*action);
  EXPECT_EQ(Outline(menu), loaded);
  // Three commands and a separator come before the parameters, so the first parameter is at index
  // 4. The test of long lists counts on this.
  const std::vector<std::string> params = {"Map All Params", "Learn Mode (Off)", "Reset All Assignments", "-", "P0",
                                           "P1 (Control 01) [x]", "P2"};
  EXPECT_EQ(Outline(Find(menu, "Params Map")->children), params);

  action->ToggleBypass();
  // The menu is built again because entries show the state at the time of building.
  EXPECT_EQ(Outline(CellMenu::Build(*action)).front(), "Bypass [x]");
}

// The scan runs only where our program owns the process: inside a host the
// entry could only refuse, so the menu does not offer it.
TEST_F(CCellMenuTest, ScanPluginsIsOfferedOnlyWhereTheProgramOwnsTheProcess)
{
  // The path does not exist: naming a scanner output is enough for the entry, without any scan
  // having run.
  std::unique_ptr<CLoadAudioPluginAction> scanning{dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property7"},
                                                               {"scanner_output_path", "/nonexistent/scans"}})))};
  ASSERT_NE(scanning, nullptr);
  ASSERT_TRUE(model.Connect(*scanning));
  // The built menu is a temporary that lives until the end of the statement. The pointer is
  // therefore only compared with null and not kept.
  EXPECT_NE(Find(CellMenu::Build(*scanning), "Scan Plug-Ins..."), nullptr) << "in our own program";
  {
    // For the length of this block the process has no owner, as inside a host. The scope's end
    // puts the former owner back, which the check after the block confirms.
    const System::CProcessOwnerScope guest(nullptr);
    EXPECT_EQ(Find(CellMenu::Build(*scanning), "Scan Plug-Ins..."), nullptr) << "inside a host";
  }
  EXPECT_NE(Find(CellMenu::Build(*scanning), "Scan Plug-Ins..."), nullptr) << "the owner back";
  // The second action uses the same model and property, so the first one is disconnected before
  // the other connects.
  scanning->Disconnect();
  // Without a scanner output the entry is missing in our program too.
  ASSERT_TRUE(model.Connect(*action));
  EXPECT_EQ(Find(CellMenu::Build(*action), "Scan Plug-Ins..."), nullptr);
}

// Each load entry stands for a format some host reads here: no dialog is
// offered over files nothing could load.
TEST_F(CCellMenuTest, LoadEntriesFollowTheFormatsAHostReads)
{
  namespace PH = Audio::PluginHost;
  ASSERT_TRUE(kVST3Read || PH::IsPluginFileFormatRegistered(PH::kVST3FileLoaderName));
  ASSERT_TRUE(model.Connect(*action));
  // Builds the menu anew on each call, so each check sees the formats registered at that moment.
  // rfind with position 0 is a test for the prefix only.
  auto loadEntries = [this] {
    std::vector<std::string> entries;
    for (const std::string& line : Outline(CellMenu::Build(*action)))
      if (line.rfind("Load ", 0) == 0)
        entries.push_back(line);
    return entries;
  };
  // The format must be absent at first, or the "Load AU..." seen later would prove nothing about
  // registering it.
  ASSERT_FALSE(PH::IsPluginFileFormatRegistered(PH::kComponentFileLoaderName));
  EXPECT_EQ(loadEntries(), (std::vector<std::string>{"Load VST...", "Load VST3..."}));
  ASSERT_TRUE(PH::RegisterPluginFileFormat(PH::kComponentFileLoaderName, &NoPlugins));
  EXPECT_EQ(loadEntries(), (std::vector<std::string>{"Load VST...", "Load VST3...", "Load AU..."}));
  PH::UnregisterPluginFileFormat(PH::kComponentFileLoaderName);
  PH::UnregisterPluginFileFormat(PH::kVST3FileLoaderName);
  EXPECT_EQ(loadEntries(), (std::vector<std::string>{"Load VST..."}));
  // The registrations are shared by the whole program, and other tests expect "Load VST3..." in
  // their menus, so the format is put back.
  ASSERT_TRUE(PH::RegisterPluginFileFormat(PH::kVST3FileLoaderName, &NoPlugins));
}

// The load dialogs open in the user's plug-in folder of the format when it
// exists, else in the system's.
TEST(CCellMenuFolders, LoadDialogsOpenInTheUsersFolderElseTheSystems)
{
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "cell-menu-folders-home";
  // The folder has a fixed name, so leftovers of an earlier run are removed first. An old ".au"
  // would change the result of the last case.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / ".vst3");
  const char* oldHome = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. The pointer itself
  // is afterwards only compared with null, to tell an unset HOME from an empty one.
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  // Only ".vst3" exists in this home, so the other two kinds must fall back to the system's
  // folders.
  const struct
  {
    const char* kind;
    std::string folder;
  } cases[] = {
      {"VST3", (home / ".vst3").string()},
      {"VST", "/usr/lib/vst"},
      {"Audio Unit", "/usr/lib/au"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLoadAudioPluginAction::GetDefaultPluginFolder(c.kind), c.folder) << c.kind;
  // The same question now has another answer, so the folder has to be looked up on each call and
  // not remembered.
  std::filesystem::create_directories(home / ".au");
  EXPECT_EQ(CLoadAudioPluginAction::GetDefaultPluginFolder("Audio Unit"), (home / ".au").string());
  // The environment belongs to the whole process. A HOME that was not set is removed again instead
  // of being left empty.
  if (oldHome != nullptr)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
  std::filesystem::remove_all(home);
}

TEST_F(CCellMenuTest, LongParameterListsAreCutIntoSubMenusOfTwentyUpToEightThousand)
{
  ASSERT_TRUE(model.Connect(*action));
  // 20 parameters stay in one list, for which lastChildren is 0. 21 make two sub-menus, the last
  // with one entry. 9000 stop at 8000 / 20 = 400 sub-menus, and a text line follows.
  const struct
  {
    int params;
    size_t entries; // after the three fixed entries and the separator
    size_t lastChildren;
    bool more;
  } cases[] = {{20, 20, 0, false}, {21, 2, 1, false}, {8000, 400, 20, false}, {9000, 400, 20, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.params);
    Load(c.params);
    const auto menu = CellMenu::Build(*action);
    // This is a copy, because the closing text line is taken off below while menu is const.
    auto children = Find(menu, "Params Map")->children;
    ASSERT_EQ(children.back().kind == EKind::kText, c.more);
    if (c.more)
    {
      EXPECT_EQ(children.back().text, "More Params Available... Use learn!");
      // Once the text line is removed, back() and size() speak of parameter entries in all cases.
      children.pop_back();
    }
    // The 4 are the fixed entries and their separator: with 21 parameters the list has 6 entries,
    // and 6 - 4 = 2 sub-menus.
    ASSERT_EQ(children.size() - 4, c.entries);
    if (c.lastChildren > 0)
    {
      EXPECT_EQ(children[4].text, "P0 ...");
      EXPECT_EQ(children[4].children.size(), 20u);
      EXPECT_EQ(children.back().children.size(), c.lastChildren);
      if (c.params == 21)
      {
        EXPECT_EQ(children.back().text, "P20 ...");
      }
    }
  }
  // A cut sub-menu holding a mapped parameter is checked.
  Load(21);
  // Parameter 20 is the only one in the second sub-menu, at index 5. The first sub-menu holds P0
  // to P19, none of them mapped, and stays unchecked.
  ASSERT_TRUE(action->GetMapping().LearnParameter(20));
  // The children are copied out within the statement, before the temporary menu they belong to is
  // destroyed.
  const auto children = Find(CellMenu::Build(*action), "Params Map")->children;
  EXPECT_FALSE(children[4].checked);
  EXPECT_TRUE(children[5].checked);
}

TEST_F(CCellMenuTest, OversamplingTextsAndChecks)
{
  Load(1);
  ASSERT_TRUE(model.Connect(*action));
  const auto before = CellMenu::Build(*action);
  // The text contains the resulting rate, 4 x 48000 = 192000 Hz, so this lookup depends on the
  // rate set in the fixture.
  Find(Find(before, "Oversampling (Realtime)")->children, "4x (192000 Hz)")->run();
  // The list in before still shows the old choice, so the menu is built again to see the new one.
  const auto menu = CellMenu::Build(*action);
  // Rate and quality are separate choices in one list: picking 4x moves the check among the rates
  // and leaves "Normal Quality" as it was.
  const std::vector<std::string> realtime = {"None (48000 Hz)",   "2x (96000 Hz)",  "4x (192000 Hz) [x]",
                                             "8x (384000 Hz)",    "16x (768000 Hz)", "-",
                                             "Fast Oversampling", "Normal Quality [x]", "Best Quality"};
  EXPECT_EQ(Outline(Find(menu, "Oversampling (Realtime)")->children), realtime);
  EXPECT_TRUE(Find(menu, "Oversampling (Realtime)")->checked);
  // No offline choice was made, so both offline groups follow the realtime ones. Their first
  // entries name what that means now: 192000 Hz after the choice above, and normal quality.
  const auto& offline = Find(menu, "Oversampling (Offline)")->children;
  EXPECT_EQ(offline[0].text, "Same As Realtime (192000 Hz)");
  EXPECT_TRUE(offline[0].checked);
  EXPECT_EQ(offline[7].text, "Same As Realtime (Normal)");
  EXPECT_TRUE(offline[7].checked);
}

TEST_F(CCellMenuTest, TheEntriesFillAGUIMenuAndRunWhenChosen)
{
  Load(25);
  ASSERT_TRUE(model.Connect(*action));
  const auto entries = CellMenu::Build(*action);
  GUI::CMenu menu("Cell");
  CellMenu::Fill(entries, menu);
  // Only the top level is counted, separators included. The 25 parameters lie inside "Params Map"
  // and do not add to the number.
  EXPECT_EQ(menu.GetItemCount(), static_cast<int>(entries.size()));
  // The command is run from the entry list itself, and it must leave the cell without a value.
  Find(entries, "Remove Plug-in")->run();
  EXPECT_EQ(action->GetCellValue(), nullptr);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions

namespace Korva::AppEngine::HostingActions {
namespace {

// The skin's own entries close the menu: a separator for an empty id, the
// action under its name, checked while its parameter is above its minimum.
TEST(CCellMenuExtras, TheSkinsExtraEntriesCloseTheMenu)
{
  CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  model.AddProperty("dsp.input_property3");
  // Value and minimum are both 0, so the entry starts unchecked; setting 1 lifts the value above
  // the minimum and checks it.
  auto& check = model.AddParam("extra.check", 0);
  check.GetWritableInfo().SetMin(0);
  int runs = 0;
  // A local class cannot use the local variables of its function, so the counter is passed in by
  // reference.
  struct CRun : Core::ICommand
  {
    explicit CRun(int& runs) : runs(runs) {}
    void Execute() override { ++runs; }
    int& runs;
  } run(runs);
  // The action is given a pointer to run, which is declared earlier and so outlives it.
  DataModel::Objects::CAction extra(&run);
  extra.GetWritableInfo().SetName("Freeze");
  model.objects.AddObject("extra.freeze", DataModel::CDynamicObjectBuilder().CreateForAction(extra, false), true);
  // The two lists are matched by position. Both start with ";", so position 0 is empty and gives
  // the separator, and position 1 pairs extra.freeze with extra.check. Dropping the leading ";"
  // from one list alone would break the pairing.
  std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property3"},
                                                               {"enable_copy_paste", "false"},
                                                               {"track_plugin_undo", "false"},
                                                               {"extra_menu_actions_ids", ";extra.freeze"},
                                                               {"extra_menu_checked_params_ids", ";extra.check"}}))));
  ASSERT_TRUE(model.Connect(*action));
  // The first separator is the one that ends the load entries, the second comes from the empty id.
  // Paste and "Track Undo" are missing because their attributes are "false".
  const std::vector<std::string> plain = {"Load VST...", "Load VST3...", "-", "-", "Freeze"};
  EXPECT_EQ(Outline(CellMenu::Build(*action)), plain);
  check.SetValue(1);
  const auto menu = CellMenu::Build(*action);
  EXPECT_EQ(Outline(menu).back(), "Freeze [x]");
  menu.back().run();
  // Exactly one run also shows that building the menu twice did not execute the action.
  EXPECT_EQ(runs, 1);
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
