// Menus of a skin over the off-screen back end: items, sub-menus, check
// marks following parameters, missing actions, the nested-menu error, and
// file menus over a temporary folder.
#include "Korva/AppEngine/SkinUI/CPopupMenuWidget.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
namespace NG = Platform::NativeGUI;

NG::COffscreenMenu& Native(GUI::IMenu& menu)
{
  return static_cast<NG::COffscreenMenu&>(*menu.GetNativeMenu());
}
NG::COffscreenMenu& Native(NG::INativeMenu* menu)
{
  return static_cast<NG::COffscreenMenu&>(*menu);
}

struct CNamedAction
{
  explicit CNamedAction(const char* name) { action.GetWritableInfo().SetName(name); }
  DataModel::Objects::CAction action;
};

GUI::CPopupMenu& Menu(CLoadedSkin& skin, std::size_t index)
{
  return skin.loader->GetHandler().GetPopupMenus().at(index)->GetMenu();
}

TEST(MenuElements, ItemsSubMenusSeparatorsAndChecks)
{
  // Declared first: the skin lets go of the action when it goes.
  CNamedAction save("Save"), load("Load");
  CLoadedSkin skin;
  // Declared before the skin's own objects: the items bind once all exist.
  ASSERT_TRUE(skin.widget.GetSkin().GetModel().AddAction("save", &save.action, nullptr, 0));
  ASSERT_TRUE(skin.Load("<SKIN><POPUP_MENU id='m' name='Menu'>"
                        "<MENU_ITEM action_id='save' checked_param_id='on'/>"
                        "<MENU_SEPARATOR/>"
                        "<MENU_ITEM name='More'><MENU_ITEM name='Deeper'><MENU_ITEM name='Leaf'/></MENU_ITEM>"
                        "<MENU_SEPARATOR/></MENU_ITEM>"
                        "<MENU_ITEM name='Plain' checked_param_id='on'/>"
                        "<MENU_ITEM name='Group' action_id='save'><MENU_SEPARATOR/></MENU_ITEM>"
                        "</POPUP_MENU><PARAM id='on' min='-1' max='1' default='0'/>"
                        "<EXPOSED_OBJECTS object_ids='m.Popup;m.item_selected'/></SKIN>"))
      << skin.AllMessages();
  (void)load;
  GUI::CPopupMenu& menu = Menu(skin, 0);
  NG::COffscreenMenu& native = Native(menu);
  ASSERT_EQ(native.GetItemCount(), 5);
  EXPECT_EQ(native.GetItemTitle(0), "Save");
  EXPECT_TRUE(native.IsSeparator(1));
  EXPECT_EQ(native.GetItemTitle(2), "More");
  NG::COffscreenMenu& more = Native(native.GetSubMenu(2));
  ASSERT_EQ(more.GetItemCount(), 2);
  EXPECT_EQ(more.GetItemTitle(0), "Deeper");
  EXPECT_TRUE(more.IsSeparator(1));
  NG::COffscreenMenu& deeper = Native(more.GetSubMenu(0));
  EXPECT_EQ(deeper.GetItemTitle(0), "Leaf");
  EXPECT_EQ(native.GetItemTitle(3), "Plain");
  // An item with items inside is a sub-menu, its action unused.
  ASSERT_NE(native.GetSubMenu(4), nullptr);
  EXPECT_EQ(native.GetItemTitle(4), "Group");
  // Check marks follow the parameter: 0 unchecked, anything else checked.
  DataModel::ICaptureParam* on = skin.Param("on");
  ASSERT_NE(on, nullptr);
  for (const double value : {0.0, 1.0, -1.0, 0.5, 0.0})
  {
    on->SetValue(value);
    EXPECT_EQ(native.IsItemChecked(0), value != 0) << value;
    EXPECT_EQ(native.IsItemChecked(3), value != 0) << value;
  }
  ASSERT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("m.Popup"), nullptr);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("m.item_selected"), nullptr);

  // A menu learns its parent as the skin opens, whether or not a native
  // view hosts that parent yet, so it holds no skin's opening back.
  EXPECT_TRUE(skin.widget.GetSkin().OpenWidgets());

  // While the menu is up the skin counts as capturing (its pop-up returns
  // at once here: the light host off screen has no native view).
  CSkinUI& data = skin.widget.GetSkin();
  {
    const Testing::CSkinCaptureCounts counts(data);
    skin.loader->GetHandler().GetPopupMenus().at(0)->Popup();
    EXPECT_EQ(counts.Begun(), 1);
    EXPECT_EQ(counts.Ended(), 1);
  }
  EXPECT_FALSE(data.IsCapturing());
}

TEST(MenuElements, MissingActionsAndParametersAreReported)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><POPUP_MENU><MENU_ITEM action_id='nowhere'/>"
                         "<MENU_ITEM name='x' checked_param_id='nothing'/></POPUP_MENU></SKIN>"));
  NG::COffscreenMenu& native = Native(Menu(skin, 0));
  ASSERT_EQ(native.GetItemCount(), 2);
  EXPECT_EQ(native.GetItemTitle(0), "Action Not Found");
  EXPECT_EQ(native.GetItemTitle(1), "x") << "the item stays, unchecked";
  EXPECT_FALSE(native.IsItemChecked(1));
}

