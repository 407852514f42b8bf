#pragma once

#include <X11/Xlib.h>

#include <csignal>
#include <chrono>
#include <functional>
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
    bool owner = false;
    for (int i = 0; i < 500 && m_pid > 0 && !owner; ++i)
    {
      owner = XGetSelectionOwner(m_probe, selection) != None;
      if (!owner)
        usleep(10000);
    }
    m_running = owner && AnswersConfigures();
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

  // Waits (pumping the program between looks) until the manager has done
  // with a top-level window: shown, in its frame, and where it stays for a
  // fifth of a second. False after three seconds without that.
  bool WaitUntilPlaced(Window window, const std::function<void()>& pump)
  {
    int lastX = -1;
    int lastY = -1;
    int steady = 0;
    // Bounded in time, not in turns: a loaded machine (the whole suite at
    // once) makes each turn of the pump slower, and the manager too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (steady < 10 && std::chrono::steady_clock::now() < deadline)
    {
      pump();
      usleep(10000);
      XWindowAttributes attributes{};
      Window child = 0;
      int x = 0;
      int y = 0;
      if (XGetWindowAttributes(m_probe, window, &attributes) == 0)
        return false;
      XTranslateCoordinates(m_probe, window, DefaultRootWindow(m_probe), 0, 0, &x, &y, &child);
      const bool shown = attributes.map_state == IsViewable && IsFramed(window);
      steady = shown && x == lastX && y == lastY ? steady + 1 : 0;
      lastX = x;
      lastY = y;
    }
    return steady >= 10;
  }

private:
  // The manager owns the selection before its loop runs, and what is asked
  // of it meanwhile may go unanswered: it is ready once it grants a resize
  // of a window it was asked for.
  bool AnswersConfigures()
  {
    const Window probe = XCreateSimpleWindow(m_probe, DefaultRootWindow(m_probe), 0, 0, 1, 1, 0, 0, 0);
    bool granted = false;
    for (int i = 0; i < 100 && !granted; ++i)
    {
      XResizeWindow(m_probe, probe, 2 + i % 2, 2);
      XSync(m_probe, False);
      for (int wait = 0; wait < 5 && !granted; ++wait)
      {
        usleep(10000);
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        granted = XGetGeometry(m_probe, probe, &root, &x, &y, &width, &height, &border, &depth) != 0 && height == 2;
      }
    }
    XDestroyWindow(m_probe, probe);
    XSync(m_probe, False);
    return granted;
  }
  bool IsFramed(Window window) const
  {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(m_probe, window, &root, &parent, &children, &count) == 0)
      return false;
    if (children != nullptr)
      XFree(children);
    return parent != root;
  }

  Display* m_probe = nullptr;
  pid_t m_pid = -1;
  bool m_running = false;
};

} // namespace Korva::Testing
