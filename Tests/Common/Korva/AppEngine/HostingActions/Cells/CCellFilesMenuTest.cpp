// The "Select" sub-menu of a cell over a set of scan records: sub-menus per
// folder, records in name order, long lists cut into sub-menus of 20, at most
// 8000 records, the loaded record checked with the sub-menus holding it, and
// a chosen record read into the cell.
#include "Korva/AppEngine/HostingActions/Cells/CCellFilesMenu.h"

#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Support/BuiltInTestEffects.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Korva::AppEngine::HostingActions {
namespace {
using EKind = SCellMenuEntry::EKind;

// One line per entry, sub-menus as "text > [children]", "[x]" when checked
// and "(off)" when disabled.
std::string Outline(const std::vector<SCellMenuEntry>& entries)
{
  // Works through the tree by calling itself for each sub-menu, so one string shows the whole
  // menu. The marks come before the children: a checked folder with one checked record reads "Acme
  // [x] > [Delay [x]]".
  std::string text;
  for (const auto& entry : entries)
  {
    if (!text.empty())
      text += ", ";
    text += entry.kind == EKind::kSeparator ? "-" : entry.text;
    if (entry.checked)
      text += " [x]";
    if (!entry.enabled)
      text += " (off)";
    if (entry.kind == EKind::kSubMenu)
      text += " > [" + Outline(entry.children) + "]";
  }
  return text;
}

// Counts the leaves at all depths. Sub-menus add only what they hold, and separators or plain
// texts add nothing, so 400 sub-menus of 20 records give 8000 and not 8400.
int CountItems(const std::vector<SCellMenuEntry>& entries)
{
  int count = 0;
  for (const auto& entry : entries)
    count += entry.kind == EKind::kSubMenu ? CountItems(entry.children) : entry.kind == EKind::kItem ? 1 : 0;
  return count;
}

// A scan output folder: records at <format>/<vendor>/<name>.plgnfo.
class CRecordSet
{
public:
  void Add(const std::string& relative)
  {
    const std::filesystem::path path = std::filesystem::path(folder.GetPath()) / relative;
    // An output stream does not create folders, so without this step the record would not be
    // written.
    std::filesystem::create_directories(path.parent_path());
    // The content is a dummy. Tests that use Add look only at the entries and do not choose such a
    // record.
    std::ofstream(path) << "record";
  }
  std::string Path(const std::string& relative) const { return folder.GetPath() + "/" + relative; }
  CCellFilesMenu Menu() const
  {
    return CCellFilesMenu({{"directories", folder.GetPath() + "/"}, {"file_types", "*.plgnfo"}});
  }

