// Menus over the off-screen back end: items made from model actions follow
// their enabled state, choices run the actions and fire the events.
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Menus/CMenuBarWidget.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/Menus/KeyEquivalentLabel.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::GUI {
namespace {
using DataModel::Objects::CAction;
using Testing::CCount;
namespace NG = Platform::NativeGUI;

// The cast is unchecked, so it holds only while the off-screen back end makes the menus. The
// native menu is also dereferenced, so it must exist.
NG::COffscreenMenu& Native(IMenu& menu)
{
  return static_cast<NG::COffscreenMenu&>(*menu.GetNativeMenu());
}

// An action named as given that counts its runs.
struct CCountedAction
{
  // The action gets the address of run, which is declared first, so it is built before the action
  // and destroyed after it. The false goes with a command that the action must not delete, since
  // it is a member here.
  explicit CCountedAction(const char* name) : action(&run, false) { action.GetWritableInfo().SetName(name); }
  struct CRun : Core::ICommand
  {
    int count = 0;
    void Execute() override { ++count; }
  } run;
  CAction action;
};

TEST(Menu, ItemsAreIndexedInOrderAndFollowTheirActions)
{
  CCountedAction save("Save"), load("Load");
  load.action.SetEnabled(false);
  CMenu menu("File");
  CMenu recent("Recent");
  EXPECT_STREQ(menu.GetTitle(), "File");
  // Each Add call answers the index of the new item. Separators and sub-menus take an index too,
  // which is why the second action lands on 3 and not on 1.
  EXPECT_EQ(menu.AddAction(&save.action, 0, "s"), 0);
  EXPECT_EQ(menu.AddSeparator(), 1);
  EXPECT_EQ(menu.AddSubMenu(&recent, 0), 2);
  EXPECT_EQ(menu.AddAction(&load.action, 0, ""), 3);
  EXPECT_EQ(menu.GetItemCount(), 4);
  NG::COffscreenMenu& native = Native(menu);
  EXPECT_EQ(native.GetItemTitle(0), "Save");
  EXPECT_EQ(native.GetItemKeyEquivalent(0), "s");
  EXPECT_TRUE(native.IsSeparator(1));
  EXPECT_EQ(native.GetItemTitle(2), "Recent");
  EXPECT_EQ(native.GetSubMenu(2), recent.GetNativeMenu());
  EXPECT_FALSE(native.IsItemEnabled(3)) << "a disabled action gives a disabled item";
  load.action.SetEnabled(true);
  EXPECT_TRUE(native.IsItemEnabled(3));
  save.action.SetEnabled(false);
  EXPECT_FALSE(native.IsItemEnabled(0));
  menu.SetItemChecked(3, true);
  EXPECT_TRUE(native.IsItemChecked(3));
  menu.SetItemChecked(9, true); // out of range: nothing
  menu.SetItemEnabled(-1, false);
  // Disconnected, the items stay but stop following.
  menu.DisconnectAll(false);
  // The item was last seen disabled, so with the link cut it must stay disabled although its
  // action is enabled again.
  save.action.SetEnabled(true);
  EXPECT_FALSE(native.IsItemEnabled(0));
  EXPECT_EQ(menu.GetItemCount(), 4);
}

TEST(Menu, ChoicesRunTheActionAndFireTheEventsUpTheMenus)
{
  CCountedAction open("Open");
  CMenu bar("Bar");
  // Made with new and added with 1, the flag that hands it over: the bar deletes this menu, so the
  // test must not. Sub-menus on the stack are added with 0.
  auto* file = new CMenu("File");
  bar.AddSubMenu(file, 1);
  file->AddAction(&open.action, 0, "");
  const int plain = file->AddItem("About", "");
  // Take answers the count since the last Take, so each choice below is expected to give 1 again
  // and not a growing total.
  CCount barSelected(bar.GetItemSelectedEvent());
  CCount fileSelected(file->GetItemSelectedEvent());
  EXPECT_TRUE(Native(*file).Choose(0));
  EXPECT_EQ(open.run.count, 1);
  EXPECT_EQ(fileSelected.Take(), 1);
  EXPECT_EQ(barSelected.Take(), 1) << "the sub-menu's choice reaches the parent";
  EXPECT_TRUE(Native(*file).Choose(plain));
  EXPECT_EQ(open.run.count, 1) << "a plain item runs nothing";
  EXPECT_EQ(fileSelected.Take(), 1);
  open.action.SetEnabled(false);
  EXPECT_FALSE(Native(*file).Choose(0)) << "the platform offers no disabled item";
  EXPECT_FALSE(Native(bar).Choose(0)) << "an item that opens a sub-menu is not chosen itself";
}

TEST(Menu, RemovingAllEmptiesSubMenusOnlyWhenRecursive)
{
  // The off-screen platform is shared, so live menus are compared with this starting number and
  // not with zero.
  const int before = Testing::Offscreen().GetLiveMenuCount();
  {
    CCountedAction a("A");
    CMenu menu("M");
    CMenu borrowed("B");
    borrowed.AddItem("x", "");
    menu.AddSubMenu(&borrowed, 0);
    // Not recursive: the item leaves the outer menu, but the sub-menu behind it keeps its own item
    // "x".
    menu.RemoveAll(false);
    EXPECT_EQ(borrowed.GetItemCount(), 1);
    menu.AddSubMenu(&borrowed, 0);
    menu.AddSubMenu(new CMenu("Owned"), 1);
    menu.AddAction(new CAction(), 1, "");
    // Recursive: the borrowed sub-menu is emptied but lives on, while the one added with 1 is
    // deleted. Of the menus made here, the outer and the borrowed one are left, hence before + 2.
    menu.RemoveAll(true);
    EXPECT_EQ(borrowed.GetItemCount(), 0);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_EQ(Testing::Offscreen().GetLiveMenuCount(), before + 2) << "the owned sub-menu went";
    // An action deleting its own menu while it runs.
    auto* doomed = new CMenu("Doomed");
    // Execute deletes the menu while that menu's choice is still in progress, so nothing after the
    // command may touch the menu again. The action is added with 0 and lives on the stack, so it
    // outlasts the menu that ran it.
    struct CDelete : Core::ICommand
    {
      CMenu* menu = nullptr;
      void Execute() override { delete menu; }
    } remove;
    remove.menu = doomed;
    CAction deleting(&remove, false);
    doomed->AddAction(&deleting, 0, "");
    EXPECT_TRUE(Native(*doomed).Choose(0));
  }
  EXPECT_EQ(Testing::Offscreen().GetLiveMenuCount(), before);
}

} // namespace
} // namespace Korva::GUI

