/*
 * Shows a setup command's entries in a toolkit pop-up menu over one skin widget, and creates the
 * dialogs' native windows with that widget as parent. Entries are added in the order given, and
 * the value from TrackPopup goes back to the command unchanged. The host keeps only a reference to
 * the widget, which must outlive it.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"

#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::Audio::Plugin {
namespace {

// The product's host: the skin widget the setup opens over.
class CWidgetMIDISetupHost : public IMIDISetupHost
{
public:
  explicit CWidgetMIDISetupHost(GUI::IWidget& parent) : m_parent(parent) {}

  int PopUpMenu(const std::vector<SSetupMenuEntry>& entries) override
  {
    GUI::CPopupMenu menu;
    for (const SSetupMenuEntry& entry : entries)
    {
      const int index = entry.IsSeparator() ? menu.AddSeparator() : menu.AddItem(entry.title.c_str(), "");
      // A separator takes an index like the other entries, which the commands rely on: theirs sits
      // at 3 and the next entry at 4.
      if (entry.IsSeparator())
        continue;
      menu.SetItemChecked(index, entry.checked);
      menu.SetItemEnabled(index, entry.enabled);
    }
    // The menu opens at a point of the screen: the mouse's, as it is.
    return menu.TrackPopup(m_parent, GetMouseScreenPosition());
  }

  Core::C2DPoint GetMouseScreenPosition() override
  {
    return GUI::GetMouseScreenPosition(static_cast<const GUI::IWidgetBase*>(&m_parent));
  }

  bool CreateDialogWindow(GUI::CWindow& dialog) override
  {
    return dialog.Create(static_cast<GUI::ISystemObject&>(m_parent));
  }

private:
  GUI::IWidget& m_parent;
};
} // namespace

std::unique_ptr<IMIDISetupHost> CreateWidgetMIDISetupHost(GUI::IWidget& parent)
{
  return std::make_unique<CWidgetMIDISetupHost>(parent);
}

} // namespace Korva::Audio::Plugin
