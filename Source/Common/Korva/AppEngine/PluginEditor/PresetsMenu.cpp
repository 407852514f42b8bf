/*
 * Turns a tree of preset folders into menu entries and sub-menus that load a preset when chosen.
 * AddPresetFolderItems and AddPresetFolderSubmenu call each other down the tree, and each sub-menu
 * returns its preset count so that the caller can move its program number and first index on.
 * Numbering and check marks rest on these running values, so sub-folders must be handled before
 * the folder's own presets. Entries keep a reference to the factory and plain preset pointers, so
 * both must outlive the menu.
 */
#include "Korva/AppEngine/PluginEditor/PresetsMenu.h"

#include "Korva/Audio/Plugin/State/IPreset.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Interfaces/IMenu.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {

constexpr int kMaxProgram = 127;
// The most presets one level of the menu lists, a MIDI bank's programs: a
// folder of thousands would push the commands after it (Save, Save As...)
// thousands of rows down. Past it the level's presets go into sub-menus of
// this many, each titled by its first and last preset.
constexpr size_t kMaxPresetsPerMenu = 128;

// The menu takes the action; ownership mode 1 lets it delete it.
constexpr int kOwnedByMenu = 1;

class CFunctionCommand : public virtual Core::ICommand
{
public:
  // The function is held by value, so its captures live as long as the command. It must not be
  // empty: calling an empty std::function throws.
  explicit CFunctionCommand(std::function<void()> run) : m_run(std::move(run)) {}
  void Execute() override { m_run(); }

private:
  std::function<void()> m_run;
};

int AddEntry(GUI::IMenu& menu, const std::string& title, std::function<void()> run)
{
  auto* action = new DataModel::Objects::CAction(new CFunctionCommand(std::move(run)), true);
  action->GetWritableInfo().SetName(title.c_str());
  return menu.AddAction(action, kOwnedByMenu, nullptr);
}

std::string Numbered(const char* format, int bank, int program, const char* name)
{
  // Two ints of at most 11 characters each, the slash, the " - " and the final null need 27 bytes,
  // so 32 hold any pair. Bank 2 with program 5 gives "002/005 - "; a format with one number reads
  // the bank and ignores the program.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, format, bank, program);
  return prefix + std::string(name != nullptr ? name : "");
}

std::string NameOf(const IPreset* preset)
{
  // A null preset or a null name becomes an empty title, since a std::string cannot be made from a
  // null pointer.
  const char* name = preset != nullptr ? preset->GetName() : nullptr;
  return name != nullptr ? name : "";
}

} // namespace

int AddMenuEntry(GUI::IMenu& menu, const char* title, std::function<void()> run, bool enabled, bool checked)
{
  const int index = AddEntry(menu, title, std::move(run));
  menu.SetItemEnabled(index, enabled);
  menu.SetItemChecked(index, checked);
  return index;
}

int AddPresetFolderItems(GUI::IMenu& menu, const Containers::IFolder<int>& folder, Containers::IVector<IPreset>& presets,
                         int bank, int program, int first, int current, bool subfoldersAreBanks,
                         const EditorMenuFactory& factory)
{
  int count = 0;
  const auto& subFolders = folder.GetSubFolders();
  for (int i = 0; i < subFolders.GetCount(); ++i)
  {
    const int added =
        AddPresetFolderSubmenu(menu, *subFolders.GetAt(i), presets, bank, program, first, current, factory);
    // Moves on by the sub-folder's presets, so that the next sub-menu tests current against its
    // own range of indices.
    first += added;
    if (subfoldersAreBanks && bank != -1)
    {
      // The next sub-folder starts a new bank at program 0, and presets directly in this folder
      // get the bank after the last sub-folder's. Deeper levels are called with the bank flag off,
      // so their programs run on inside one bank.
      ++bank;
      program = 0;
      continue;
    }
    program += added;
    count += added;
  }
  std::vector<int> listed;
  const auto& items = folder.GetItems();
  // Indices outside presets are dropped here, before numbering, so they use up no program number
  // and GetAt is given only indices in range.
  for (int i = 0; i < items.GetCount(); ++i)
    if (const int index = items.GetValue(i); index >= 0 && index < presets.GetCount())
      listed.push_back(index);
  const auto addEntries = [&](GUI::IMenu& target, size_t begin, size_t end) {
    for (size_t position = begin; position < end; ++position)
    {
      const int index = listed[position];
      IPreset* preset = presets.GetAt(index);
      // Program 127 is the last with a prefix; from 128 on the plain name is shown, though the
      // count still goes on.
      const bool numbered = bank != -1 && program <= kMaxProgram;
      const std::string title = numbered ? Numbered("%.3d/%.3d - ", bank, program, preset->GetName()) : NameOf(preset);
      const int entry = AddEntry(target, title, [&factory, preset] { factory.loadPreset(preset); });
      target.SetItemChecked(entry, index == current);
      ++program;
    }
  };
  if (listed.size() <= kMaxPresetsPerMenu)
  {
    addEntries(menu, 0, listed.size());
    return count + static_cast<int>(listed.size());
  }
  // 300 presets give parts of 128, 128 and 44. If program starts at 0, only the first part shows
  // numbers, as the second begins at program 128.
  for (size_t begin = 0; begin < listed.size(); begin += kMaxPresetsPerMenu)
  {
    const size_t end = std::min(listed.size(), begin + kMaxPresetsPerMenu);
    const std::string title = NameOf(presets.GetAt(listed[begin])) + " - " + NameOf(presets.GetAt(listed[end - 1]));
    GUI::IMenu* part = factory.makeMenu(title.c_str());
    addEntries(*part, begin, end);
    const int entry = menu.AddSubMenu(part, kOwnedByMenu);
    menu.SetItemChecked(entry, std::find(listed.begin() + static_cast<std::ptrdiff_t>(begin),
                                         listed.begin() + static_cast<std::ptrdiff_t>(end),
                                         current) != listed.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return count + static_cast<int>(listed.size());
}

int AddPresetFolderSubmenu(GUI::IMenu& menu, const Containers::IFolder<int>& folder,
                           Containers::IVector<IPreset>& presets, int bank, int program, int first, int current,
                           const EditorMenuFactory& factory)
{
  const std::string title = bank != -1 ? Numbered("%.3d - ", bank, 0, folder.GetName())
                                       : std::string(folder.GetName() != nullptr ? folder.GetName() : "");
  GUI::IMenu* subMenu = factory.makeMenu(title.c_str());
  int count = 0;
  if (folder.GetSubFolders().GetCount() > 0 || folder.GetItems().GetCount() > 0)
    count = AddPresetFolderItems(*subMenu, folder, presets, bank, program, first, current, false, factory);
  else
    subMenu->SetItemEnabled(subMenu->AddItem("(None)", nullptr), false);
  const int entry = menu.AddSubMenu(subMenu, kOwnedByMenu);
  // The test takes the folder's presets to be consecutive indices from first: with first 10 and
  // count 5 it is checked for current 10 to 14. An empty folder has count 0 and is not checked.
  menu.SetItemChecked(entry, current >= first && current < first + count);
  return count;
}

} // namespace Korva::Audio::Plugin
