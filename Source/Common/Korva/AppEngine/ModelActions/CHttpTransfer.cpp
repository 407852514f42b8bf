/*
 * Carries out one HTTP(S) GET hop by hop and hands the final response to a listener as it arrives.
 * Run builds a client per hop, registers it through SetClient and blocks in Get, whose handlers
 * check for abandonment, drop the body of a redirection being followed and pass the rest on. Stop
 * and the deadline's thread first set an atomic flag, then shut the registered client down under
 * m_clientLock. Stop's flag outlives the run and needs a Reset before the next one; Run clears the
 * deadline's flag itself.
 */
#include "Korva/AppEngine/ModelActions/CHttpTransfer.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CWaitableEvent.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace Korva::AppEngine::ModelActions {
namespace {
bool IsRedirect(int status)
{
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string HeaderText(const httplib::Headers& headers)
{
  std::string text;
  // Headers is a multimap, so a header sent twice gives two lines, such as "A=1\r\n" and
  // "A=2\r\n".
  for (const auto& [name, value] : headers)
    text += name + "=" + value + "\r\n";
  return text;
}
} // namespace

std::pair<time_t, time_t> SplitTimeout(double seconds)
{
  if (!(seconds > 0))
    return {0, 0};
  // Caps huge or infinite values at 1000000 s, so that the cast to time_t below stays in range.
  if (seconds > 1e6)
    seconds = 1e6;
  const auto whole = static_cast<time_t>(seconds);
  return {whole, static_cast<time_t>((seconds - static_cast<double>(whole)) * 1e6)};
}

// Waits on a thread of its own for the deadline or for the run's end. Past
// the deadline it stops the client, and again every 50 ms until the run
// ends: a stop that comes while no socket is open (between redirections,
// before the connection) would otherwise be lost.
class CHttpTransfer::CDeadline : public Core::ICommand
{
public:
  CDeadline(CHttpTransfer& transfer, double seconds)
      : m_transfer(transfer), m_milliseconds(std::min(seconds, 1e9) * 1000.0),
        m_thread(this, System::CCommandThread::ECommand::kBorrowed, System::CCommandThread::EStart::kLater)
  {
    // Started once the members that Execute reads are built; m_thread is declared last, so it also
    // goes before the event.
    m_thread.Start(-1.0f);
  }
  ~CDeadline() override
  {
    // Signalled before the join: otherwise the join would wait out the rest of the deadline, and
    // past it the stop loop would not end.
    m_runEnded.Signal();
    m_thread.Join();
  }
  CDeadline(const CDeadline&) = delete;
  CDeadline& operator=(const CDeadline&) = delete;

