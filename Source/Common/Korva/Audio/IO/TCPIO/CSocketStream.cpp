#include "Korva/Audio/IO/TCPIO/CSocketStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Korva::Audio::IO::TCPIO {

namespace {
bool PollFor(int socket, short events, int64_t timeoutMicroseconds)
{
  if (socket < 0)
    return false;
  pollfd entry{socket, events, 0};
  const int timeoutMs = timeoutMicroseconds <= 0 ? 0 : static_cast<int>((timeoutMicroseconds + 999) / 1000);
  int result = 0;
  do
    result = ::poll(&entry, 1, timeoutMs);
  while (result < 0 && errno == EINTR);
  if (result <= 0)
    return false;
  if ((entry.revents & POLLNVAL) != 0)
    return false;
  // A hang-up or an error is readable (the read then reports it) but never
  // writable.
  if (events == POLLOUT && (entry.revents & (POLLERR | POLLHUP)) != 0)
    return false;
  return true;
}

void AddressText(const sockaddr_storage& address, std::string& ip, int& port)
{
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET)
  {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
    port = ntohs(v4.sin_port);
  }
  else if (address.ss_family == AF_INET6)
  {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}
} // namespace

bool PollReadable(int socket, int64_t timeoutMicroseconds)
{
  return PollFor(socket, POLLIN, timeoutMicroseconds);
}

bool PollWritable(int socket, int64_t timeoutMicroseconds)
{
  return PollFor(socket, POLLOUT, timeoutMicroseconds);
}

// SO_REUSEADDR lets a server bind again at once after a restart (its old
// connections in TIME_WAIT). SO_REUSEPORT is not set: with it a second
// server could bind the same port and the kernel would share the clients
// between them, where a port in use must fail the start.
void SetSocketOptions(int socket)
{
  const int on = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

void ShutdownAndClose(int socket)
{
  if (socket < 0)
    return;
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

ssize_t CSocketStream::read(char* pointer, size_t size)
{
  if (!is_readable())
    return -1;
  ssize_t got = 0;
  do
    got = ::recv(m_socket, pointer, size, 0);
  while (got < 0 && errno == EINTR);
  return got;
}

ssize_t CSocketStream::write(const char* pointer, size_t size)
{
  if (!is_writable())
    return -1;
  ssize_t sent = 0;
  do
    sent = ::send(m_socket, pointer, size, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent;
}

void CSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  port = 0;
  ip.clear();
  if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    AddressText(address, ip, port);
}

void CSocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  port = 0;
  ip.clear();
  if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    AddressText(address, ip, port);
}

} // namespace Korva::Audio::IO::TCPIO
