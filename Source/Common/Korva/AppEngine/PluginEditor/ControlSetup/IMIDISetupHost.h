#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI {
class CWindow;
class IWidget;
} // namespace Korva::GUI

namespace Korva::Audio::Plugin {

// One entry of a setup command's pop-up menu.
struct SSetupMenuEntry
{
  std::string title; // empty for a separator
  bool checked = false;
  bool enabled = true;
  bool IsSeparator() const { return title.empty(); }
};

// Where the MIDI setup commands open their menu and their dialogs: over a
// widget of the skin, at the mouse. GUI thread only.
class IMIDISetupHost
{
public:
  // Shows the entries at the mouse and waits for the user: the index of the
  // entry chosen, -1 when the menu was dismissed.
  virtual int PopUpMenu(const std::vector<SSetupMenuEntry>& entries) = 0;
  // The mouse, in screen coordinates.
  virtual Core::C2DPoint GetMouseScreenPosition() = 0;
  // Creates the dialog's native window as a child of the host's window.
  virtual bool CreateDialogWindow(GUI::CWindow& dialog) = 0;
  virtual ~IMIDISetupHost() = default;
};

class IEditorSkinHost;

// The host of a skin widget: a toolkit pop-up menu over the widget's view
// and dialog windows as children of the widget's window.
std::unique_ptr<IMIDISetupHost> CreateWidgetMIDISetupHost(GUI::IWidget& parent);

// The host of the plug-in editor: the menu through the editor's skin host
// (each entry an action that reports its index), dialog windows as
// children of the window of the skin's view (own windows while the view is
// closed). The skin host must outlive the host made here.
std::unique_ptr<IMIDISetupHost> CreateEditorMIDISetupHost(IEditorSkinHost& skin);

} // namespace Korva::Audio::Plugin
