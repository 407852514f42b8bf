#pragma once

#include "Korva/System/Processes/COpenReport.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace Korva::System {
class CProcess;

// What only the program that owns the process may do: start other programs
// and write to the process's standard output. Our programs (the standalone,
// the scanner's helper, the test programs) install their owner at their
// entry (CProgramProcessOwner.h). A plug-in module is a guest in its host's
// process and installs none: there every start below is refused, nothing is
// printed, and the callers that have a message log say why
// (kNoProgramsInAHost).
//
// Threads: set at a program's entry, before its other threads run (or by a
// test's scope); read from any thread.
class IProcessOwner
{
public:
  virtual ~IProcessOwner() = default;
  // CProcess::Launch.
  virtual CProcess* Launch(const char* launchPath, int argc, char** argv) = 0;
  // COpenCommand(path, application).Run().
  virtual COpenReport OpenWithApplication(const char* path, const char* application) = 0;
  // The shell's status of commandLine, as system() gives it.
  virtual int RunCommand(const char* commandLine) = 0;
  // The same with the command's standard output appended to output.
  virtual int RunCommand(const char* commandLine, std::string& output) = 0;
  // Writes the bytes to standard output at once (flushed).
  virtual void WriteToStandardOutput(const char* data, std::size_t size) = 0;
};

// The process's owner; null in a plug-in module.
IProcessOwner* GetProcessOwner();
// Installs owner (not owned; null: none) and answers the one before.
IProcessOwner* SetProcessOwner(IProcessOwner* owner);
// Whether our program owns the process it runs in.
inline bool OwnsTheProcess() { return GetProcessOwner() != nullptr; }

// Starts a child through the process's owner; null without one, or when the
// program cannot be started.
CProcess* StartProcess(const char* launchPath, int argc, char** argv);
// Writes to standard output through the process's owner; nothing without one.
void WriteToStandardOutput(const char* data, std::size_t size);

// Why a start was refused, for the messages of the callers that have a log.
inline constexpr const char kNoProgramsInAHost[] = "a plug-in inside a host starts no programs";

// Plays a process role for the scope's life: null for a plug-in's, an owner
// for a program's; the role before comes back at its end. For tests.
class CProcessOwnerScope
{
public:
  explicit CProcessOwnerScope(IProcessOwner* owner) : m_previous(SetProcessOwner(owner)) {}
  ~CProcessOwnerScope() { SetProcessOwner(m_previous); }
  CProcessOwnerScope(const CProcessOwnerScope&) = delete;
  CProcessOwnerScope& operator=(const CProcessOwnerScope&) = delete;

private:
  IProcessOwner* m_previous;
};
} // namespace Korva::System
