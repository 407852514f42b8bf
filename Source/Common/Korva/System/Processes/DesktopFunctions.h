#pragma once

#include "Korva/System/Processes/COpenReport.h"

#include <string>

namespace Korva::System {
// Whether text begins with a URI scheme: a letter and then letters, digits,
// '+', '-' or '.' up to ':'. One letter alone is taken for a drive, not a
// scheme.
bool HasURIScheme(const char* text);

// Opens path (a file, a folder or a URL) with its default application, or
// with the named one; the application name "Finder" shows the item in the
// file browser instead. Waits for the opener; the report says whether it
// opened and, when it did not, why.
//
// A program that owns its process opens through its owner (the desktop's
// opener, IProcessOwner.h). Inside a host's process the desktop portal opens
// instead (CDesktopPortal.h): an item with a URI scheme as an address, any
// other as a file or folder; no portal opens with a named application, so
// that is refused there. The callers check what a skin may open.
[[nodiscard]] COpenReport OpenInTheDesktop(const char* path, const char* application);
// Shows the item in the file browser.
[[nodiscard]] COpenReport RevealInTheDesktop(const char* path);

// The same, answering only whether the item was opened.
bool OpenWithApplication(const char* path, const char* application);
bool RevealInFinder(const char* path);

// Runs a shell command line: that is its purpose (the scripts' "system"
// function), so callers never build one from outside data. Returns the wait
// status of the shell as system() gives it; -1 for a null command line, and
// in a process our program does not own.
int RunCommand(const char* commandLine);
// The same with the command's standard output appended to output; returns the
// status from closing the pipe, or the error number when no pipe could be
// opened; -1 as above.
int RunCommand(const char* commandLine, std::string& output);
} // namespace Korva::System
