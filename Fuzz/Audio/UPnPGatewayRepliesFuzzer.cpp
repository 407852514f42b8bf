// What the port mapping reads from an internet gateway: the discovery's
// answer, the gateway's description and its answers to the mapping's
// requests, sent by a hostile gateway of this target's own. It runs in a
// network namespace of its own (the discovery's multicast goes out on that
// namespace's loopback only), so it needs root; without it inputs are only
// counted.
//
// The first input byte picks the reply the rest replaces: 0 the discovery's
// answer (a datagram), 1 the description document, 2 the answer to
// GetStatusInfo, 3 to AddPortMapping, 4 to GetExternalIPAddress; every other
// reply is an ordinary gateway's. Properties:
// - a mapping is only said when a gateway was found, and its external
//   address is empty or an IPv4 address (it is shown to the user and handed
//   to peers as the address to reach this machine at);
// - an input that replaces a reply with the ordinary one is mapped, with the
//   ordinary gateway's address (the harness itself works).

#include "FuzzCheck.h"

#include "Korva/Audio/IO/TCPIO/CUPnPPortMapping.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Korva::Audio::IO::TCPIO::CUPnPPortMapping;

enum EReply : uint8_t
{
  kDiscovery = 0,
  kDescription,
  kStatusInfo,
  kAddPortMapping,
  kExternalAddress,
  kReplyCount
};

constexpr const char* kGatewayAddress = "11.22.33.44";
constexpr int kHttpPort = 5000;
constexpr const char* kService = "urn:schemas-upnp-org:service:WANIPConnection:1";

std::string SoapAnswer(const std::string& action, const std::string& content)
{
  return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
         action + "Response xmlns:u=\"" + kService + "\">" + content + "</u:" + action +
         "Response></s:Body></s:Envelope>\r\n";
}

std::string OrdinaryReply(EReply reply, int httpPort)
{
  switch (reply)
  {
  case kDiscovery:
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: urn:schemas-upnp-org:device:"
           "InternetGatewayDevice:1\r\nUSN: uuid:fuzz-gateway::urn:schemas-upnp-org:device:"
           "InternetGatewayDevice:1\r\nEXT:\r\nSERVER: Fuzz/1.0 UPnP/1.1\r\nLOCATION: http://127.0.0.1:" +
           std::to_string(httpPort) + "/rootDesc.xml\r\n\r\n";
  case kDescription:
    return R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0"><specVersion><major>1</major><minor>0</minor></specVersion>
<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><friendlyName>Fuzz</friendlyName>
<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId><controlURL>/ctl/IPConn</controlURL>
<eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList>
</device></deviceList></device></deviceList></device></root>
)";
  case kStatusInfo:
    return SoapAnswer("GetStatusInfo", "<NewConnectionStatus>Connected</NewConnectionStatus><NewLastConnectionError>"
                                       "ERROR_NONE</NewLastConnectionError><NewUptime>10</NewUptime>");
  case kAddPortMapping: return SoapAnswer("AddPortMapping", "");
  case kExternalAddress:
    return SoapAnswer("GetExternalIPAddress",
                      std::string("<NewExternalIPAddress>") + kGatewayAddress + "</NewExternalIPAddress>");
  default: return {};
  }
}

// Loopback up and able to carry multicast, in a network namespace of this
// process's own: false without the right to make one.
bool EnterPrivateNetwork()
{
  if (::unshare(CLONE_NEWNET) != 0)
    return false;
  const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0)
    return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_MULTICAST);
  up = up && ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
  ::close(control);
  return up;
}

