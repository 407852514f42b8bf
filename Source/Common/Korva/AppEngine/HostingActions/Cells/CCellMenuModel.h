#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Korva::GUI {
class IMenu;
} // namespace Korva::GUI

namespace Korva::AppEngine::HostingActions {

class CLoadAudioPluginAction;

// One entry of a cell's menu, as built from the cell's state before each
// showing; Run applies it on the model's thread.
struct SCellMenuEntry
{
  enum class EKind
  {
    kItem,
    kSeparator,
    kSubMenu,
    // Shown, runs nothing.
    kText,
  };

  EKind kind = EKind::kItem;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::function<void()> run;
  std::vector<SCellMenuEntry> children;
};

// The menu of one cell, built anew from the action's state: bypass, the
// hosted plug-in's presets, cut, copy and paste, removing, the macro mapping
// of every hosted parameter, processing options and oversampling.
namespace CellMenu {

// Lists above this many items show only their first kMaxListItems.
inline constexpr int kMaxListItems = 8000;
// A list of more than this many items is cut into sub-menus of this many,
// each titled with its first item's text followed by " ...".
inline constexpr int kItemsPerSubMenu = 20;

// Appends items to menu, cut into sub-menus when there are more than
// kItemsPerSubMenu, and at most kMaxListItems of them; a sub-menu holding a
// checked item is checked. Answers whether items were cut off.
bool AppendLongList(std::vector<SCellMenuEntry>& menu, std::vector<SCellMenuEntry> items);

std::vector<SCellMenuEntry> Build(CLoadAudioPluginAction& action);

// The entries as items of a GUI menu (sub-menus owned by it), each running
// its entry when chosen. The entries must outlive the menu's use.
void Fill(const std::vector<SCellMenuEntry>& entries, GUI::IMenu& menu);

} // namespace CellMenu
} // namespace Korva::AppEngine::HostingActions
