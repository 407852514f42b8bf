#include "Korva/Audio/IO/TCPIO/CLightTCPClient.h"

#include "Korva/Audio/IO/TCPIO/CSocketStream.h"

#include <httplib.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace Korva::Audio::IO::TCPIO {

namespace {
bool HasFailed(int socket)
{
  pollfd entry{socket, POLLOUT, 0};
  int result = 0;
  do
    result = ::poll(&entry, 1, 0);
  while (result < 0 && errno == EINTR);
  return result < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}
} // namespace

CLightTCPClient::CLightTCPClient(const char* host, int port) : m_host(host != nullptr ? host : ""), m_port(port) {}

CLightTCPClient::~CLightTCPClient()
{
  Close();
}

bool CLightTCPClient::EnsureConnected()
{
  // An open socket whose send buffer is full for a moment is still sound:
  // only an error or a hang-up closes it (the frame write then waits for
  // room within the write time-out).
  if (m_socket >= 0)
  {
    if (!HasFailed(m_socket))
      return true;
    Close();
  }
  httplib::Error error = httplib::Error::Success;
  const auto seconds = [](int64_t microseconds) { return static_cast<time_t>(microseconds / 1000000); };
  const auto micros = [](int64_t microseconds) { return static_cast<time_t>(microseconds % 1000000); };
  m_socket = httplib::detail::create_client_socket(
      m_host, std::string(), m_port, AF_UNSPEC, m_tcpNoDelay, SetSocketOptions, seconds(m_connectionTimeout),
      micros(m_connectionTimeout), seconds(m_readTimeout), micros(m_readTimeout), seconds(m_writeTimeout),
      micros(m_writeTimeout), std::string(), error);
  if (m_socket < 0)
    m_socket = -1;
  m_frameReader.Reset();
  return m_socket >= 0;
}

bool CLightTCPClient::SendMessage(const CMessageBuffer& buffer)
{
  return SendMessage(buffer.data(), buffer.size());
}

bool CLightTCPClient::SendMessage(const void* payload, size_t size)
{
  if (!EnsureConnected())
    return false;
  CSocketStream stream(m_socket, m_readTimeout, m_writeTimeout);
  return WriteMessageFrame(stream, payload, size);
}

bool CLightTCPClient::HasData() const
{
  return m_socket >= 0 && PollReadable(m_socket, 0);
}

bool CLightTCPClient::ReceiveMessage(CMessageBuffer& buffer, int retries)
{
  if (!EnsureConnected())
    return false;
  CSocketStream stream(m_socket, m_readTimeout, m_writeTimeout);
  return m_frameReader.ReadMessageFrame(stream, buffer, retries) > 0;
}

void CLightTCPClient::Close()
{
  ShutdownAndClose(m_socket);
  m_socket = -1;
}

} // namespace Korva::Audio::IO::TCPIO
