#pragma once

#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <cstdint>
#include <string>

namespace Korva::Audio::IO::TCPIO {

// The client end of one connection to a network audio server. Reconnects
// on demand (EnsureConnected); failures are reported by the results only.
// One thread at a time.
class CLightTCPClient
{
public:
  CLightTCPClient(const char* host, int port);
  CLightTCPClient(const CLightTCPClient&) = delete;
  CLightTCPClient& operator=(const CLightTCPClient&) = delete;
  ~CLightTCPClient();

  void SetConnectionTimeout(int64_t microseconds) { m_connectionTimeout = microseconds; }
  void SetReadTimeout(int64_t microseconds) { m_readTimeout = microseconds; }
  void SetWriteTimeout(int64_t microseconds) { m_writeTimeout = microseconds; }

  // True when the open socket is writable at once, or a new connection
  // could be made.
  bool EnsureConnected();
  bool SendMessage(const CMessageBuffer& buffer);
  bool SendMessage(const void* payload, size_t size);
  // Data waits on the socket now.
  bool HasData() const;
  // A frame with a payload was read into the buffer.
  bool ReceiveMessage(CMessageBuffer& buffer, int retries);
  void Close();
  bool IsOpen() const { return m_socket >= 0; }

private:
  std::string m_host;
  int m_port;
  int64_t m_connectionTimeout = 2000000;
  int64_t m_readTimeout = 2000000;
  int64_t m_writeTimeout = 2000000;
  bool m_tcpNoDelay = true;
  int m_socket = -1;
  CFrameReader m_frameReader;
};

} // namespace Korva::Audio::IO::TCPIO
