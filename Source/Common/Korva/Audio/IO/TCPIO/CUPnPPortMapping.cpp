#include "Korva/Audio/IO/TCPIO/CUPnPPortMapping.h"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <cstring>

namespace Korva::Audio::IO::TCPIO {

namespace {
constexpr const char* kProtocol = "TCP";
constexpr int kAddressSize = 64;

// One discovery and gateway selection; frees what miniupnpc gave on scope
// exit.
class CGateway
{
public:
  explicit CGateway(const CUPnPPortMapping::Options& options)
  {
    int error = 0;
    const char* interface = options.multicastInterface.empty() ? nullptr : options.multicastInterface.c_str();
    m_devices = upnpDiscover(options.discoveryDelayMs, interface, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
    if (m_devices == nullptr)
      return;
    std::strcpy(m_lanAddress, "unset");
    // Any gateway found is used, also one that says it is not connected or
    // that is not recognised as a gateway: it may still forward the port.
    m_valid = UPNP_GetValidIGD(m_devices, &m_urls, &m_data, m_lanAddress, sizeof(m_lanAddress)) > 0;
    m_haveUrls = m_valid;
  }
  CGateway(const CGateway&) = delete;
  CGateway& operator=(const CGateway&) = delete;
  ~CGateway()
  {
    if (m_haveUrls)
      FreeUPNPUrls(&m_urls);
    if (m_devices != nullptr)
      freeUPNPDevlist(m_devices);
  }

  bool IsValid() const { return m_valid; }
  const char* GetControlURL() const { return m_urls.controlURL; }
  const char* GetServiceType() const { return m_data.first.servicetype; }
  const char* GetLanAddress() const { return m_lanAddress; }

private:
  UPNPDev* m_devices = nullptr;
  UPNPUrls m_urls{};
  IGDdatas m_data{};
  char m_lanAddress[kAddressSize] = {};
  bool m_valid = false;
  bool m_haveUrls = false;
};
} // namespace

CUPnPPortMapping::CUPnPPortMapping(int port, const char* description)
    : CUPnPPortMapping(port, description, Options())
{}

CUPnPPortMapping::CUPnPPortMapping(int port, const char* description, const Options& options)
    : m_options(options), m_port(std::to_string(port))
{
  Map(description);
}

CUPnPPortMapping::~CUPnPPortMapping()
{
  if (m_mapped)
    Unmap();
}

void CUPnPPortMapping::Map(const char* description)
{
  CGateway gateway(m_options);
  if (!gateway.IsValid())
    return;
  m_gatewayFound = true;
  if (m_options.cancelled != nullptr && m_options.cancelled->load())
    return;
  m_localAddress = gateway.GetLanAddress();
  const int added = UPNP_AddPortMapping(gateway.GetControlURL(), gateway.GetServiceType(), m_port.c_str(),
                                        m_port.c_str(), gateway.GetLanAddress(), description, kProtocol, nullptr, "0");
  if (added != UPNPCOMMAND_SUCCESS)
    return;
  // The gateway's text is shown as this machine's address and handed to
  // peers: only an IPv4 address is taken.
  char external[kAddressSize] = {};
  in_addr parsed{};
  if (UPNP_GetExternalIPAddress(gateway.GetControlURL(), gateway.GetServiceType(), external) == UPNPCOMMAND_SUCCESS &&
      inet_pton(AF_INET, external, &parsed) == 1)
    m_externalAddress = external;
  m_mapped = true;
}

void CUPnPPortMapping::Unmap()
{
  CGateway gateway(m_options);
  if (gateway.IsValid())
    UPNP_DeletePortMapping(gateway.GetControlURL(), gateway.GetServiceType(), m_port.c_str(), kProtocol, nullptr);
  m_mapped = false;
}

} // namespace Korva::Audio::IO::TCPIO
