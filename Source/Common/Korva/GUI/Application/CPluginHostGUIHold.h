#pragma once

#include <atomic>

namespace Korva::GUI {

// What a plug-in instance holds for its whole life so that the display
// connection of the plug-in's editors (EnsurePluginHostGUI) lives as long as
// some instance does, and no longer. The instance makes it before the
// objects that may hold handles of the connection (its editor, its skin's
// cursors) and lets it go after them: it is a member declared before those.
// When the last hold goes, on the GUI thread, the connection closes; a host
// that keeps the module loaded then holds none of ours, and the next
// instance connects to the display of its day.
//
// Made and let go on any thread (hosts make instances on worker threads
// too); the last hold going off the GUI thread leaves the connection open,
// since Xlib is called from the GUI thread alone, until a later last hold
// goes on it.
class CPluginHostGUIHold
{
public:
  CPluginHostGUIHold();
  ~CPluginHostGUIHold();
  CPluginHostGUIHold(const CPluginHostGUIHold&) = delete;
  CPluginHostGUIHold& operator=(const CPluginHostGUIHold&) = delete;

  // The holds alive in the module.
  static int GetCount();

private:
  static std::atomic<int> s_count;
};

} // namespace Korva::GUI