namespace Korva::GUI {
namespace {
// The main menu as the main window's strip: its titles, the application
// menu named after the program, and the keys that choose items.
TEST(MenuBar, TitlesFollowTheSubMenusAndCtrlKeysChooseEnabledItems)
{
  CCountedAction prefs("Preferences..."), undo("Undo"), redo("Redo");
  redo.action.SetEnabled(false);
  // Sub-menus first: the main menu lets go of them when it goes.
  CMenu application("");
  CMenu edit("Edit");
  CMenu main("MainMenu");
  application.AddAction(&prefs.action, 0, ",");
  edit.AddAction(&undo.action, 0, "z");
  edit.AddAction(&redo.action, 0, "Z");
  main.AddSubMenu(&application, 0);
  main.AddSubMenu(&edit, 0);
  CMenuBarWidget bar;
  // The first sub-menu has an empty title of its own, so the bar shows the name passed here in its
  // place. The second keeps "Edit".
  bar.SetMenu(&main, "Program");
  ASSERT_EQ(bar.GetTitleCount(), 2);
  EXPECT_EQ(bar.GetTitle(0), "Program");
  EXPECT_EQ(bar.GetTitle(1), "Edit");
  EXPECT_GT(bar.GetTitleLeft(1), bar.GetTitleLeft(0));

  constexpr uint32_t kCtrl = NG::ModifierBit(3), kShift = NG::ModifierBit(1);
  // The two run counts are running totals after the key, not runs caused by it, so the order of
  // the rows matters: "," brings them to 1 and 0, "z" to 1 and 1, and the four refused keys leave
  // them there.
  struct SCase
  {
    const char* characters;
    uint32_t modifiers;
    bool handled;
    int prefsRuns, undoRuns;
  };
  const SCase cases[] = {
    {",", kCtrl, true, 1, 0},          {"z", kCtrl, true, 1, 1},  {"Z", kCtrl | kShift, false, 1, 1},
    {"z", kCtrl | kShift, false, 1, 1}, {"z", 0, false, 1, 1},    {"x", kCtrl, false, 1, 1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.characters << " " << c.modifiers);
    EXPECT_EQ(bar.HandleKeyEquivalent(Testing::KeyDown(0, c.characters, c.modifiers)), c.handled);
    EXPECT_EQ(prefs.run.count, c.prefsRuns);
    EXPECT_EQ(undo.run.count, c.undoRuns);
  }
  EXPECT_EQ(redo.run.count, 0) << "a disabled item is not chosen";
  // The same key was refused above only because of the disabled action. Nothing is set on the bar
  // in between, so it must look at the item's state when the key comes.
  redo.action.SetEnabled(true);
  EXPECT_TRUE(bar.HandleKeyEquivalent(Testing::KeyDown(0, "Z", kCtrl | kShift)));
  EXPECT_EQ(redo.run.count, 1);
  // Taking the menu away clears the titles, and a key that chose an item before is no longer
  // handled.
  bar.SetMenu(nullptr, nullptr);
  EXPECT_EQ(bar.GetTitleCount(), 0);
  EXPECT_FALSE(bar.HandleKeyEquivalent(Testing::KeyDown(0, ",", kCtrl)));
}
// The keys a menu item shows beside its title, from the Cocoa equivalents
// the menus are given: Control stands for Command, a capital for Shift.
TEST(Menu, KeyEquivalentsReadAsTheControlKeysThatChooseThem)
{
  // A capital letter adds Shift, so "Z" differs from "z", while a small letter is merely shown as
  // a capital. An empty string, a space, a tab or more than one character gives no label at all.
  const std::pair<const char*, const char*> cases[] = {
    {"z", "Ctrl+Z"}, {"Z", "Ctrl+Shift+Z"}, {",", "Ctrl+,"}, {"q", "Ctrl+Q"}, {"p", "Ctrl+P"},
    {"", ""},        {" ", ""},             {"zz", ""},      {"\t", ""},
  };
  for (const auto& [equivalent, label] : cases)
    EXPECT_EQ(KeyEquivalentLabel(equivalent), label) << equivalent;
}

} // namespace
} // namespace Korva::GUI