  void Execute() override
  {
    if (m_runEnded.Wait(m_milliseconds))
      return;
    m_transfer.m_pastDeadline = true;
    do
      m_transfer.StopClient();
    while (!m_runEnded.Wait(50));
  }

private:
  CHttpTransfer& m_transfer;
  double m_milliseconds;
  System::CWaitableEvent m_runEnded;
  System::CCommandThread m_thread;
};

CHttpTransfer::CHttpTransfer() = default;
CHttpTransfer::~CHttpTransfer() = default;

void CHttpTransfer::SetClient(httplib::ClientImpl* client)
{
  const Core::CScopedLock guard(m_clientLock);
  m_client = client;
}

void CHttpTransfer::Stop()
{
  m_stopped = true;
  StopClient();
}

void CHttpTransfer::StopClient()
{
  // stop() runs with the lock held, so Run cannot unregister and destroy the client in the middle
  // of the call.
  const Core::CScopedLock guard(m_clientLock);
  if (m_client != nullptr)
    m_client->stop();
}

std::unique_ptr<httplib::ClientImpl> CHttpTransfer::MakeClient(const SHttpUrl& url, const SHttpRequestOptions& options,
                                                               double connectSeconds) const
{
  std::unique_ptr<httplib::ClientImpl> client;
  if (url.scheme == "https")
  {
    auto secure = std::make_unique<httplib::SSLClient>(url.host, url.port);
    secure->set_ca_cert_path(options.caFile, options.caFolder);
    secure->enable_server_certificate_verification(true);
    client = std::move(secure);
  }
  else
    client = std::make_unique<httplib::ClientImpl>(url.host, url.port);
  const auto [seconds, microseconds] = SplitTimeout(connectSeconds);
  client->set_connection_timeout(seconds, microseconds);
  client->set_read_timeout(options.readTimeoutSeconds, 0);
  client->set_address_family(options.ipv6 ? AF_UNSPEC : AF_INET);
  // Run follows redirections itself; if the client did, the origin check would be skipped.
  client->set_follow_location(false);
  client->set_keep_alive(false);
  if (!url.userInfo.empty())
  {
    // Split at the first colon: "ann:a:b" gives the name "ann" and the password "a:b"; no colon
    // gives an empty password.
    const size_t colon = url.userInfo.find(':');
    client->set_basic_auth(url.userInfo.substr(0, colon),
                           colon == std::string::npos ? std::string() : url.userInfo.substr(colon + 1));
  }
  return client;
}

SHttpOutcome CHttpTransfer::Run(const SHttpUrl& start, const SHttpRequestOptions& options,
                                IHttpTransferListener& listener)
{
  SHttpOutcome outcome;
  SHttpUrl url = start;
  const httplib::Headers headers = {{"User-Agent", "Korva-HttpClient"}};
  using Clock = std::chrono::steady_clock;
  const bool hasDeadline = options.deadlineSeconds > 0;
  const Clock::time_point started = Clock::now();
  m_pastDeadline = false;
  std::unique_ptr<CDeadline> deadline;
  if (hasDeadline)
    deadline = std::make_unique<CDeadline>(*this, options.deadlineSeconds);
  // Up to 11 requests: the first and 10 redirections. If the eleventh also redirects, the loop
  // ends with responded false, status 0 and finalUrl naming a target that was not fetched.
  for (int hop = 0; hop <= SHttpRequestOptions::kMaxRedirects && !IsAbandoned(); ++hop)
  {
    // A connection is not waited for past the deadline either.
    double connectSeconds = options.connectTimeoutSeconds;
    if (hasDeadline)
    {
      // With a deadline of 600 s, a connection limit of 300 s and 450 s gone, 150 s are left to
      // connect. A negative rest becomes 0 in SplitTimeout.
      const double left = options.deadlineSeconds - std::chrono::duration<double>(Clock::now() - started).count();
      connectSeconds = std::min(connectSeconds, left);
    }
    std::unique_ptr<httplib::ClientImpl> client = MakeClient(url, options, connectSeconds);
    SetClient(client.get());
    if (IsAbandoned())
      client->stop();
    // Set by the response handler when this response is a redirection to
    // follow: its body is not the user's.
    SHttpUrl next;
    std::string nextText;
    bool follow = false;
    bool reported = false;
    uint64_t received = 0;
    const auto report = [&](const httplib::Response& response) {
      reported = true;
      outcome.status = response.status;
      return listener.OnResponse(response.status, HeaderText(response.headers));
    };
    auto onResponse = [&](const httplib::Response& response) {
      if (IsAbandoned())
        return false;
      // ResolveRedirect has to come before SameOrigin, which looks at the target it fills in. A
      // target that fails either test makes this response the final one.
      if (options.followRedirects && IsRedirect(response.status) && response.has_header("Location") &&
          ResolveRedirect(url, response.get_header_value("Location"), next, nextText) &&
          (options.followAcrossOrigins || next.SameOrigin(url)))
      {
        follow = true;
        return true;
      }
      return report(response);
    };
    auto onBody = [&](const char* data, size_t size) {
      if (IsAbandoned())
        return false;
      if (follow)
        return true;
      received += size;
      // Tested before delivery: with a limit of 100 and 90 received, a piece of 20 is refused
      // whole, while a body of exactly 100 passes.
      if (received > options.maxBodyBytes)
      {
        outcome.overLimit = true;
        return false;
      }
      return listener.OnBody(data, size);
    };
    auto onProgress = [&](uint64_t current, uint64_t total) {
      if (IsAbandoned())
        return false;
      return follow || listener.OnProgress(current, total);
    };
    const httplib::Result result = client->Get(url.pathAndQuery, headers, onResponse, onBody, onProgress);
    // Unregistered before the client is destroyed at the end of this pass, so a later Stop finds
    // null, not a dangling pointer.
    SetClient(nullptr);
    outcome.pastDeadline = m_pastDeadline;
    if (!result || IsAbandoned())
      return outcome;
    if (!follow)
    {
      // The library hands a response without a body (a 204) to no handler:
      // it is reported here, with its status and headers, as any other.
      if (!reported && !report(*result))
        return outcome;
      outcome.responded = !outcome.overLimit;
      return outcome;
    }
    url = next;
    outcome.finalUrl = nextText;
  }
  // The deadline may also pass between two redirections.
  outcome.pastDeadline = m_pastDeadline;
  return outcome;
}
} // namespace Korva::AppEngine::ModelActions
