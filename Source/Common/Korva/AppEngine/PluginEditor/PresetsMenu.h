#pragma once

#include "Korva/Containers/IFolder.h"
#include "Korva/Containers/IVector.h"

#include <functional>

namespace Korva::GUI {
class IMenu;
} // namespace Korva::GUI

namespace Korva::Audio::Plugin {

class IPreset;

// How the editor's menus make what they add: sub-menus (owned by the menu
// they are added to) and the commands of the entries.
struct EditorMenuFactory
{
  std::function<GUI::IMenu*(const char* title)> makeMenu;
  std::function<void(IPreset* preset)> loadPreset;
  std::function<void(const char* skinPath)> loadSkin;
};

// Appends an entry titled title that runs run when chosen (the menu owns
// it); returns its index.
int AddMenuEntry(GUI::IMenu& menu, const char* title, std::function<void()> run, bool enabled = true,
                 bool checked = false);

// The presets of folder (indices into presets) as entries of menu, its
// sub-folders first as sub-menus. With bank -1 no numbers are shown;
// otherwise each preset is titled "%.3d/%.3d - name" with the bank and the
// program that reach it while the program is 127 or less, and each
// sub-menu "%.3d - name". With subfoldersAreBanks each sub-folder takes the
// next bank; otherwise program numbers go on through the sub-folders. The
// entry of index current is checked. A folder with more presets than one
// level lists (128, a MIDI bank) has them in sub-menus of that many, titled "first -
// last" and checked when they hold current; the numbering goes on through
// them. Returns the number of presets counted.
int AddPresetFolderItems(GUI::IMenu& menu, const Containers::IFolder<int>& folder, Containers::IVector<IPreset>& presets,
                         int bank, int program, int first, int current, bool subfoldersAreBanks,
                         const EditorMenuFactory& factory);

// folder as one sub-menu of menu ("(None)", disabled, when empty), checked
// when current lies in its range of presets.
int AddPresetFolderSubmenu(GUI::IMenu& menu, const Containers::IFolder<int>& folder,
                           Containers::IVector<IPreset>& presets, int bank, int program, int first, int current,
                           const EditorMenuFactory& factory);

} // namespace Korva::Audio::Plugin
