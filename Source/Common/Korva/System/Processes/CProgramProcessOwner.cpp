/*
 * Carries out starts and output for a program that owns its process, handing each request to
 * CProcess, COpenCommand or the C library. Once ClaimTheProcessForTheProgram has installed the one
 * instance, GetProcessOwner's callers reach it.
 */
#include "Korva/System/Processes/CProgramProcessOwner.h"

#include "Korva/System/Processes/COpenCommand.h"
#include "Korva/System/Processes/CProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Korva::System {
CProgramProcessOwner& CProgramProcessOwner::Get()
{
  static CProgramProcessOwner owner;
  return owner;
}

CProcess* CProgramProcessOwner::Launch(const char* launchPath, int argc, char** argv)
{
  return CProcess::Launch(launchPath, argc, argv);
}

COpenReport CProgramProcessOwner::OpenWithApplication(const char* path, const char* application)
{
  return COpenCommand(path, application).Run();
}

int CProgramProcessOwner::RunCommand(const char* commandLine)
{
  if (!commandLine)
    return -1;
  return std::system(commandLine);
}

int CProgramProcessOwner::RunCommand(const char* commandLine, std::string& output)
{
  if (!commandLine)
    return -1;
  FILE* pipe = ::popen(commandLine, "r");
  if (!pipe)
    return errno;
  char piece[128];
  size_t count = 0;
  // Appending by count keeps zero bytes in the command's output, and text already in output stays.
  while ((count = std::fread(piece, 1, sizeof piece - 1, pipe)) > 0)
    output.append(piece, count);
  // Waits for the command and gives a wait status, not the bare exit code: on Linux exit 3 arrives
  // as 768.
  return ::pclose(pipe);
}

void CProgramProcessOwner::WriteToStandardOutput(const char* data, std::size_t size)
{
  std::fwrite(data, 1, size, stdout);
  std::fflush(stdout);
}

void ClaimTheProcessForTheProgram()
{
  (void)SetProcessOwner(&CProgramProcessOwner::Get());
}
} // namespace Korva::System
