#pragma once

#include "Korva/System/Processes/COpenReport.h"

namespace Korva::System {
// The desktop portal's opener (org.freedesktop.portal.OpenURI on the session
// bus): how a guest in another program's process opens things on a Linux
// desktop. The portal, a service of the user's session, starts the
// application; nothing of ours starts a program.
//
// Each call opens a private connection to the session bus, waits at most
// kReplyTimeoutMs in all for the bus and the portal, and closes the
// connection again before it returns: no thread, no handler, no connection
// and no descriptor stays behind in the host's process, nothing is printed,
// and a bus that goes away never ends the host. Only the bus's local socket
// addresses ("unix:") are used: libdbus's "autolaunch:" and "unixexec:"
// start programs.
//
// What the portal is handed is one item, a URI as one string or a file as
// one descriptor: nothing in it can become an option. Which items may be
// opened is the callers' to check (schemes, folders a skin may name).
//
// Threads: any thread but the audio thread (each call blocks up to the
// timeout); the calls share no state.
class CDesktopPortal
{
public:
  static constexpr int kReplyTimeoutMs = 3000;

  // An address with a scheme ("https://...", "mailto:..."), as it is.
  static COpenReport OpenURI(const char* uri);
  // A file or folder with its default application.
  static COpenReport OpenFile(const char* path);
  // The file browser on the folder that holds the item, the item shown.
  static COpenReport OpenDirectory(const char* path);
};

// Why nothing was opened when no portal took the call: no session bus, no
// portal on it, or no answer in time.
inline constexpr const char kNoDesktopPortal[] = "no desktop portal answered on the session bus";
} // namespace Korva::System
