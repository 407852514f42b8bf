#pragma once

// The GUI of a plug-in inside a host's process. The host owns the process's
// event loop and hands each editor a window of its own; our toolkit's X11
// connection is opened at the first editor's demand, and our run loop is
// turned from the host's idle calls, run-loop callbacks or timers.
//
// Everything here runs on the host's editor thread, which becomes (or is)
// the GUI thread.
#include <vector>

namespace Korva::GUI {

// Installs the X server of $DISPLAY as the native back end when only the
// off-screen one is there (a program's own back end is left alone). True
// when a display back end is installed. The connection stays open while a
// plug-in instance lives (CPluginHostGUIHold), not only while an editor is
// open: what an editor keeps once its view is gone (cursors, fonts of its
// loaded skin) holds handles of that connection, and hosts open editors
// again at any time.
bool EnsurePluginHostGUI();
// Closes the connection EnsurePluginHostGUI opened, once no plug-in instance
// holds it: the cursors cached for the skins are freed on it first, and the
// off-screen back end is installed again. Nothing when an instance still
// holds it, when the call comes off the GUI thread, or for a program's own
// back end. The last CPluginHostGUIHold calls it.
void CloseUnheldPluginHostGUI();
// Runs what is due on the GUI thread's run loop without waiting: X events,
// due timers, posted tasks.
void DispatchPluginHostGUI();
// Sends what our connection has queued (a closed editor's windows going
// away) and waits until the server has handled it.
void FlushPluginHostGUI();
// What a host's run loop must watch for us: the run loop's wake descriptor
// and its sources' (the X server connection once open).
std::vector<int> GetPluginHostGUIFileDescriptors();

} // namespace Korva::GUI
