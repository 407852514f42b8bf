#pragma once

// The GUI of a plug-in inside a host's process. The host owns the process's
// event loop and hands each editor a window of its own; our toolkit's X11
// connection is opened while an editor of the module is open, and our run
// loop is turned from the host's idle calls, run-loop callbacks or timers.
//
// Everything here runs on the host's editor thread, which becomes (or is)
// the GUI thread.
#include <vector>

namespace Korva::Platform::X11 {
class CX11GUI;
} // namespace Korva::Platform::X11

namespace Korva::GUI {

// Held by an open editor: while any is held, the X server of $DISPLAY is the
// native back end (unless the program installed a back end of its own, which
// is then left alone). The last one to go closes the connection, so a
// module whose editors are all closed holds no display.
class CPluginHostGUIScope
{
public:
  CPluginHostGUIScope();
  CPluginHostGUIScope(const CPluginHostGUIScope&) = delete;
  CPluginHostGUIScope& operator=(const CPluginHostGUIScope&) = delete;
  ~CPluginHostGUIScope();

  // Whether a display back end is installed (false: no editor can be shown).
  bool HasDisplay() const { return m_hasDisplay; }

private:
  bool m_hasDisplay = false;
};

// Runs what is due on the GUI thread's run loop without waiting: X events,
// due timers, posted tasks.
void DispatchPluginHostGUI();
// What a host's run loop must watch for us: the run loop's wake descriptor
// and its sources' (the X server connection while open).
std::vector<int> GetPluginHostGUIFileDescriptors();

} // namespace Korva::GUI
