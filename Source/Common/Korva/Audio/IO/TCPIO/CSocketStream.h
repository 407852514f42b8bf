#pragma once

#include <httplib.h>

#include <cstdint>

namespace Korva::Audio::IO::TCPIO {

// Waits for a socket to become readable or writable, repeating on EINTR.
// True when it is; false on a time-out or an error (also a closed peer that
// has nothing left to read counts as readable, so the next read sees 0).
bool PollReadable(int socket, int64_t timeoutMicroseconds);
bool PollWritable(int socket, int64_t timeoutMicroseconds);
// SO_REUSEADDR, the default socket options of the network endpoints.
void SetSocketOptions(int socket);
// Both directions shut down, then closed; -1 is ignored.
void ShutdownAndClose(int socket);

// A timed socket stream over a connected socket, in the form cpp-httplib's
// socket stream has: a read waits at most the read time-out for data, a
// write at most the write time-out for room. Unlike the library's own
// stream (an internal class of 0.11, not in its public header) it reads no
// bytes ahead, so one connection may be wrapped by a new stream for each
// exchange without losing data. Does not own the socket.
class CSocketStream final : public httplib::Stream
{
public:
  CSocketStream(int socket, int64_t readTimeoutMicroseconds, int64_t writeTimeoutMicroseconds)
      : m_socket(socket), m_readTimeout(readTimeoutMicroseconds), m_writeTimeout(writeTimeoutMicroseconds)
  {}

  bool is_readable() const override { return PollReadable(m_socket, m_readTimeout); }
  bool is_writable() const override { return PollWritable(m_socket, m_writeTimeout); }
  // -1 on a time-out or an error, 0 when the peer closed.
  ssize_t read(char* pointer, size_t size) override;
  // Without SIGPIPE; -1 on a time-out or an error.
  ssize_t write(const char* pointer, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return m_socket; }

private:
  int m_socket;
  int64_t m_readTimeout;
  int64_t m_writeTimeout;
};

} // namespace Korva::Audio::IO::TCPIO
