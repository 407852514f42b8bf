// The URL loading action against cpp-httplib servers the test starts on
// loopback (plain HTTP, and HTTPS with a certificate the test makes with
// openssl): status, headers, body and progress, redirects and their origin
// rule, the output file replaced only after success, cancelling, a body over
// the limit, a server that never answers, servers that trickle their answer
// past the transfer's deadline. Every request is bounded: short time-outs,
// and each wait gives up after a few seconds.
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ModelActions/HttpUrl.h"

#include "../ActionTestModel.h"
#include "Support/CQueueInvoker.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace Korva::AppEngine::ModelActions {
namespace {
namespace fs = std::filesystem;
using Testing::Attributes;
using Testing::CActionTestModel;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Lines "000000 ... \n" up to 3 MiB: any cut of it shows where it was cut.
const std::string& HugeBody()
{
  static const std::string body = [] {
    std::string text;
    for (int line = 0; text.size() < (3u << 20); ++line)
    {
      char number[16];
      std::snprintf(number, sizeof(number), "%06d ", line);
      text += number;
      text += std::string(56, 'x');
      text += '\n';
    }
    text.resize(3u << 20);
    return text;
  }();
  return body;
}

// The routes every server of the test answers.
void AddRoutes(httplib::Server& server)
{
  server.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Test", "yes");
    response.set_header("X-Agent", request.get_header_value("User-Agent"));
    response.set_content("hello", "text/plain");
  });
  server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello"); });
  server.Get("/elsewhere", [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"));
  });
  server.Get("/binary", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string("ok \xff\xfe end", 9), "application/octet-stream");
  });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not here", "text/plain");
  });
  server.Get("/nothing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
    response.set_header("X-Nothing", "yes");
  });
  server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(100, 'b'), "text/plain");
  });
  // "aéb" with the "é" cut between two chunks that arrive 50 ms apart.
  server.Get("/split", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset == 0)
        return sink.write("a\xC3", 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const char rest[] = {'\xA9', 'b'};
      sink.write(rest, sizeof(rest));
      sink.done();
      return true;
    });
  });
  // 3 MiB of numbered lines, in chunks without a total size.
  server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 3u << 20)
      {
        sink.done();
        return true;
      }
      const std::string chunk = HugeBody().substr(offset, 64 << 10);
      return sink.write(chunk.data(), chunk.size());
    });
  });
  // Chunks without a total size, one every 20 ms, 50 in all.
  server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 50 * 4)
      {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return sink.write("abcd", 4);
    });
  });
}

