/*
 * Gives the control setup its pop-up menus, mouse position and dialog windows by way of the
 * editor's skin host. Callers reach the class only through the factory function at the end and see
 * it as an IMIDISetupHost. A menu choice travels as an index: the chosen entry's command writes it
 * into a local of the menu call, which then returns it. The skin host is held by reference, so it
 * must outlive the object made here.
 */
#include "Korva/AppEngine/PluginEditor/ControlSetup/IMIDISetupHost.h"

#include "Korva/AppEngine/PluginEditor/IEditorSkinHost.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/INativeView.h"

namespace Korva::Audio::Plugin {
namespace {

// Notes which entry the user chose.
class CChooseEntry : public Core::ICommand
{
public:
  CChooseEntry(int& chosen, int index) : m_chosen(chosen), m_index(index) {}
  void Execute() override { m_chosen = m_index; }

private:
  // Refers to a local of PopUpMenu, so the command must not run once that call has returned.
  int& m_chosen;
  int m_index;
};

class CEditorMIDISetupHost : public IMIDISetupHost
{
public:
  explicit CEditorMIDISetupHost(IEditorSkinHost& skin) : m_skin(skin) {}

  int PopUpMenu(const std::vector<SSetupMenuEntry>& entries) override
  {
    // Stays -1 when no entry's command runs, as with an empty list.
    int chosen = -1;
    m_skin.PopUpMenu([&](GUI::IMenu& menu) {
      for (size_t index = 0; index < entries.size(); ++index)
      {
        const SSetupMenuEntry& entry = entries[index];
        if (entry.IsSeparator())
        {
          (void)menu.AddSeparator();
          continue;
        }
        // The index counts separators too: in the list A, separator, B, choosing B returns 2.
        auto* action = new DataModel::Objects::CAction(new CChooseEntry(chosen, static_cast<int>(index)), true);
        action->GetWritableInfo().SetName(entry.title.c_str());
        const int item = menu.AddAction(action, 1, "");
        menu.SetItemChecked(item, entry.checked);
        menu.SetItemEnabled(item, entry.enabled);
      }
    });
    return chosen;
  }

  Core::C2DPoint GetMouseScreenPosition() override { return GUI::GetMouseScreenPosition(m_skin.GetNativeView()); }

  // The dialog belongs to the editor's window (the desktop keeps it above
  // that window and moves it with it): the standalone's own window, or,
  // inside a host, the host's top-level window holding the view.
  bool CreateDialogWindow(GUI::CWindow& dialog) override
  {
    auto* view = static_cast<Platform::NativeGUI::INativeView*>(m_skin.GetNativeView());
    Platform::NativeGUI::INativeWindow* window = view != nullptr ? view->GetWindow() : nullptr;
    Platform::NativeGUI::INativeView* host =
      view != nullptr && window == nullptr ? GUI::NativeUtilities::GetEnclosingForeignView(view) : nullptr;
    if (!dialog.Create(window))
      return false;
    // The foreign owner can only be set after Create, when the dialog has a native window. With
    // neither a window nor a foreign view, the dialog is created without an owner.
    if (host != nullptr && dialog.GetNativeWindow() != nullptr)
      dialog.GetNativeWindow()->SetForeignOwner(*host);
    return true;
  }

private:
  IEditorSkinHost& m_skin;
};
} // namespace

std::unique_ptr<IMIDISetupHost> CreateEditorMIDISetupHost(IEditorSkinHost& skin)
{
  return std::make_unique<CEditorMIDISetupHost>(skin);
}

} // namespace Korva::Audio::Plugin