  Korva::Testing::CTestFolder folder;
};

// Four padded digits make name order equal number order: P0002 sorts before P0010, where P2 would
// come after P10. This holds up to 9999, above the 8005 records needed here.
std::string Numbered(const char* prefix, int n)
{
  char name[64];
  std::snprintf(name, sizeof name, "%s%04d.plgnfo", prefix, n);
  return name;
}

TEST(CellFilesMenu, TheMenuFollowsTheRecordSet)
{
  // A folder without a matching file gets no sub-menu, as with VST3 in the first case and VST in
  // the second. "Delay.PLGNFO" shows that the file type is matched in either letter case, and
  // "Top" that loose records follow the folders.
  const struct
  {
    const char* name;
    std::vector<std::string> records;
    std::string checked; // relative, or empty
    std::string outline;
  } cases[] = {
      {"no records", {"VST3/notes.txt"}, "", "Select (off) > []"},
      {"folders first, names in order",
       {"VST3/Zeta/Gain.plgnfo", "VST3/Acme/Reverb.plgnfo", "VST3/Acme/Delay.PLGNFO", "Top.plgnfo", "VST/x.txt"},
       "",
       "Select > [VST3 > [Acme > [Delay, Reverb], Zeta > [Gain]], Top]"},
      {"the loaded record and its folders checked",
       {"VST3/Acme/Delay.plgnfo", "VST3/Acme/Reverb.plgnfo", "VST/Other/Echo.plgnfo"},
       "VST3/Acme/Reverb.plgnfo",
       "Select [x] > [VST > [Other > [Echo]], VST3 [x] > [Acme [x] > [Delay, Reverb [x]]]]"},
      {"twenty records stay in one list",
       [] {
         // Twenty is the longest list left whole; the next test begins with 21, the shortest that
         // is cut.
         std::vector<std::string> names;
         for (int i = 0; i < 20; ++i)
           names.push_back("V/" + Numbered("R", i));
         return names;
       }(),
       "",
       "Select > [V > [R0000, R0001, R0002, R0003, R0004, R0005, R0006, R0007, R0008, R0009, R0010, R0011, R0012, "
       "R0013, R0014, R0015, R0016, R0017, R0018, R0019]]"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A set per case, so the records of one case do not show up in the next.
    CRecordSet set;
    for (const std::string& record : c.records)
      set.Add(record);
    const SCellMenuEntry menu = set.Menu().Build(c.checked.empty() ? "" : set.Path(c.checked), [](const std::string&) {});
    EXPECT_EQ(Outline({menu}), c.outline);
  }
}

TEST(CellFilesMenu, LongListsAreCutIntoSubMenusOfTwentyAndCappedAtEightThousand)
{
  // 21 records give a list of 20 and one of 1. 8000 records give 8000 / 20 = 400 full lists. With
  // 8005 the last five are left out, so the numbers stay those of 8000.
  const struct
  {
    int records;
    size_t subMenus;
    size_t lastChildren;
    int shown;
  } cases[] = {{21, 2, 1, 21}, {8000, 400, 20, 8000}, {8005, 400, 20, 8000}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.records);
    CRecordSet set;
    for (int i = 0; i < c.records; ++i)
      set.Add("VST3/Vendor/" + Numbered("P", i));
    // P0020 is the 21st record, so it heads the second list. Each case has at least 21 records and
    // therefore contains it.
    const SCellMenuEntry menu = set.Menu().Build(set.Path("VST3/Vendor/" + Numbered("P", 20)), [](const std::string&) {});
    // Steps down through VST3 and Vendor; at() throws if a level is missing. The result refers
    // into menu, which must stay alive.
    const auto& vendor = menu.children.at(0).children.at(0).children;
    ASSERT_EQ(vendor.size(), c.subMenus);
    // A cut list is titled with its first record.
    EXPECT_EQ(vendor.front().text, "P0000 ...");
    EXPECT_FALSE(vendor.front().checked);
    EXPECT_EQ(vendor[1].text, "P0020 ...");
    EXPECT_TRUE(vendor[1].checked) << "the cut list holding the loaded record";
    EXPECT_TRUE(vendor[1].children.front().checked);
    EXPECT_EQ(vendor.back().children.size(), c.lastChildren);
    EXPECT_EQ(CountItems(menu.children), c.shown);
  }
}

TEST(CellFilesMenu, AChosenRecordIsReadIntoTheCellAndCheckedNextTime)
{
  Korva::Testing::CBuiltInTestGain gain;
  CRecordSet set;
  // The folder must exist before the cell is saved into it. Add is not used, since it would leave
  // a dummy record in the menu.
  std::filesystem::create_directories(set.Path("VST3/Acme"));
  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  model.AddProperty("dsp.input_property1");
  AppEngine::Testing::CScriptedDialogs dialogs;
  // The file type is given here as "plgnfo", without the "*." that CRecordSet uses; the menu must
  // find the records either way.
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(AppEngine::Testing::Attributes(
          {{"plugin_property_id", "dsp.input_property1"},
           {"load_save_object_id", "dsp.input_property1"},
           {"load_save_applicative_type", "AudioPlugin"},
           {"load_save_directories", set.folder.GetPath().c_str()},
           {"load_save_file_types", "plgnfo"}}))));
  action->SetDialogs(dialogs);
  ASSERT_TRUE(model.Connect(*action));
  // The record of a plug-in, as a saved cell of it.
  Audio::PluginHost::CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  model.Property("dsp.input_property1").SetValue(value);
  dialogs.Answer(set.Path("VST3/Acme/Delay.plgnfo"));
  action->SaveCellAs();
  // The cell is emptied so that a plug-in seen later can only come from the chosen record.
  model.Property("dsp.input_property1").SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  ASSERT_FALSE(action->IsPluginValue());

  // Returns a reference into the given menu, so that menu must outlive it. A missing entry throws,
  // as there is no reference to return.
  const auto find = [](const std::vector<SCellMenuEntry>& menu) -> const SCellMenuEntry& {
    for (const auto& entry : menu)
      if (entry.text == "Select")
        return entry;
    throw std::runtime_error("no Select entry");
  };
  std::vector<SCellMenuEntry> menu = CellMenu::Build(*action);
  const SCellMenuEntry& select = find(menu);
  EXPECT_EQ(Outline({select}), "Select > [VST3 > [Acme > [Delay]]]");
  // The three steps are VST3, Acme and Delay, the path shown in the outline above.
  select.children[0].children[0].children[0].run();
  EXPECT_TRUE(action->IsPluginValue()) << "the record was read into the cell";
  EXPECT_EQ(action->GetSelectedCellFile(), set.Path("VST3/Acme/Delay.plgnfo"));
  // This assignment replaces the entries that select refers to, so select must not be used from
  // here on and the entry is looked up again.
  menu = CellMenu::Build(*action);
  EXPECT_EQ(Outline({find(menu)}), "Select [x] > [VST3 [x] > [Acme [x] > [Delay [x]]]]");
  action->Disconnect();
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
