// The port mapping against a real gateway: miniupnpd in a network namespace
// the test makes, reached over a veth pair from a second namespace where
// the mapping runs. No packet leaves the two namespaces. Needs root and
// miniupnpd; skipped without them.

#include "Korva/Audio/IO/TCPIO/CUPnPPortMapping.h"

#include <gtest/gtest.h>

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Korva::Audio::IO::TCPIO {
namespace {

constexpr const char* kExternalAddress = "11.22.33.44";
constexpr int kMappedPort = 18080;

bool Run(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `body` in a child process inside the network namespace `name` (or a
// fresh empty one for an empty name) and returns its exit status, or -1
// when it did not end within the time limit.
int RunInNamespace(const std::string& name, int (*body)())
{
  const pid_t child = ::fork();
  if (child == 0)
  {
    int entered = -1;
    if (name.empty())
      entered = ::unshare(CLONE_NEWNET);
    else
    {
      const int fd = ::open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      entered = fd >= 0 ? ::setns(fd, CLONE_NEWNET) : -1;
    }
    ::_exit(entered == 0 ? body() : 100);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0)
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the gateway holds a TCP mapping of kMappedPort: 1, 0, or -1 when
// the gateway cannot be asked.
int GatewayHoldsMapping()
{
  int error = 0;
  UPNPDev* devices = upnpDiscover(1000, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
  if (devices == nullptr)
    return -1;
  UPNPUrls urls{};
  IGDdatas data{};
  char lan[64] = {};
  int result = -1;
  if (UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof(lan)) > 0)
  {
    char client[64] = {}, port[16] = {}, description[80] = {}, enabled[8] = {}, lease[16] = {};
    const std::string external = std::to_string(kMappedPort);
    result = UPNP_GetSpecificPortMappingEntry(urls.controlURL, data.first.servicetype, external.c_str(), "TCP",
                                              nullptr, client, port, description, enabled, lease) == 0
                 ? 1
                 : 0;
    FreeUPNPUrls(&urls);
  }
  freeUPNPDevlist(devices);
  return result;
}

// Exit codes of the child that maps: 0 when every step held.
int MapAndUnmap()
{
  CUPnPPortMapping::Options options;
  options.discoveryDelayMs = 1000;
  {
    CUPnPPortMapping mapping(kMappedPort, "Korva test server", options);
    if (!mapping.IsMapped())
      return 1;
    if (mapping.GetExternalAddress() != kExternalAddress)
      return 2;
    if (mapping.GetLocalAddress() != "10.77.1.2")
      return 3;
    if (GatewayHoldsMapping() != 1)
      return 4;
  }
  return GatewayHoldsMapping() == 0 ? 0 : 5;
}

int MapWithoutGateway()
{
  ::system("ip link set lo up >/dev/null 2>&1");
  CUPnPPortMapping::Options options;
  options.discoveryDelayMs = 300;
  CUPnPPortMapping mapping(kMappedPort, "Korva test server", options);
  return !mapping.IsMapped() && mapping.GetExternalAddress().empty() ? 0 : 1;
}

// The gateway's namespace (miniupnpd, its LAN side and a WAN side holding
// the external address) and the client's, joined by a veth pair.
class CGatewayNamespaces
{
public:
  CGatewayNamespaces()
  {
    const std::string id = std::to_string(::getpid());
    m_gateway = "korva-gw-" + id;
    m_client = "korva-cl-" + id;
    const std::string lan = "kvg" + id, peer = "kvc" + id;
    m_ready = Run("ip netns add " + m_gateway) && Run("ip netns add " + m_client) &&
              Run("ip link add " + lan + " type veth peer name " + peer) &&
              Run("ip link set " + lan + " netns " + m_gateway) && Run("ip link set " + peer + " netns " + m_client) &&
              Run("ip -n " + m_gateway + " addr add 10.77.1.1/24 dev " + lan) &&
              Run("ip -n " + m_gateway + " link set " + lan + " up") &&
              Run("ip -n " + m_gateway + " link set lo up") &&
              Run("ip -n " + m_gateway + " link add kwan0 type veth peer name kwan1") &&
              Run("ip -n " + m_gateway + " addr add " + std::string(kExternalAddress) + "/24 dev kwan0") &&
              Run("ip -n " + m_gateway + " link set kwan0 up") && Run("ip -n " + m_gateway + " link set kwan1 up") &&
              Run("ip -n " + m_client + " addr add 10.77.1.2/24 dev " + peer) &&
              Run("ip -n " + m_client + " link set " + peer + " up") && Run("ip -n " + m_client + " link set lo up") &&
              Run("ip -n " + m_client + " route add default via 10.77.1.1");
    if (m_ready)
      m_ready = StartGateway(lan);
  }
  ~CGatewayNamespaces()
  {
    if (m_daemon > 0)
    {
      ::kill(m_daemon, SIGTERM);
      ::waitpid(m_daemon, nullptr, 0);
    }
    Run("ip netns del " + m_client);
    Run("ip netns del " + m_gateway);
    std::remove(m_config.c_str());
    std::remove(m_ruleset.c_str());
  }
  CGatewayNamespaces(const CGatewayNamespaces&) = delete;
  CGatewayNamespaces& operator=(const CGatewayNamespaces&) = delete;

  bool IsReady() const { return m_ready; }
  const std::string& GetClient() const { return m_client; }

private:
  bool StartGateway(const std::string& lan)
  {
    m_config = "/tmp/" + m_gateway + ".conf";
    std::ofstream(m_config) << "ext_ifname=kwan0\nlistening_ip=" << lan
                            << "\nport=5555\nenable_natpmp=no\nenable_upnp=yes\nsecure_mode=no\n"
                               "uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
                               "allow 1024-65535 10.77.1.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n";
    // The table and chains that miniupnpd's nftables back end adds its
    // rules to, laid out as its package's set-up script does.
    m_ruleset = "/tmp/" + m_gateway + ".nft";
    std::ofstream(m_ruleset) << "table inet filter {\n"
                                " chain forward { type filter hook forward priority 0; policy drop; jump miniupnpd; }\n"
                                " chain miniupnpd { }\n"
                                " chain prerouting { type nat hook prerouting priority -100; policy accept;"
                                " jump prerouting_miniupnpd; }\n"
                                " chain postrouting { type nat hook postrouting priority 100; policy accept;"
                                " jump postrouting_miniupnpd; }\n"
                                " chain prerouting_miniupnpd { }\n"
                                " chain postrouting_miniupnpd { }\n"
                                "}\n";
    if (!Run("ip netns exec " + m_gateway + " nft -f " + m_ruleset))
      return false;
    m_daemon = ::fork();
    if (m_daemon == 0)
    {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("ip", "ip", "netns", "exec", m_gateway.c_str(), "miniupnpd", "-f", m_config.c_str(), "-d",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // miniupnpd is ready when its HTTP port answers. Each try starts two
    // processes, which a loaded machine (a parallel suite's start) can hold
    // for seconds: at most about ten seconds.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
      if (Run("ip netns exec " + m_client + " bash -c 'exec 3<>/dev/tcp/10.77.1.1/5555'"))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string m_gateway;
  std::string m_client;
  std::string m_config;
  std::string m_ruleset;
  pid_t m_daemon = -1;
  bool m_ready = false;
};

bool CanMakeNamespaces()
{
  return ::geteuid() == 0 && Run("test -x /usr/sbin/miniupnpd") && Run("command -v nft") && Run("command -v ip");
}

TEST(CUPnPPortMappingTest, MapsThePortOnAGatewayAndRemovesIt)
{
  if (!CanMakeNamespaces())
    GTEST_SKIP() << "needs root, ip, nft and miniupnpd";
  CGatewayNamespaces namespaces;
  ASSERT_TRUE(namespaces.IsReady());
  EXPECT_EQ(RunInNamespace(namespaces.GetClient(), MapAndUnmap), 0)
      << "1 not mapped, 2 wrong external address, 3 wrong local address, 4 mapping absent, 5 not removed";
}

TEST(CUPnPPortMappingTest, WithoutGatewayStaysUnmappedAndSilent)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root for a network namespace of its own";
  EXPECT_EQ(RunInNamespace("", MapWithoutGateway), 0);
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO
