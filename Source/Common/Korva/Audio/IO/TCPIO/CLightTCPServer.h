#pragma once

#include "Korva/Audio/IO/TCPIO/NetworkFrame.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace httplib {
class Stream;
} // namespace httplib

namespace Korva::Audio::IO::TCPIO {

// A small listening server that serves one client at a time on the thread
// that calls Listen. Stop (running flag) and Close (sockets) may be called
// from any thread: the accept loop notices within one accept poll interval.
class CLightTCPServer
{
public:
  using SocketOptions = std::function<void(int)>;
  using MessageHandler = std::function<bool(CMessageBuffer&)>;
  using StreamHandler = std::function<bool(httplib::Stream&)>;

  CLightTCPServer();
  CLightTCPServer(const CLightTCPServer&) = delete;
  CLightTCPServer& operator=(const CLightTCPServer&) = delete;
  virtual ~CLightTCPServer();

  // Runs the accept loop until the running flag is cleared or the listening
  // socket is closed. False when nothing could be bound or accept failed.
  bool Listen(const char* host, int port, int socketFlags);
  // Handles one readable connection; true keeps it. The stream handler when
  // one is installed, else frames read with one retry, each passed to
  // OnMessage, until a read fails.
  virtual bool ProcessStream(httplib::Stream& stream);
  virtual bool OnMessage(CMessageBuffer& buffer);

  void SetRunning(bool running) { m_running.store(running); }
  bool IsRunning() const { return m_running.load(); }
  bool IsListening() const { return m_listening.load(); }
  // The port bound by the last Listen (useful with port 0), 0 before.
  int GetBoundPort() const { return m_boundPort.load(); }
  // Shuts down and closes the listening and the client socket, so that
  // blocking calls on the serving thread return.
  void CloseSockets();
  // The frame reader of the connection being served (serving thread), so a
  // stream handler keeps a header split over several reads.
  CFrameReader& GetFrameReader() { return m_frameReader; }

  void SetAcceptPollInterval(int64_t microseconds) { m_acceptPoll = microseconds; }
  void SetReadTimeout(int64_t microseconds) { m_readTimeout = microseconds; }
  void SetWriteTimeout(int64_t microseconds) { m_writeTimeout = microseconds; }
  void SetTCPNoDelay(bool on) { m_tcpNoDelay = on; }
  void SetSocketOptionsFunction(SocketOptions options) { m_socketOptions = std::move(options); }
  void SetMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
  void SetStreamHandler(StreamHandler handler) { m_streamHandler = std::move(handler); }

private:
  int BindSocket(const char* host, int port, int socketFlags);
  void Serve(int client);

  // Set before Listen, read by the serving thread.
  std::atomic<int64_t> m_acceptPoll{2000000};
  std::atomic<int64_t> m_readTimeout{2000000};
  std::atomic<int64_t> m_writeTimeout{2000000};
  bool m_tcpNoDelay = true;
  SocketOptions m_socketOptions;
  MessageHandler m_messageHandler;
  StreamHandler m_streamHandler;

  std::atomic<bool> m_listening{false};
  std::atomic<int> m_listenSocket{-1};
  std::atomic<int> m_clientSocket{-1};
  std::atomic<bool> m_running{false};
  std::atomic<int> m_boundPort{0};
  // The serving thread's.
  CFrameReader m_frameReader;
  CMessageBuffer m_buffer;
};

} // namespace Korva::Audio::IO::TCPIO
