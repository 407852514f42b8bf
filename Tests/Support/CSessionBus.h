#pragma once

#include "Support/TestFolder.h"
#include "Support/WaitFor.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Korva::Testing {

// A session bus of the test's own: a dbus-daemon listening on a socket named
// "bus" in a test folder (so the folder can also stand for XDG_RUNTIME_DIR),
// with a configuration that starts no services, and on it, when asked, the
// fake desktop portal (Tests/Tools/fake_desktop_portal.py), whose record of
// calls and clients the test reads. Both are stopped with the object, or
// with the test process. Needs KORVA_SYSTEM_PYTHON and
// KORVA_FAKE_DESKTOP_PORTAL defined for the test program.
class CSessionBus
{
public:
  CSessionBus()
  {
    std::ofstream(m_folder.Join("bus.conf"))
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << GetRuntimeFolder() << "/bus</listen><auth>EXTERNAL</auth>"
        << "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
           "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>\n";
    StartDaemon();
  }
  ~CSessionBus()
  {
    StopPortal();
    Stop(m_daemon);
  }
  CSessionBus(const CSessionBus&) = delete;
  CSessionBus& operator=(const CSessionBus&) = delete;

  bool IsRunning() const { return !m_address.empty(); }
  const std::string& GetAddress() const { return m_address; }
  // The folder that holds the bus's socket, as "bus".
  const std::string& GetRuntimeFolder() const { return m_folder.GetPath(); }

  // Starts the fake portal in its mode ("answer", "refuse", "silent",
  // "watch"); true once it is on the bus.
  bool StartPortal(const char* mode = "answer")
  {
    StopPortal();
    const std::string record = RecordPath();
    const std::string address = "DBUS_SESSION_BUS_ADDRESS=" + m_address;
    char* const environment[] = {const_cast<char*>(address.c_str()), nullptr};
    m_portal = ::fork();
    if (m_portal == 0)
    {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::execle(KORVA_SYSTEM_PYTHON, KORVA_SYSTEM_PYTHON, KORVA_FAKE_DESKTOP_PORTAL, mode, record.c_str(),
               static_cast<char*>(nullptr), environment);
      ::_exit(127);
    }
    return m_portal > 0 && WaitForRecord("ready");
  }
  void StopPortal()
  {
    Stop(m_portal);
    std::ofstream(RecordPath(), std::ios::trunc).flush();
  }
  // Stops the bus under its clients.
  void StopDaemon()
  {
    Stop(m_daemon);
    m_address.clear();
  }

  // The portal's record, one line each.
  std::vector<std::string> Records() const
  {
    std::vector<std::string> lines;
    std::ifstream file(RecordPath());
    for (std::string line; std::getline(file, line);)
      lines.push_back(line);
    return lines;
  }
  // The record's lines that start with the prefix.
  std::vector<std::string> Records(const std::string& prefix) const
  {
    std::vector<std::string> kept;
    for (const std::string& line : Records())
      if (line.starts_with(prefix))
        kept.push_back(line);
    return kept;
  }
  bool WaitForRecord(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
  {
    return WaitFor(
        [&] {
          for (const std::string& recorded : Records())
            if (recorded == line)
              return true;
          return false;
        },
        limit, std::chrono::milliseconds(10));
  }

private:
  std::string RecordPath() const { return m_folder.Join("portal.log"); }

  // Starts the daemon and reads the address it prints once it listens.
  void StartDaemon()
  {
    int output[2];
    if (::pipe(output) != 0)
      return;
    const std::string config = "--config-file=" + m_folder.Join("bus.conf");
    const std::string notices = m_folder.Join("bus.log");
    m_daemon = ::fork();
    if (m_daemon == 0)
    {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(output[1], STDOUT_FILENO);
      // Its notices (it cannot raise its descriptor limit under a test
      // runner, say) go to a file beside the socket.
      const int log = ::open(notices.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0)
        ::dup2(log, STDERR_FILENO);
      ::close(output[0]);
      ::close(output[1]);
      ::execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--print-address", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    std::string address;
    pollfd ready = {output[0], POLLIN, 0};
    char piece = 0;
    while (m_daemon > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(output[0], &piece, 1) == 1 && piece != '\n')
      address += piece;
    ::close(output[0]);
    if (piece == '\n')
      m_address = address;
  }

  static void Stop(pid_t& child)
  {
    if (child <= 0)
      return;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    child = -1;
  }

  CTestFolder m_folder;
  std::string m_address;
  pid_t m_daemon = -1;
  pid_t m_portal = -1;
};
} // namespace Korva::Testing
