#pragma once

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Korva::Testing {

// A window manager (Debian's openbox) on the test's own X server, as a
// desktop user has one: it reparents top-level windows into its frames,
// places them, and is asked for every configure and map of a child of the
// root. Running once it owns the screen's WM_S0 selection; stopped with the
// object or with the process.
class CWindowManager
{
public:
  explicit CWindowManager(const std::string& display)
  {
    m_probe = XOpenDisplay(display.c_str());
    if (m_probe == nullptr)
      return;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0)
    {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent)
        _exit(1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("DISPLAY", display.c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    const Atom selection = XInternAtom(m_probe, "WM_S0", False);
    for (int i = 0; i < 500 && m_pid > 0 && !m_running; ++i)
    {
      m_running = XGetSelectionOwner(m_probe, selection) != None;
      if (!m_running)
        usleep(10000);
    }
  }
  ~CWindowManager()
  {
    if (m_pid > 0)
    {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
    if (m_probe != nullptr)
      XCloseDisplay(m_probe);
  }
  CWindowManager(const CWindowManager&) = delete;
  CWindowManager& operator=(const CWindowManager&) = delete;

  bool IsRunning() const { return m_running; }

private:
  Display* m_probe = nullptr;
  pid_t m_pid = -1;
  bool m_running = false;
};

} // namespace Korva::Testing
