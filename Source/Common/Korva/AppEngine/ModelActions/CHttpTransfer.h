#pragma once

#include "Korva/AppEngine/ModelActions/HttpUrl.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <ctime>
#include <string>
#include <utility>

namespace httplib {
class ClientImpl;
}

namespace Korva::AppEngine::ModelActions {
// How one GET is made.
struct SHttpRequestOptions
{
  bool followRedirects = true;
  // Redirections to another scheme, host or port are followed only when
  // allowed; otherwise the redirection response is the result.
  bool followAcrossOrigins = false;
  bool ipv6 = false;
  // Below a second is honoured as given.
  double connectTimeoutSeconds = 300;
  int readTimeoutSeconds = 5;
  // A body past this is not taken: the transfer ends as failed.
  uint64_t maxBodyBytes = uint64_t{64} << 20;
  // The whole transfer (connection, redirections, headers and body) ends
  // by then: each read has its own time-out, but a server that sends a byte
  // now and then renews it for ever. Not above 0: no deadline.
  double deadlineSeconds = 600;
  // Servers reached over TLS are verified against these (the system's
  // trusted certificates by default) and their host name.
  std::string caFile = "/etc/ssl/certs/ca-certificates.crt";
  std::string caFolder = "/etc/ssl/certs";
  static constexpr int kMaxRedirects = 10;
};

// A time-out in seconds as whole seconds and microseconds; fractions are
// kept (0.25 s is 250000 us, not 0), negative or NaN gives 0.
std::pair<time_t, time_t> SplitTimeout(double seconds);

// What the transfer tells its user, on the transfer's thread. Each answer
// false abandons the transfer.
class IHttpTransferListener
{
public:
  // Once, for the final response (redirections followed are not reported).
  virtual bool OnResponse(int status, const std::string& headerText) = 0;
  virtual bool OnBody(const char* data, size_t size) = 0;
  virtual bool OnProgress(uint64_t received, uint64_t total) = 0;
  virtual ~IHttpTransferListener() = default;
};

struct SHttpOutcome
{
  bool responded = false; // a final response arrived whole
  bool overLimit = false;
  bool pastDeadline = false; // stopped at the deadline
  int status = 0;
  std::string finalUrl; // the last redirection target; empty without one
};

// One HTTP(S) GET over cpp-httplib with the header "User-Agent"
// "Korva-HttpClient", the redirections followed by hand so that their
// targets can be checked. Run on the transfer's thread; Stop from any other
// cancels the request in flight at once (the socket is shut down) instead
// of waiting for a time-out. A run with a deadline starts a second thread
// that waits for it and stops the client when it passes.
class CHttpTransfer
{
public:
  CHttpTransfer();
  ~CHttpTransfer();
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  SHttpOutcome Run(const SHttpUrl& url, const SHttpRequestOptions& options, IHttpTransferListener& listener);
  void Stop();
  // For a new run after a Stop.
  void Reset() { m_stopped = false; }

private:
  class CDeadline;

  std::unique_ptr<httplib::ClientImpl> MakeClient(const SHttpUrl& url, const SHttpRequestOptions& options,
                                                  double connectSeconds) const;
  void SetClient(httplib::ClientImpl* client);
  // Any thread: shuts the socket of the request in flight, if any.
  void StopClient();
  bool IsAbandoned() const { return m_stopped || m_pastDeadline; }

  std::atomic<bool> m_stopped{false};
  // Set by the deadline's thread; cleared by Run before it starts it.
  std::atomic<bool> m_pastDeadline{false};
  System::CCriticalSection m_clientLock;
  // The client of the request in flight, for Stop; owned by Run.
  httplib::ClientImpl* m_client KORVA_GUARDED_BY(m_clientLock) = nullptr;
};
} // namespace Korva::AppEngine::ModelActions
