#pragma once

#include "Korva/System/Processes/IProcessOwner.h"

namespace Korva::System {
// The owner of a program's own process: children through CProcess, the
// desktop's opener through COpenCommand, command lines through the shell,
// standard output through the C library. Only the entries of programs name
// it, so a plug-in module links none of these calls (the plug-in modules'
// import check holds it to that).
class CProgramProcessOwner final : public IProcessOwner
{
public:
  static CProgramProcessOwner& Get();

  CProcess* Launch(const char* launchPath, int argc, char** argv) override;
  COpenReport OpenWithApplication(const char* path, const char* application) override;
  // -1 for a null command line.
  int RunCommand(const char* commandLine) override;
  // -1 for a null command line; the error number when no pipe could be
  // opened; else the status from closing the pipe.
  int RunCommand(const char* commandLine, std::string& output) override;
  void WriteToStandardOutput(const char* data, std::size_t size) override;
};

// The program owns its process from here on: the first thing its entry does.
void ClaimTheProcessForTheProgram();
} // namespace Korva::System
