#include "Korva/System/Processes/CProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace Korva::System {
namespace {
long long MonotonicNanoseconds()
{
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Sleeps the whole time even when signals interrupt the sleep.
void SleepNanoseconds(long long nanoseconds)
{
  timespec remaining = {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
  {}
}

} // namespace

CProcess::~CProcess()
{
  Reap(false);
  if (m_ended)
    return;
  // The child goes on; someone still has to collect its status when it
  // ends, or it stays behind as a zombie for the life of this process.
  std::thread([pid = m_pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {}
  }).detach();
}

void CProcess::Reap(bool block)
{
  if (m_ended)
    return;
  int status = 0;
  pid_t result = 0;
  do
    result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  while (result < 0 && errno == EINTR);
  if (result == m_pid)
  {
    m_ended = true;
    m_status = status;
  }
  else if (result < 0)
  {
    // Collected elsewhere (or never ours): nothing runs any more.
    m_ended = true;
  }
}

bool CProcess::IsRunning()
{
  Reap(false);
  return !m_ended;
}

bool CProcess::Terminate()
{
  // A collected child's number may already belong to another process.
  if (IsRunning())
    ::kill(m_pid, SIGTERM);
  return true;
}

bool CProcess::Kill()
{
  return m_pid >= 1 && IsRunning() && ::kill(m_pid, SIGKILL) == 0;
}

bool CProcess::Wait(int timeoutMs)
{
  if (timeoutMs < 0)
  {
    Reap(true);
    return true;
  }
  if (!IsRunning())
    return true;
  // The deadline is kept in nanoseconds: whole milliseconds cut at both ends
  // could end the wait up to a millisecond before the time asked for.
  const long long deadline = MonotonicNanoseconds() + static_cast<long long>(timeoutMs) * 1000000;
  for (long long remaining = deadline - MonotonicNanoseconds(); remaining > 0;
       remaining = deadline - MonotonicNanoseconds())
  {
    SleepNanoseconds(std::min<long long>(remaining, 10 * 1000000LL));
    if (!IsRunning())
      return true;
  }
  return false;
}

bool CProcess::EndedBySignal()
{
  return !IsRunning() && WIFSIGNALED(m_status);
}

bool CProcess::GetExitCode(int& code)
{
  code = 0;
  if (IsRunning())
    return false;
  if (WIFEXITED(m_status))
    code = WEXITSTATUS(m_status);
  else if (WIFSIGNALED(m_status))
    code = WTERMSIG(m_status);
  return true;
}
} // namespace Korva::System
