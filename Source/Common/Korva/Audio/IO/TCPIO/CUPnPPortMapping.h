#pragma once

#include <atomic>
#include <string>

namespace Korva::Audio::IO::TCPIO {

// Forwards one TCP port of the internet gateway to this machine, over UPnP
// (miniupnpc), for as long as the object lives, and learns the gateway's
// external address. Never fails loudly: without a gateway, or when the
// gateway refuses, the object exists unmapped with an empty address.
// The constructor and the destructor run network requests (seconds):
// call them from a worker thread.
class CUPnPPortMapping
{
public:
  struct Options
  {
    // How long the discovery listens for gateways.
    int discoveryDelayMs = 2000;
    // The interface (address or name) to send the discovery on; empty: the
    // system's choice.
    std::string multicastInterface;
    // When set and true once the discovery ends, no mapping is added.
    const std::atomic<bool>* cancelled = nullptr;
  };

  CUPnPPortMapping(int port, const char* description);
  CUPnPPortMapping(int port, const char* description, const Options& options);
  CUPnPPortMapping(const CUPnPPortMapping&) = delete;
  CUPnPPortMapping& operator=(const CUPnPPortMapping&) = delete;
  // Deletes the mapping when it was added; a failed deletion is ignored
  // (the gateway drops the mapping in its own time).
  ~CUPnPPortMapping();

  bool IsMapped() const { return m_mapped; }
  // Whether a gateway answered the discovery.
  bool HasGateway() const { return m_gatewayFound; }
  const std::string& GetExternalAddress() const { return m_externalAddress; }
  // The local address the gateway was reached from, empty without one.
  const std::string& GetLocalAddress() const { return m_localAddress; }

private:
  void Map(const char* description);
  void Unmap();

  Options m_options;
  std::string m_port;
  std::string m_externalAddress;
  std::string m_localAddress;
  bool m_mapped = false;
  bool m_gatewayFound = false;
};

} // namespace Korva::Audio::IO::TCPIO