// A gateway on loopback: the discovery's answerer on port 1900 and the
// description and control server on a port of its own. One for the process;
// each input sets the reply it replaces.
class CHostileGateway
{
public:
  CHostileGateway()
  {
    m_http.Get("/rootDesc.xml", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(ReplyFor(kDescription), "text/xml");
    });
    m_http.Post("/ctl/IPConn", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string action = request.get_header_value("SOAPAction");
      EReply reply = kReplyCount;
      if (action.find("#GetStatusInfo") != std::string::npos)
        reply = kStatusInfo;
      else if (action.find("#AddPortMapping") != std::string::npos)
        reply = kAddPortMapping;
      else if (action.find("#GetExternalIPAddress") != std::string::npos)
        reply = kExternalAddress;
      if (reply == kReplyCount)
        response.set_content(SoapAnswer("DeletePortMapping", ""), "text/xml");
      else
        response.set_content(ReplyFor(reply), "text/xml");
    });
    // One request a connection: stopping then waits for no idle
    // keep-alive connection.
    m_http.set_keep_alive_max_count(1);
    // The namespace is this process's alone, so a fixed port is free, and
    // the discovery answers of the corpus can name it.
    m_httpPort = m_http.bind_to_port("127.0.0.1", kHttpPort) ? kHttpPort : 0;
    if (m_httpPort <= 0)
      return;
    m_httpThread = std::thread([this] { m_http.listen_after_bind(); });
    ServeOnce();
    m_discovery = OpenDiscoverySocket();
    if (m_discovery >= 0)
      m_discoveryThread = std::thread([this] { AnswerDiscoveries(); });
  }

  // Stopped and joined before the HTTP library's static objects go: the
  // server's threads read them, and the library frees them at exit
  // (ThreadSanitizer saw the race).
  ~CHostileGateway()
  {
    m_stopping.store(true);
    m_http.stop();
    if (m_httpThread.joinable())
      m_httpThread.join();
    if (m_discovery >= 0)
      ::shutdown(m_discovery, SHUT_RDWR);
    if (m_discoveryThread.joinable())
      m_discoveryThread.join();
    if (m_discovery >= 0)
      ::close(m_discovery);
  }
  CHostileGateway(const CHostileGateway&) = delete;
  CHostileGateway& operator=(const CHostileGateway&) = delete;

  bool IsUp() const { return m_httpPort > 0 && m_discovery >= 0; }
  int GetHttpPort() const { return m_httpPort; }
  void Set(EReply replaced, std::string bytes)
  {
    const std::lock_guard<std::mutex> held(m_lock);
    m_replaced = replaced;
    m_bytes = std::move(bytes);
  }

private:
  std::string ReplyFor(EReply reply)
  {
    const std::lock_guard<std::mutex> held(m_lock);
    return reply == m_replaced ? m_bytes : OrdinaryReply(reply, m_httpPort);
  }

  // One request served before the gateway is whole: the HTTP library makes
  // the static objects it parses requests with at its first request, and
  // their destruction at exit is then registered before the gateway's, so
  // the gateway stops its threads before those objects go.
  void ServeOnce() const
  {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
      return;
    const timeval limit{5, 0};
    (void)::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_httpPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static const char kRequest[] = "GET /rootDesc.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRequest - 1))
    {
      char reply[4096];
      while (::recv(socket, reply, sizeof reply, 0) > 0)
      {}
    }
    ::close(socket);
  }

  static int OpenDiscoverySocket()
  {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
      return -1;
    const int yes = 1;
    (void)::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1900);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = ::inet_addr("239.255.255.250");
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
    {
      ::close(socket);
      return -1;
    }
    return socket;
  }

  void AnswerDiscoveries()
  {
    char datagram[2048];
    while (!m_stopping.load())
    {
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      const ssize_t got =
          ::recvfrom(m_discovery, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (got < 0)
        continue;
      if (std::string(datagram, static_cast<size_t>(got)).rfind("M-SEARCH", 0) != 0)
        continue;
      const std::string answer = ReplyFor(kDiscovery);
      (void)::sendto(m_discovery, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
    }
  }

  httplib::Server m_http;
  int m_httpPort = 0;
  int m_discovery = -1;
  std::thread m_httpThread;
  std::thread m_discoveryThread;
  std::atomic<bool> m_stopping{false};
  std::mutex m_lock;
  EReply m_replaced = kReplyCount; // guarded by m_lock
  std::string m_bytes;             // guarded by m_lock
};

bool IsIPv4Address(const std::string& text)
{
  in_addr parsed{};
  return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The namespace is entered once, by the thread that runs the inputs and
  // before any thread of the gateway is made, so that all of them are in it.
  static const bool isolated = EnterPrivateNetwork();
  if (!isolated || size == 0)
    return 0;
  // Destroyed at exit before the HTTP library's static objects (see
  // ServeOnce).
  static CHostileGateway gateway;
  if (!gateway.IsUp())
    return 0;
  const auto replaced = static_cast<EReply>(data[0] % kReplyCount);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  gateway.Set(replaced, bytes);

  CUPnPPortMapping::Options options;
  options.discoveryDelayMs = 150;
  options.multicastInterface = "127.0.0.1";
  CUPnPPortMapping mapping(18080, "Fuzz", options);
  KORVA_FUZZ_CHECK(!mapping.IsMapped() || mapping.HasGateway());
  const std::string& external = mapping.GetExternalAddress();
  KORVA_FUZZ_CHECK(external.empty() || IsIPv4Address(external));
  if (bytes == OrdinaryReply(replaced, gateway.GetHttpPort()))
  {
    KORVA_FUZZ_CHECK(mapping.IsMapped());
    KORVA_FUZZ_CHECK(external == kGatewayAddress);
  }
  return 0;
}