TEST(MenuElements, ItemsOutsideMenusAndNestedPopupMenusFail)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><MENU_ITEM name='lost'/><MENU_SEPARATOR/></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "Cannot instantiate a menu item outside of a menu"));

  // The inner menu fails and builds nothing; the outer one keeps its later
  // items.
  CLoadedSkin nested;
  EXPECT_FALSE(nested.Load("<SKIN><POPUP_MENU><MENU_ITEM name='a'/>"
                           "<POPUP_MENU><MENU_ITEM name='inner'/></POPUP_MENU>"
                           "<MENU_ITEM name='b'/></POPUP_MENU>"
                           "<POPUP_MENU><MENU_ITEM name='c'/></POPUP_MENU></SKIN>"));
  EXPECT_TRUE(nested.Logged(0, "Cannot instantiate a popup menu within another"));
  EXPECT_FALSE(nested.Logged(0, "Cannot instantiate a menu item outside of a menu")) << nested.AllMessages();
  ASSERT_EQ(nested.loader->GetHandler().GetPopupMenus().size(), 2u);
  NG::COffscreenMenu& outer = Native(Menu(nested, 0));
  ASSERT_EQ(outer.GetItemCount(), 2);
  EXPECT_EQ(outer.GetItemTitle(0), "a");
  EXPECT_EQ(outer.GetItemTitle(1), "b");
  EXPECT_EQ(Native(Menu(nested, 1)).GetItemTitle(0), "c");
}

class FileSelectMenu : public ::testing::Test
{
protected:
  void SetUp() override
  {
    folder = std::filesystem::temp_directory_path() /
             ("skin-file-menu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Sub");
    for (const char* name : {"b.preset", "a.preset", "notes.txt", "Sub/c.preset"})
      std::ofstream(folder / name) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
};

TEST_F(FileSelectMenu, ListsTheFolderTopLevelWithPopupAndNestedWithout)
{
  CLoadedSkin skin;
  const std::string dir = folder.string();
  ASSERT_TRUE(skin.Load("<SKIN><STRING id='path'/><FILE_SELECT_MENU id='f' name='Presets' directories='" + dir +
                        "' file_types='*.preset' file_path_string_id='path'>"
                        "<MENU_ITEM name='Extra'/></FILE_SELECT_MENU>"
                        "<POPUP_MENU id='m'><FILE_SELECT_MENU id='g' name='Nested' directories='" + dir +
                        "' file_types='.preset' scan_on_load='false'/></POPUP_MENU>"
                        "<EXPOSED_OBJECTS object_ids='f.Popup;f.Refresh;f.selected_file_index;g.Popup;g.Refresh'/>"
                        "</SKIN>"))
      << skin.AllMessages();
  const auto& objects = skin.widget.GetSkin().GetModel().GetObjects();
  EXPECT_NE(objects.GetObject("f.Popup"), nullptr);
  EXPECT_EQ(objects.GetObject("g.Popup"), nullptr) << "a nested file menu offers no .Popup";
  NG::COffscreenMenu& files = Native(Menu(skin, 0));
  // The extra item first, then the sub-folder, then the files by name.
  ASSERT_EQ(files.GetItemCount(), 4) << skin.AllMessages();
  EXPECT_EQ(files.GetItemTitle(0), "Extra");
  EXPECT_EQ(files.GetItemTitle(1), "Sub");
  EXPECT_EQ(files.GetItemTitle(2), "a");
  EXPECT_EQ(files.GetItemTitle(3), "b");
  // The selection's range holds every file's index, and -1 for none.
  DataModel::ICaptureParam* selection = skin.Param("f.selected_file_index");
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->GetInfo().GetMin(), -1);
  EXPECT_EQ(selection->GetInfo().GetMax(), 2);
  selection->SetValue(2);
  EXPECT_EQ(selection->GetValue(), 2);
  EXPECT_EQ(std::string(skin.String("path")->GetValue()), (folder / "b.preset").string());

  // Not scanned on load: empty until its .Refresh runs.
  NG::COffscreenMenu& outer = Native(Menu(skin, 1));
  ASSERT_EQ(outer.GetItemCount(), 1);
  EXPECT_EQ(outer.GetItemTitle(0), "Nested");
  NG::COffscreenMenu& nested = Native(outer.GetSubMenu(0));
  EXPECT_EQ(nested.GetItemCount(), 0);
  auto* refresh = static_cast<DataModel::Objects::IConstAction*>(objects.GetObject("g.Refresh")->GetInterface(
      Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
  ASSERT_NE(refresh, nullptr);
  refresh->Execute();
  EXPECT_EQ(nested.GetItemCount(), 3);
}
} // namespace
} // namespace Korva::AppEngine
