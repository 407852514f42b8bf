#pragma once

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

  // Runs the program (found along PATH) and waits for it; true when it
  // exited with status 0.
  bool Run() const;

private:
  std::string m_program;
  std::vector<std::string> m_arguments;
};
} // namespace Korva::System
