#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Korva::Testing {

// An X server of the test's own: Xvfb on a free display number from 90 on,
// never the user's display, stopped with the object or with the process.
// A server without one of its extensions (disabled, e.g. "GLX") shows how
// the program does on servers that lack it.
class CXvfb
{
public:
  explicit CXvfb(const char* screen = "1280x1024x24", const char* disabled = nullptr) : m_disabled(disabled)
  {
    // Display numbers from 90 on: programs without $DISPLAY fall back to
    // :0 (JUCE does), and tests running beside ours must not find our
    // server there and lose it when it stops.
    for (int number = kFirstDisplay; number < kFirstDisplay + kDisplaysTried && !IsRunning() && !m_missing;
         ++number)
      if (!IsTaken(number))
        Start(number, screen);
  }
  ~CXvfb()
  {
    if (m_pid > 0)
    {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;

  bool IsRunning() const { return !m_display.empty(); }
  const std::string& GetDisplay() const { return m_display; }
  // The output of a command run against this display ("-display" given).
  std::string Run(const std::string& command) const
  {
    std::string output;
    FILE* pipe = popen((command + " -display " + m_display + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
      return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
      output += buffer;
    pclose(pipe);
    return output;
  }

private:
  static constexpr int kFirstDisplay = 90;
  static constexpr int kDisplaysTried = 400;

  static bool IsTaken(int number)
  {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0;
  }

  // Starts Xvfb on the display and waits until it says it is ready; a
  // server that could not take the display (another one came first) ends,
  // and the object stays not running.
  void Start(int number, const char* screen)
  {
    int pipeFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0)
      return;
    const std::string display = ":" + std::to_string(number);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
      close(pipeFds[0]);
      // A test that crashes takes its server with it, and the server holds
      // none of the test's output open (a runner would wait on it).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent)
        _exit(127);
      const std::string fd = std::to_string(pipeFds[1]);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      if (m_disabled != nullptr)
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset", "+extension", "XTEST", "-extension", m_disabled, static_cast<char*>(nullptr));
      else
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
               "tcp", "-noreset", "+extension", "XTEST", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0)
    {
      close(pipeFds[0]);
      return;
    }
    char text[32] = {};
    ssize_t length = 0;
    while (length < static_cast<ssize_t>(sizeof(text) - 1))
    {
      const ssize_t got = read(pipeFds[0], text + length, sizeof(text) - 1 - static_cast<size_t>(length));
      if (got <= 0)
        break;
      length += got;
      if (text[length - 1] == '\n')
        break;
    }
    close(pipeFds[0]);
    if (length == 0)
    {
      int status = 0;
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      m_missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
      return;
    }
    m_pid = pid;
    m_display = ":" + std::string(text, static_cast<size_t>(length - (text[length - 1] == '\n' ? 1 : 0)));
  }

  const char* m_disabled;
  pid_t m_pid = -1;
  std::string m_display;
  // Xvfb could not be run at all: no display number is tried further.
  bool m_missing = false;
};

} // namespace Korva::Testing
