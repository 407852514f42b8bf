#include "Korva/Audio/IO/TCPIO/CLightTCPServer.h"

#include "Korva/Audio/IO/TCPIO/CSocketStream.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Korva::Audio::IO::TCPIO {

CLightTCPServer::CLightTCPServer() : m_socketOptions(SetSocketOptions) {}

CLightTCPServer::~CLightTCPServer()
{
  CloseSockets();
}

void CLightTCPServer::CloseSockets()
{
  ShutdownAndClose(m_listenSocket.exchange(-1));
  const int client = m_clientSocket.load();
  if (client >= 0)
    ::shutdown(client, SHUT_RDWR);
}

int CLightTCPServer::BindSocket(const char* host, int port, int socketFlags)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = socketFlags;
  const std::string service = std::to_string(port);
  addrinfo* found = nullptr;
  const char* node = (host == nullptr || *host == '\0') ? nullptr : host;
  if (node == nullptr)
    hints.ai_flags |= AI_PASSIVE;
  if (::getaddrinfo(node, service.c_str(), &hints, &found) != 0)
    return -1;
  int bound = -1;
  for (addrinfo* entry = found; entry != nullptr && bound < 0; entry = entry->ai_next)
  {
    const int candidate = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (candidate < 0)
      continue;
    if (m_tcpNoDelay)
    {
      const int on = 1;
      ::setsockopt(candidate, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    if (m_socketOptions)
      m_socketOptions(candidate);
    if (entry->ai_family == AF_INET6)
    {
      const int off = 0;
      ::setsockopt(candidate, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
    }
    if (::bind(candidate, entry->ai_addr, entry->ai_addrlen) == 0 && ::listen(candidate, 5) == 0)
      bound = candidate;
    else
      ::close(candidate);
  }
  ::freeaddrinfo(found);
  if (bound >= 0)
  {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_boundPort.store(address.ss_family == AF_INET6
                            ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                            : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port));
  }
  return bound;
}

bool CLightTCPServer::Listen(const char* host, int port, int socketFlags)
{
  const int listening = BindSocket(host, port, socketFlags);
  if (listening < 0)
    return false;
  m_listenSocket.store(listening);
  m_listening.store(true);
  bool failed = false;
  while (m_running.load() && m_listenSocket.load() >= 0)
  {
    const int socket = m_listenSocket.load();
    if (m_acceptPoll.load() != 0 && !PollReadable(socket, m_acceptPoll.load()))
      continue;
    const int client = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
    {
      if (errno == EMFILE)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
        continue;
      if (m_listenSocket.load() < 0)
        break;
      ShutdownAndClose(m_listenSocket.exchange(-1));
      failed = true;
      break;
    }
    if (m_tcpNoDelay)
    {
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }
    Serve(client);
  }
  ShutdownAndClose(m_listenSocket.exchange(-1));
  m_listening.store(false);
  return !failed;
}

void CLightTCPServer::Serve(int client)
{
  m_clientSocket.store(client);
  m_frameReader.Reset();
  while (m_running.load())
  {
    if (!PollReadable(client, m_readTimeout.load()))
    {
      // Nothing for one read time-out: the stream handler decides (it may
      // report the idle connection); without data a closed peer polls as
      // readable, so a real error ends the serving here.
      pollfd entry{client, POLLIN, 0};
      if (::poll(&entry, 1, 0) < 0 || (entry.revents & POLLNVAL) != 0)
        break;
    }
    CSocketStream stream(client, m_readTimeout.load(), m_writeTimeout.load());
    if (!ProcessStream(stream))
      break;
  }
  m_clientSocket.store(-1);
  ShutdownAndClose(client);
}

bool CLightTCPServer::ProcessStream(httplib::Stream& stream)
{
  if (m_streamHandler)
    return m_streamHandler(stream);
  bool result = false;
  for (;;)
  {
    const int read = m_frameReader.ReadMessageFrame(stream, m_buffer, 1);
    if (read < 0)
      break;
    if (read > 0)
      result = OnMessage(m_buffer);
  }
  return result;
}

bool CLightTCPServer::OnMessage(CMessageBuffer& buffer)
{
  return m_messageHandler ? m_messageHandler(buffer) : false;
}

} // namespace Korva::Audio::IO::TCPIO
