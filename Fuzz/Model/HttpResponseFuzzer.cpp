// What a skin's URL loading reads from an HTTP server: the response to its
// GET, sent as the input's bytes by a hostile server of this target's own on
// loopback (every request of a run, redirections included, gets the same
// bytes).
//
// Properties:
// - the listener hears of one final response at most, and a run said to be
//   answered had one, with the status the outcome gives;
// - the body handed on never exceeds the transfer's bound (small here, so
//   that the bound is met) nor what the server sent;
// - a redirection followed stays at the server's origin (the run does not
//   allow others), and its target is a URL;
// - a plain response (a status line, headers without a transfer coding, a
//   content length the bytes hold or a 204, and no redirection), read as the
//   HTTP grammar reads it by this target's own reading, is answered with its
//   status and exactly its body (none for a 204), whatever its status.

#include "FuzzCheck.h"

#include "Korva/AppEngine/ModelActions/CHttpTransfer.h"
#include "Korva/AppEngine/ModelActions/HttpUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace Korva::AppEngine::ModelActions;

constexpr uint64_t kBodyBound = 4096;

// One listener for the process; each input sets the bytes it answers with.
class CHostileServer
{
public:
  CHostileServer()
  {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }

  int GetPort() const { return m_port; }
  void Set(std::string bytes)
  {
    const std::lock_guard<std::mutex> held(m_lock);
    m_bytes = std::move(bytes);
  }

private:
  void Serve()
  {
    for (;;)
    {
      const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        continue;
      ReadRequest(connection);
      std::string bytes;
      {
        const std::lock_guard<std::mutex> held(m_lock);
        bytes = m_bytes;
      }
      for (size_t sent = 0; sent < bytes.size();)
      {
        const ssize_t wrote = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
          break;
        sent += static_cast<size_t>(wrote);
      }
      ::shutdown(connection, SHUT_WR);
      char drain[256];
      while (::recv(connection, drain, sizeof drain, 0) > 0)
      {
      }
      ::close(connection);
    }
  }

  // The request's head, up to its empty line (a GET has no body).
  static void ReadRequest(int connection)
  {
    std::string head;
    char chunk[512];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0)
        return;
      head.append(chunk, static_cast<size_t>(got));
    }
  }

  int m_socket = -1;
  int m_port = 0;
  std::thread m_thread;
  std::mutex m_lock;
  std::string m_bytes; // guarded by m_lock
};

class CRecordingListener : public IHttpTransferListener
{
public:
  bool OnResponse(int status, const std::string&) override
  {
    ++responses;
    this->status = status;
    return true;
  }
  bool OnBody(const char* data, size_t size) override
  {
    body.append(data, size);
    return true;
  }
  bool OnProgress(uint64_t, uint64_t) override { return true; }

  int responses = 0;
  int status = 0;
  std::string body;
};

std::string Lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct SPlainResponse
{
  int status = 0;
  std::string body;
};

// A response this reading is sure of, in a head of under 4000 bytes:
// "HTTP/1.x" and a three-digit status of 200 to 599 that is no
// redirection, then header lines of a token, ':' and a value (printable
// text), one Content-Length of digits and no Transfer-Encoding, then the
// empty line and at least that many bytes; a 204 needs no length and has an
// empty body.
std::optional<SPlainResponse> ReadPlainResponse(const std::string& bytes)
{
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos)
    return std::nullopt;
  const std::string head = bytes.substr(0, headEnd + 2);
  size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  if (head.size() > 4000 || statusLine.size() < 12 || statusLine.compare(0, 7, "HTTP/1.") != 0 ||
      (statusLine[7] != '0' && statusLine[7] != '1') || statusLine[8] != ' ' ||
      (statusLine.size() > 12 && statusLine[12] != ' '))
    return std::nullopt;
  for (int i = 9; i < 12; ++i)
    if (!std::isdigit(static_cast<unsigned char>(statusLine[static_cast<size_t>(i)])))
      return std::nullopt;
  for (const char c : statusLine)
    if (c < 0x20 || c == 0x7F)
      return std::nullopt;
  SPlainResponse plain;
  plain.status = std::stoi(statusLine.substr(9, 3));
  if (plain.status < 200 || (plain.status >= 300 && plain.status < 400))
    return std::nullopt;
  std::optional<uint64_t> length;
  for (size_t at = lineEnd + 2; at < head.size(); at = lineEnd + 2)
  {
    lineEnd = head.find("\r\n", at);
    const std::string line = head.substr(at, lineEnd - at);
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
      return std::nullopt;
    for (size_t i = 0; i < line.size(); ++i)
    {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const bool tokenChar = std::isalnum(c) || std::string("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string::npos;
      if (i < colon ? !tokenChar : (c < 0x20 || c >= 0x7F))
        return std::nullopt;
    }
    const std::string name = Lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ')
      value.erase(0, 1);
    while (!value.empty() && value.back() == ' ')
      value.pop_back();
    if (name == "transfer-encoding" || name == "content-encoding" || name == "location")
      return std::nullopt;
    if (name == "content-length")
    {
      if (length.has_value() || value.empty() || value.size() > 6 ||
          value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      length = std::stoull(value);
    }
  }
  // A 204 has no body, whatever follows it or its headers say.
  if (plain.status == 204)
    return plain;
  const std::string rest = bytes.substr(headEnd + 4);
  if (!length.has_value() || *length > rest.size() || *length > kBodyBound)
    return std::nullopt;
  plain.body = rest.substr(0, static_cast<size_t>(*length));
  return plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Never destroyed: its thread still listens while the process ends.
  static CHostileServer& server = *new CHostileServer();
  if (server.GetPort() == 0)
    return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  server.Set(bytes);

  SHttpUrl start;
  KORVA_FUZZ_CHECK(ParseHttpUrl("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/skin/data.txt", start));
  SHttpRequestOptions options;
  options.connectTimeoutSeconds = 1;
  options.readTimeoutSeconds = 1;
  options.deadlineSeconds = 3;
  options.maxBodyBytes = kBodyBound;
  CHttpTransfer transfer;
  CRecordingListener listener;
  const SHttpOutcome outcome = transfer.Run(start, options, listener);

  KORVA_FUZZ_CHECK(listener.responses <= 1);
  KORVA_FUZZ_CHECK(!outcome.responded || (listener.responses == 1 && listener.status == outcome.status));
  KORVA_FUZZ_CHECK(listener.body.size() <= kBodyBound && listener.body.size() <= bytes.size());
  if (!outcome.finalUrl.empty())
  {
    SHttpUrl final;
    KORVA_FUZZ_CHECK(ParseHttpUrl(outcome.finalUrl, final));
    KORVA_FUZZ_CHECK(final.SameOrigin(start));
  }
  if (const std::optional<SPlainResponse> plain = ReadPlainResponse(bytes))
  {
    KORVA_FUZZ_CHECK(outcome.responded);
    KORVA_FUZZ_CHECK(outcome.status == plain->status);
    KORVA_FUZZ_CHECK(listener.body == plain->body);
  }
  return 0;
}
