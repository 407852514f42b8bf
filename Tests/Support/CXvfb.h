#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Korva::Testing {

// An X server of the test's own: Xvfb on a free display number it picks
// itself (-displayfd), never the user's display, stopped with the object.
class CXvfb
{
public:
  explicit CXvfb(const char* screen = "1280x1024x24")
  {
    int pipeFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0)
      return;
    m_pid = fork();
    if (m_pid == 0)
    {
      close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
             "+extension", "XTEST", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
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
    if (length > 0)
      m_display = ":" + std::string(text, static_cast<size_t>(length - (text[length - 1] == '\n' ? 1 : 0)));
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
  pid_t m_pid = -1;
  std::string m_display;
};

} // namespace Korva::Testing
