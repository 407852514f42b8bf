#include "Korva/Audio/IO/PortAudio/CJackRouting.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <jack/jack.h>

namespace Korva::Audio::IOPortAudioImpl {
namespace {
// A client of the running server for one call, or none: never starts one.
class CJackClient
{
public:
  CJackClient() : m_client(jack_client_open("routing", JackNoStartServer, nullptr)) {}
  ~CJackClient()
  {
    if (m_client != nullptr)
      jack_client_close(m_client);
  }
  CJackClient(const CJackClient&) = delete;
  CJackClient& operator=(const CJackClient&) = delete;
  jack_client_t* Get() const { return m_client; }

private:
  jack_client_t* m_client;
};

// The number PortAudio ends its port names with ("out_12" is 12).
long PortNumber(const std::string& name)
{
  const size_t underscore = name.rfind('_');
  return underscore == std::string::npos ? -1 : std::strtol(name.c_str() + underscore + 1, nullptr, 10);
}

// The full names of the client's ports of one direction, in channel order.
std::vector<std::string> ClientPorts(jack_client_t* client, const std::string& clientName, bool input)
{
  std::vector<std::string> ports;
  const std::string prefix = clientName + ":";
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                          input ? JackPortIsInput : JackPortIsOutput);
      names != nullptr)
  {
    for (const char** name = names; *name != nullptr; ++name)
      if (std::string(*name).compare(0, prefix.size(), prefix) == 0)
        ports.emplace_back(*name);
    jack_free(names);
  }
  std::stable_sort(ports.begin(), ports.end(),
                   [](const std::string& a, const std::string& b) { return PortNumber(a) < PortNumber(b); });
  return ports;
}

std::vector<std::string> ConnectionsOf(jack_client_t* client, const std::string& port)
{
  std::vector<std::string> others;
  jack_port_t* handle = jack_port_by_name(client, port.c_str());
  if (const char** names = handle != nullptr ? jack_port_get_all_connections(client, handle) : nullptr;
      names != nullptr)
  {
    for (const char** name = names; *name != nullptr; ++name)
      others.emplace_back(*name);
    jack_free(names);
  }
  return others;
}

// Runs work on a thread of its own, waiting for it at most kWaitMs; true
// when it answered true in time. A thread that hangs in the server is left.
bool RunBounded(std::function<bool()> work)
{
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> result = answer->get_future();
  try
  {
    std::thread([work = std::move(work), answer] { answer->set_value(work()); }).detach();
  }
  catch (const std::system_error&)
  {
    return false;
  }
  return result.wait_for(std::chrono::milliseconds(CJackRouting::kWaitMs)) == std::future_status::ready &&
         result.get();
}

bool ReadConnections(const std::string& clientName, CJackRouting::SConnections& connections)
{
  const CJackClient client;
  if (client.Get() == nullptr)
    return false;
  for (const std::string& port : ClientPorts(client.Get(), clientName, true))
    connections.inputs.push_back(ConnectionsOf(client.Get(), port));
  for (const std::string& port : ClientPorts(client.Get(), clientName, false))
    connections.outputs.push_back(ConnectionsOf(client.Get(), port));
  return true;
}

// Gives each remembered channel its old connections and no other.
void Reconnect(jack_client_t* client, const std::vector<std::string>& ports,
               const std::vector<std::vector<std::string>>& remembered, bool input)
{
  const size_t channels = std::min(ports.size(), remembered.size());
  for (size_t channel = 0; channel < channels; ++channel)
  {
    const std::string& own = ports[channel];
    const std::vector<std::string>& wanted = remembered[channel];
    for (const std::string& other : ConnectionsOf(client, own))
      if (std::find(wanted.begin(), wanted.end(), other) == wanted.end())
        (void)(input ? jack_disconnect(client, other.c_str(), own.c_str())
                     : jack_disconnect(client, own.c_str(), other.c_str()));
    // A port that is gone refuses the connection: that one is dropped.
    for (const std::string& other : wanted)
      (void)(input ? jack_connect(client, other.c_str(), own.c_str())
                   : jack_connect(client, own.c_str(), other.c_str()));
  }
}
} // namespace

CJackRouting& CJackRouting::Get()
{
  static CJackRouting routing;
  return routing;
}

void CJackRouting::Remember(const std::string& clientName)
{
  // The thread fills its own copy: one that does not answer in time keeps it.
  auto read = std::make_shared<SConnections>();
  if (!RunBounded([read, clientName] { return ReadConnections(clientName, *read); }))
    return;
  m_connections = *read;
  m_remembered = true;
}

void CJackRouting::Restore(const std::string& clientName)
{
  if (!m_remembered)
    return;
  (void)RunBounded([connections = m_connections, clientName] {
    const CJackClient client;
    if (client.Get() == nullptr)
      return false;
    Reconnect(client.Get(), ClientPorts(client.Get(), clientName, true), connections.inputs, true);
    Reconnect(client.Get(), ClientPorts(client.Get(), clientName, false), connections.outputs, false);
    return true;
  });
}
} // namespace Korva::Audio::IOPortAudioImpl
