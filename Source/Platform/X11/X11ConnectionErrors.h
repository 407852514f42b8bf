#pragma once

#include <X11/Xlib.h>

namespace Korva::Platform::X11 {
// Keeps the errors of the requests made on display to the connection itself:
// none reaches the process's error handler, which belongs to the program
// (inside a host, the host's), and none ends the process as Xlib's default
// handler would. An error of our own requests is a window that went away (a
// host's window, one the server destroyed with its parent), never fatal.
// Errors of every other connection go to the process's handler as before.
// Call once, right after the connection opens; it lasts until XCloseDisplay.
void KeepConnectionErrors(Display* display);
} // namespace Korva::Platform::X11
