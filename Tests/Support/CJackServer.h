#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Korva::Testing {

// A JACK server of the test's own on the dummy driver, under a name no other
// process uses (JACK_DEFAULT_SERVER is set for this process, so PortAudio's
// JACK host API and the test's own clients find it), stopped with the object
// or with the process. Construct it before PortAudio is initialised.
//
// Servers of different names still share JACK's shared-memory registry, and
// two starting or stopping at once make clients fail ("CheckRes error"): a
// lock file held for the server's whole life lets one run at a time on the
// machine, across test processes and build folders.
class CJackServer
{
public:
  explicit CJackServer(int sampleRate = 48000, int period = 256, int channels = 2)
      : m_name("korva-test-" + std::to_string(getpid()))
  {
    m_lock = open("/tmp/korva-test-jackd.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_lock >= 0)
      flock(m_lock, LOCK_EX);
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    // A server that never answers would hang PortAudio's probe: wait for it
    // here and give up after a while.
    m_pid = fork();
    if (m_pid == 0)
    {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string rate = std::to_string(sampleRate);
      const std::string frames = std::to_string(period);
      const std::string ports = std::to_string(channels);
      execlp("jackd", "jackd", "--no-realtime", "-n", m_name.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p",
             frames.c_str(), "-C", ports.c_str(), "-P", ports.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    m_running = m_pid > 0 && WaitUntilReady();
  }
  ~CJackServer()
  {
    if (m_pid > 0)
    {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
    if (m_lock >= 0)
      close(m_lock);
  }
  CJackServer(const CJackServer&) = delete;
  CJackServer& operator=(const CJackServer&) = delete;

  bool IsRunning() const { return m_running; }
  // Stops the server under its clients, which learn it only through JACK's
  // shutdown notice, and waits until it is gone. SIGTERM, not SIGKILL: a
  // killed server leaves its entry in JACK's machine-wide registry, which
  // holds 8, and no server of another name starts once it is full.
  void Stop()
  {
    if (m_pid <= 0)
      return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_running = false;
  }
  const std::string& GetName() const { return m_name; }

private:
  bool WaitUntilReady()
  {
    const std::string command = "jack_wait -s " + m_name + " -w -t 10 > /dev/null 2>&1";
    for (int attempt = 0; attempt < 3; ++attempt)
    {
      if (std::system(command.c_str()) == 0)
        return true;
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid)
      {
        m_pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  std::string m_name;
  pid_t m_pid = -1;
  bool m_running = false;
  int m_lock = -1;
};
} // namespace Korva::Testing
