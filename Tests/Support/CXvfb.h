#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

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
  static constexpr int kStartSeconds = 30;

  static bool IsTaken(int number)
  {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0;
  }

  // Starts Xvfb on the display and waits until it says it is ready; a
  // server that could not take the display (another one came first) ends,
  // and the object stays not running, as does one that says nothing within
  // kStartSeconds. The child does only what is safe after a fork of a
  // process with threads (no allocation, no stdio): its words are made
  // before the fork.
  void Start(int number, const char* screen)
  {
    int pipeFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0)
      return;
    const std::string display = ":" + std::to_string(number);
    const std::string fd = std::to_string(pipeFds[1]);
    const char* const plain[] = {"Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset", "+extension", "XTEST", nullptr, nullptr, nullptr};
    char* argv[std::size(plain)];
    for (size_t k = 0; k < std::size(plain); ++k)
      argv[k] = const_cast<char*>(plain[k]);
    if (m_disabled != nullptr)
    {
      argv[std::size(plain) - 3] = const_cast<char*>("-extension");
      argv[std::size(plain) - 2] = const_cast<char*>(m_disabled);
    }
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
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0)
      {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execvp("Xvfb", argv);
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
    pollfd ready{pipeFds[0], POLLIN, 0};
    while (length < static_cast<ssize_t>(sizeof(text) - 1) && poll(&ready, 1, kStartSeconds * 1000) > 0)
    {
      const ssize_t got = read(pipeFds[0], text + length, sizeof(text) - 1 - static_cast<size_t>(length));
      if (got <= 0)
        break;
      length += got;
      if (text[length - 1] == '\n')
        break;
    }
    close(pipeFds[0]);
    if (length == 0 || text[length - 1] != '\n')
    {
      int status = 0;
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      m_missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
      return;
    }
    m_pid = pid;
    m_display = ":" + std::string(text, static_cast<size_t>(length - 1));
  }

  const char* m_disabled;
  pid_t m_pid = -1;
  std::string m_display;
  // Xvfb could not be run at all: no display number is tried further.
  bool m_missing = false;
};

} // namespace Korva::Testing
