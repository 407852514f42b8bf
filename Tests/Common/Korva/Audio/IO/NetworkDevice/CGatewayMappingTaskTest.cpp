// A session with UPnP on, in a network namespace of the test's own where the
// gateway search goes out on loopback and nobody answers (the search then
// runs its full 8 s): deleting the session does not wait for the search, and
// the missing gateway is one line in the log. Needs root; skipped without.

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSession.h"
#include "Korva/Core/IMessageLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Korva::Audio::IO {
namespace {

class CRecordingLog final : public Core::IMessageLog
{
public:
  void AddMessage(int, const char* text, unsigned) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.emplace_back(text);
  }
  std::vector<std::string> Lines()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In the child, inside the namespace. Exit codes say which check failed.
int DeleteWhileSearchingThenLogOnce()
{
  // Multicast goes out on loopback, where no gateway answers.
  if (std::system("ip link set lo up && ip route add 224.0.0.0/4 dev lo") != 0)
    return 10;
  CRecordingLog log;
  CNetworkAudioDevice device(nullptr);
  device.SetServerUpnpEnabled(true);
  device.SetLocalServer(false);
  device.SetClientEnabled(false);
  device.SetServerPort(18470);
  device.SetMessageLog(&log);

  auto first = std::make_unique<CNetworkAudioSession>(device, 128, 2, 0, 48000);
  if (!first->Start() || !first->IsGatewayMappingRequested())
    return 11;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the search is under way
  const auto deleting = std::chrono::steady_clock::now();
  first.reset();
  if (SecondsSince(deleting) > 1.0)
    return 12;  // waited for the search
  if (!log.Lines().empty())
    return 13;  // a deleted session's search says nothing

  auto second = std::make_unique<CNetworkAudioSession>(device, 128, 2, 0, 48000);
  if (!second->Start())
    return 14;
  const auto searching = std::chrono::steady_clock::now();
  while (log.Lines().empty() && SecondsSince(searching) < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<std::string> lines = log.Lines();
  if (lines.size() != 1 || lines[0].find("no internet gateway") == std::string::npos)
    return 15;
  second->Stop();
  if (!second->Start() || log.Lines().size() != 1)
    return 16;  // one search a session: a restart says nothing more
  second.reset();
  device.SetMessageLog(nullptr);
  return 0;
}

TEST(CGatewayMappingTaskTest, DeletingASessionDoesNotWaitForTheGatewaySearch)
{
  if (::geteuid() != 0 || std::system("command -v ip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root and ip for a network namespace of its own";
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(::unshare(CLONE_NEWNET) == 0 ? DeleteWhileSearchingThenLogOnce() : 100);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0)
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child did not end";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace Korva::Audio::IO
