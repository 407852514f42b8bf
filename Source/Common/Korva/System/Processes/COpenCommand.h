#pragma once

#include "Korva/System/Processes/COpenReport.h"

#include <chrono>
#include <sys/types.h>
#include <string>
#include <vector>

namespace Korva::System {
// The desktop command that opens a document, folder or URL: the desktop's
// opener ("xdg-open") for the default application, the named application
// itself, or the opener on the containing folder to reveal an item (the
// application name "Finder"). Paths are single arguments, never read by a
// shell; one that starts with '-' is given as "./-..." so that no program
// takes it for an option.
class COpenCommand
{
public:
  COpenCommand(const char* path, const char* application);

  // Empty when there is nothing to run (no path and no application).
  const char* GetProgram() const { return m_program.c_str(); }
  int GetArgumentCount() const { return static_cast<int>(m_arguments.size()); }
  const char* GetArgument(int index) const;

  // Runs the program (found along PATH) and waits for it, at most patience:
  // opened when it exited with status 0; otherwise the failure says why
  // (not installed, the opener's own reason for its status). Some desktops'
  // openers wait for the application they start, so one still running
  // after patience is taken as opened and reaped by a thread of its own,
  // instead of holding the caller's (the GUI's) thread for the
  // application's life.
  COpenReport Run(std::chrono::milliseconds patience = std::chrono::milliseconds(2000)) const;

private:
  // Whether pid ended within patience (its wait status in status).
  static bool WaitAtMost(pid_t pid, std::chrono::milliseconds patience, int& status);
  static void ReapChild(pid_t pid);
  COpenReport ReportOfStatus(int status) const;

  std::string m_program;
  std::vector<std::string> m_arguments;
};
} // namespace Korva::System