// A server on a free loopback port, on a thread of its own.
template <class Server>
class CLoopbackServer
{
public:
  template <class... Arguments>
  explicit CLoopbackServer(const char* address, Arguments&&... arguments)
      : server(std::forward<Arguments>(arguments)...)
  {
    AddRoutes(server);
    server.set_read_timeout(2, 0);
    server.set_write_timeout(2, 0);
    port = server.bind_to_any_port(address);
    thread = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 200 && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~CLoopbackServer()
  {
    server.stop();
    thread.join();
  }
  Server server;
  int port = 0;
  std::thread thread;
};

// A server that answers one connection on loopback with a head sent at
// once, then the rest a byte at a time, one every 0.3 s, until the client
// goes or the test ends.
class CTrickleServer
{
public:
  CTrickleServer(std::string head, std::string trickle) : m_head(std::move(head)), m_trickle(std::move(trickle))
  {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listener, 1);
    socklen_t length = sizeof(address);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~CTrickleServer()
  {
    m_done = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
  }
  int port = 0;

private:
  void Serve()
  {
    const int connection = ::accept(m_listener, nullptr, nullptr);
    if (connection < 0)
      return;
    char request[4096];
    (void)::recv(connection, request, sizeof(request), 0);
    if (!m_head.empty())
      (void)::send(connection, m_head.data(), m_head.size(), MSG_NOSIGNAL);
    for (size_t sent = 0; sent < m_trickle.size() && !m_done; ++sent)
    {
      if (::send(connection, &m_trickle[sent], 1, MSG_NOSIGNAL) != 1)
        break;
      for (int wait = 0; wait < 6 && !m_done; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(connection);
  }

  std::string m_head;
  std::string m_trickle;
  int m_listener = -1;
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

class LoadURL : public testing::Test
{
protected:
  LoadURL() : http("127.0.0.1")
  {
    model.invoker = &invoker;
    urlString = &model.AddString("url");
    body = &model.AddString("body");
    headers = &model.AddString("headers");
    responseUrl = &model.AddString("responseUrl");
    file = &model.AddString("file");
    status = &model.AddParam("status", -5);
    progress = &model.AddParam("progress", 0);
    progress->GetWritableInfo().SetMax(1e9);
    maxProgress = &model.AddParam("maxProgress", 0);
    maxProgress->GetWritableInfo().SetMax(1e9);
    EXPECT_TRUE(
        model.objects.AddObject("cancel", DataModel::CDynamicObjectBuilder().CreateForEvent(cancel, false), true));
  }
  ~LoadURL() override
  {
    if (action)
      action->Disconnect();
  }
  CLoadURLAction& Make(std::initializer_list<std::pair<const char*, const char*>> extra)
  {
    Containers::CNamedAttributes attributes = Attributes(
        {{"url_string_id", "url"}, {"response_body_string_id", "body"}, {"response_headers_string_id", "headers"},
         {"response_status_param_id", "status"}, {"response_url_string_id", "responseUrl"},
         {"response_file_path_id", "file"}, {"progress_param_id", "progress"},
         {"max_progress_param_id", "maxProgress"}, {"cancel_event_id", "cancel"}, {"timeout_seconds", "2"}});
    for (const auto& [name, value] : extra)
      attributes.SetValue(name, value);
    action.reset(CLoadURLActionFactory().CreateTypedAction(attributes));
    EXPECT_TRUE(model.Connect(*action));
    if (action->GetFinishedEvent() != nullptr)
      action->GetFinishedEvent()->AddListener(finished);
    return *action;
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(http.port) + path; }
  // Runs the model's queue until the run has finished, a few seconds at most.
  bool Fetch(const std::string& url)
  {
    urlString->SetValue(url.c_str());
    const int before = finished.count;
    action->Execute();
    return WaitForFinish(before);
  }
  bool WaitForFinish(int before)
  {
    const auto deadline = Clock::now() + std::chrono::seconds(8);
    while (finished.count == before && Clock::now() < deadline)
    {
      invoker.WaitForCommand();
      invoker.RunAll();
    }
    return finished.count > before;
  }

  struct CCounter : Core::ICommand
  {
    int count = 0;
    void Execute() override { ++count; }
  } finished;
  CLoopbackServer<httplib::Server> http;
  Korva::Testing::CTestFolder folder;
  Korva::Testing::CQueueInvoker invoker;
  Core::CEventProvider cancel;
  CActionTestModel model;
  DataModel::Objects::CCaptureString *urlString, *body, *headers, *responseUrl, *file;
  DataModel::Objects::CCaptureParam *status, *progress, *maxProgress;
  std::unique_ptr<CLoadURLAction> action;
};

TEST_F(LoadURL, PublishesStatusHeadersBodyProgressAndTheFinalURL)
{
  Make({});
  ASSERT_TRUE(Fetch(Url("/hello#fragment")));
  EXPECT_EQ(status->GetValue(), 200);
  EXPECT_STREQ(body->GetValue(), "hello");
  const std::string headerText = headers->GetValue();
  EXPECT_NE(headerText.find("X-Test=yes\r\n"), std::string::npos) << headerText;
  EXPECT_NE(headerText.find("X-Agent=Korva-HttpClient\r\n"), std::string::npos) << headerText;
  EXPECT_EQ(progress->GetValue(), 5);
  EXPECT_EQ(maxProgress->GetValue(), 5);
  EXPECT_EQ(std::string(responseUrl->GetValue()), Url("/hello#fragment"));
  EXPECT_FALSE(action->HasRunInProgress());
  EXPECT_EQ(finished.count, 1);
}

TEST_F(LoadURL, RedirectsAreFollowedWithinTheirOriginUnlessAllowedBeyond)
{
  const std::string otherHost = "http://localhost:" + std::to_string(http.port) + "/hello";
  const struct
  {
    std::vector<std::pair<const char*, const char*>> attributes;
    std::string url;
    double status;
    std::string responseUrl;
  } cases[] = {
      {{}, Url("/redirect"), 200, Url("/hello")},
      {{{"follow_redirects", "false"}}, Url("/redirect"), 302, Url("/redirect")},
      {{}, Url("/elsewhere?to=") + otherHost, 302, Url("/elsewhere?to=") + otherHost},
      {{{"follow_redirects_across_hosts", "true"}}, Url("/elsewhere?to=") + otherHost, 200, otherHost},
      {{}, Url("/elsewhere?to=ftp://127.0.0.1/x"), 302, Url("/elsewhere?to=ftp://127.0.0.1/x")},
  };
  for (const auto& c : cases)
  {
    if (action)
      action->Disconnect();
    if (c.attributes.empty())
      Make({});
    else
      Make({c.attributes[0]});
    ASSERT_TRUE(Fetch(c.url)) << c.url;
    EXPECT_EQ(status->GetValue(), c.status) << c.url;
    EXPECT_EQ(std::string(responseUrl->GetValue()), c.responseUrl) << c.url;
  }
}

TEST_F(LoadURL, TheFileGetsTheBytesAndIsReplacedOnlyAfterASuccessfulResponse)
{
  const std::string path = folder.Join("out.bin");
  std::ofstream(path) << "previous";
  file->SetValue(path.c_str());
  Make({});
  ASSERT_TRUE(Fetch(Url("/missing")));
  EXPECT_EQ(status->GetValue(), 404);
  EXPECT_EQ(ReadFile(path), "previous") << "an error page replaces nothing";
  ASSERT_TRUE(Fetch(Url("/binary")));
  EXPECT_EQ(ReadFile(path), std::string("ok \xff\xfe end", 9));
  EXPECT_STREQ(body->GetValue(), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
  // A character cut by an update is whole once the rest arrives.
  ASSERT_TRUE(Fetch(Url("/split")));
  EXPECT_STREQ(body->GetValue(), "a\xC3\xA9" "b");
  // A folder that does not exist: nothing written, the request still done.
  file->SetValue(folder.Join("no/such/out.bin").c_str());
  ASSERT_TRUE(Fetch(Url("/hello")));
  EXPECT_EQ(status->GetValue(), 200);
  EXPECT_FALSE(fs::exists(folder.Join("no")));
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.GetPath()))
    ++files;
  EXPECT_EQ(files, 1);
}

// A "204 No Content" is an answer like any other: its status and headers
// replace the last request's, and its empty body the body and the file.
TEST_F(LoadURL, ANoContentAnswerPublishesItsStatusHeadersAndEmptyBody)
{
  const std::string path = folder.Join("out.txt");
  file->SetValue(path.c_str());
  Make({});
  ASSERT_TRUE(Fetch(Url("/hello")));
  ASSERT_EQ(ReadFile(path), "hello");
  ASSERT_TRUE(Fetch(Url("/nothing")));
  EXPECT_EQ(status->GetValue(), 204);
  const std::string headerText = headers->GetValue();
  EXPECT_NE(headerText.find("X-Nothing=yes\r\n"), std::string::npos) << headerText;
  EXPECT_EQ(headerText.find("X-Test"), std::string::npos) << headerText;
  EXPECT_STREQ(body->GetValue(), "");
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(LoadURL, ABodyOverTheLimitFailsAndReplacesNoFile)
{
  const std::string path = folder.Join("out.txt");
  std::ofstream(path) << "previous";
  file->SetValue(path.c_str());
  Make({}).SetMaxBodyBytes(10);
  ASSERT_TRUE(Fetch(Url("/big")));
  EXPECT_EQ(status->GetValue(), 1);
  EXPECT_LE(std::string(body->GetValue()).size(), 10u);
  EXPECT_EQ(ReadFile(path), "previous");
}

// A body of megabytes arrives whole, in order, however its publication is
// spread over the updates; over the limit the transfer fails with the part
// that arrived, which is the start of the body as sent, byte for byte, and
// no more than the limit.
TEST_F(LoadURL, ALargeBodyArrivesWholeAndOverTheLimitKeepsTheStartThatArrived)
{
  Make({});
  ASSERT_TRUE(Fetch(Url("/huge")));
  EXPECT_EQ(status->GetValue(), 200);
  EXPECT_TRUE(std::string(body->GetValue()) == HugeBody());
  action->SetMaxBodyBytes(1u << 20);
  ASSERT_TRUE(Fetch(Url("/huge")));
  EXPECT_EQ(status->GetValue(), 1);
  const std::string arrived = body->GetValue();
  EXPECT_LE(arrived.size(), 1u << 20);
  EXPECT_GT(arrived.size(), (1u << 20) - (64u << 10)) << "at most the chunk that went past the limit is missing";
  EXPECT_TRUE(arrived == HugeBody().substr(0, arrived.size())) << "the arrived part is the body's start";
  EXPECT_EQ(progress->GetValue(), maxProgress->GetValue());
}

// A server that keeps a transfer alive a byte at a time renews every read's
// time-out; the transfer's deadline ends it all the same, whether the bytes
// trickle in the headers (no callback runs then) or in the body.
TEST_F(LoadURL, AServerTricklingItsAnswerIsStoppedAtTheDeadline)
{
  const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\n";
  const struct
  {
    const char* name;
    std::string head;
    std::string trickle;
  } cases[] = {
      {"headers", "", headers},
      {"body", headers, std::string(100, 'z')},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    CTrickleServer server(c.head, c.trickle);
    if (action)
      action->Disconnect();
    Make({}).SetDeadline(1.0);
    action->SetMessageLog(&model.log);
    const int before = model.log.GetMessageCount();
    const auto started = Clock::now();
    ASSERT_TRUE(Fetch("http://127.0.0.1:" + std::to_string(server.port) + "/slow"));
    const auto took = Clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(2500)) << "the read time-out alone would wait 30 s";
    EXPECT_EQ(status->GetValue(), 1);
    const std::string arrived = body->GetValue();
    EXPECT_EQ(arrived.find_first_not_of('z'), std::string::npos) << arrived;
    EXPECT_EQ(arrived.empty(), c.head.empty()) << "what arrived of the body is kept";
    ASSERT_EQ(model.log.GetMessageCount(), before + 1);
    const std::string message = model.log.GetMessageText(before);
    EXPECT_NE(message.find("deadline"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(server.port) + "/slow"), std::string::npos) << message;
    action->SetMessageLog(nullptr);
  }
}

TEST_F(LoadURL, CancellingMidTransferPublishesStatusOneAndWhatArrived)
{
  Make({});
  urlString->SetValue(Url("/slow").c_str());
  action->Execute();
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (std::string(body->GetValue()).size() < 8 && Clock::now() < deadline)
  {
    invoker.WaitForCommand();
    invoker.RunAll();
  }
  const auto cancelled = Clock::now();
  cancel.Notify();
  ASSERT_TRUE(WaitForFinish(0));
  EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(1));
  EXPECT_EQ(status->GetValue(), 1);
  const std::string arrived = body->GetValue();
  EXPECT_GE(arrived.size(), 8u);
  EXPECT_LT(arrived.size(), 200u);
  EXPECT_EQ(maxProgress->GetValue(), progress->GetValue()) << "no total size: the maximum follows";
  EXPECT_EQ(finished.count, 1);
}

TEST_F(LoadURL, AServerThatNeverAnswersIsLeftAtOnceOnCancel)
{
  // Listens, never accepts: the connection is made by the system and the
  // request waits for an answer that never comes.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof(address);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  Make({});
  urlString->SetValue(("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/").c_str());
  action->Execute();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto cancelled = Clock::now();
  cancel.Notify();
  ASSERT_TRUE(WaitForFinish(0));
  EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(1)) << "the read time-out is 5 s";
  EXPECT_EQ(status->GetValue(), 1);
  ::close(listener);
}

TEST_F(LoadURL, ExecutingAgainEndsTheRunningRequestFirst)
{
  Make({});
  urlString->SetValue(Url("/slow").c_str());
  action->Execute();
  EXPECT_TRUE(action->HasRunInProgress());
  urlString->SetValue(Url("/hello").c_str());
  action->Execute();
  EXPECT_EQ(finished.count, 1) << "the first run ends at once";
  ASSERT_TRUE(WaitForFinish(1));
  EXPECT_EQ(finished.count, 2);
  EXPECT_STREQ(body->GetValue(), "hello");
  invoker.RunAll();
  EXPECT_EQ(finished.count, 2);
}

TEST_F(LoadURL, WithoutAThreadTheRequestRunsInsideExecute)
{
  Make({{"threaded", "false"}});
  EXPECT_EQ(action->GetFinishedEvent(), nullptr);
  urlString->SetValue(Url("/hello").c_str());
  action->Execute();
  EXPECT_EQ(status->GetValue(), 200);
  EXPECT_STREQ(body->GetValue(), "hello");
  EXPECT_EQ(invoker.GetQueuedCount(), 0u);
}

TEST_F(LoadURL, URLsWithoutAnHttpSchemeAreRefused)
{
  Make({});
  for (const std::string& url : {std::string("127.0.0.1:") + std::to_string(http.port) + "/hello",
                                "HTTP://127.0.0.1:" + std::to_string(http.port) + "/hello", std::string("ftp://x/y")})
  {
    status->SetValue(-5);
    ASSERT_TRUE(Fetch(url)) << url;
    EXPECT_EQ(status->GetValue(), 1) << url;
  }
}

TEST_F(LoadURL, AnIPv6LiteralIsReachedOnlyWithIPv6Enabled)
{
  CLoopbackServer<httplib::Server> v6("::1");
  ASSERT_GT(v6.port, 0);
  const std::string url = "http://[::1]:" + std::to_string(v6.port) + "/hello";
  Make({});
  ASSERT_TRUE(Fetch(url));
  EXPECT_EQ(status->GetValue(), 1);
  action->Disconnect();
  Make({{"enable_ipv6", "true"}});
  ASSERT_TRUE(Fetch(url));
  EXPECT_EQ(status->GetValue(), 200);
}

// A self-signed certificate for 127.0.0.1 made with openssl.
class LoadURLOverTLS : public LoadURL
{
protected:
  static bool MakeCertificate(const std::string& folder)
  {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                folder + "/key.pem' -out '" + folder + "/cert.pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }
};

TEST_F(LoadURLOverTLS, TheServerIsVerifiedAgainstTheTrustedCertificates)
{
  ASSERT_TRUE(MakeCertificate(folder.GetPath()));
  const std::string cert = folder.Join("cert.pem"), key = folder.Join("key.pem");
  CLoopbackServer<httplib::SSLServer> https("127.0.0.1", cert.c_str(), key.c_str());
  ASSERT_GT(https.port, 0);
  const std::string url = "https://127.0.0.1:" + std::to_string(https.port) + "/hello";
  // Not one of the system's trusted certificates: refused.
  Make({});
  ASSERT_TRUE(Fetch(url));
  EXPECT_EQ(status->GetValue(), 1);
  EXPECT_STREQ(body->GetValue(), "");
  action->Disconnect();
  Make({}).SetCertificateAuthority(cert, "");
  ASSERT_TRUE(Fetch(url));
  EXPECT_EQ(status->GetValue(), 200);
  EXPECT_STREQ(body->GetValue(), "hello");
}

TEST(HttpUrl, SplitsAsTable)
{
  const struct
  {
    const char* text;
    bool valid;
    const char* origin;
    const char* pathAndQuery;
    const char* userInfo;
  } cases[] = {
      {"http://example.com", true, "http://example.com:80", "/", ""},
      {"https://example.com/a/b?x=1#top", true, "https://example.com:443", "/a/b?x=1", ""},
      {"http://[fe80::1ab:CDEF]:8080/x", true, "http://[fe80::1ab:CDEF]:8080", "/x", ""},
      {"http://[::ffff:127.0.0.1]/", true, "http://[::ffff:127.0.0.1]:80", "/", ""},
      {"http://user:pass@host:81/p", true, "http://host:81", "/p", "user:pass"},
      {"example.com/x", false, "", "", ""},
      {"HTTP://example.com/", false, "", "", ""},
      {"ftp://example.com/", false, "", "", ""},
      {"http://", false, "", "", ""},
      {"http://host:0/", false, "", "", ""},
      {"http://host:65536/", false, "", "", ""},
      {"http://ho st/", false, "", "", ""},
      {"http://[zz::1]/", false, "", "", ""},
      // Read as a path, the rest would name another host when written back.
      {"http://user@host@81/p", false, "", "", ""},
      {"http://host?q#f", true, "http://host:80", "/?q", ""},
  };
  for (const auto& c : cases)
  {
    SHttpUrl url;
    ASSERT_EQ(ParseHttpUrl(c.text, url), c.valid) << c.text;
    if (!c.valid)
      continue;
    EXPECT_EQ(url.Origin(), c.origin) << c.text;
    EXPECT_EQ(url.pathAndQuery, c.pathAndQuery) << c.text;
    EXPECT_EQ(url.userInfo, c.userInfo) << c.text;
  }
}

TEST(HttpUrl, TimeOutsBelowASecondAreKept)
{
  EXPECT_EQ(SplitTimeout(0.25), (std::pair<time_t, time_t>{0, 250000}));
  EXPECT_EQ(SplitTimeout(2.5), (std::pair<time_t, time_t>{2, 500000}));
  EXPECT_EQ(SplitTimeout(-1), (std::pair<time_t, time_t>{0, 0}));
  EXPECT_EQ(SplitTimeout(std::nan("")), (std::pair<time_t, time_t>{0, 0}));
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
