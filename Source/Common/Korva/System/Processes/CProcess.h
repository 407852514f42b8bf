#pragma once

#include <sys/types.h>

namespace Korva::System {
// A child process started from a program path and an argument vector, with no
// shell in between. Deleting the object neither waits for nor stops the child.
class CProcess
{
public:
  // Starts launchPath; the child sees launchPath as its own name and then the
  // argc texts of argv exactly as given (a null text passes as ""). Null when
  // the program cannot be started.
  static CProcess* Launch(const char* launchPath, int argc, char** argv);

  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  virtual bool IsRunning();
  // Asks the child to end (SIGTERM).
  virtual bool Terminate();
  // Ends the child at once (SIGKILL); false when it has already ended.
  virtual bool Kill();
  // Waits up to timeoutMs (negative: until the child ends); true when it has
  // ended, false on time-out. A time-out of 0 only looks.
  virtual bool Wait(int timeoutMs);
  // While the child runs, false and code 0. Once it has ended, true and its
  // exit status, or the number of the signal that ended it (EndedBySignal
  // tells which: exit 11 and a segmentation fault both give 11).
  virtual bool GetExitCode(int& code);
  // Whether the child has ended, ended by a signal.
  virtual bool EndedBySignal();

private:
  explicit CProcess(pid_t pid) : m_pid(pid) {}
  // Collects the child's status when it has ended; never blocks unless told.
  void Reap(bool block);

  pid_t m_pid;
  bool m_ended = false;
  int m_status = 0;
};
} // namespace Korva::System
