#pragma once

#include <string>

namespace Korva::System {
// Opens path (a file, a folder or a URL) with its default application, or
// with the named one; the application name "Finder" shows the item in the
// file browser instead. Waits for the opener; true when it succeeded, false
// also in a process our program does not own (IProcessOwner.h).
bool OpenWithApplication(const char* path, const char* application);
// Shows the item in the file browser.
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
