// What the desktop portal opener reads from the session bus: the answer to
// its call of the portal, sent by a hostile bus of this target's own (a
// socket in a folder of its own, named by DBUS_SESSION_BUS_ADDRESS, that
// speaks the bus's handshake and answers Hello as a bus does).
//
// The input's first byte picks the answer: 0 the method's return, 1 an
// error whose name is the input's text up to its first NUL byte, 2 a return
// to another call, 3 a signal, 4 the input's bytes as they are; the second
// byte counts the byte flips that follow (an offset and a mask each) and are
// made in the answer as the bus's wire form, before it is sent. Properties:
// - the call answers within its time-out and leaves no descriptor open;
// - a report of failure gives a reason in printable text;
// - an answer left whole says what it is: a return opens, an error whose
//   name the bus accepts is named in the reason (or, for the names that
//   mean no portal took the call, the reason says so), and a return to
//   another call or a signal opens nothing.

#include "FuzzCheck.h"

#include "Korva/System/Processes/CDesktopPortal.h"

#include <dbus/dbus.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Korva::System::CDesktopPortal;
using Korva::System::COpenReport;

enum EAnswer : uint8_t
{
  kReturn = 0,
  kError,
  kOtherReturn,
  kSignal,
  kRaw,
  kAnswerCount
};

struct SPlan
{
  EAnswer answer = kReturn;
  std::string errorName;
  std::vector<std::pair<size_t, uint8_t>> flips;
  std::vector<uint8_t> raw;
};

SPlan PlanOf(const uint8_t* data, size_t size)
{
  SPlan plan;
  plan.answer = static_cast<EAnswer>(data[0] % kAnswerCount);
  if (plan.answer == kRaw)
  {
    plan.raw.assign(data + 1, data + size);
    return plan;
  }
  size_t at = 1;
  const size_t flips = at < size ? data[at++] % 8 : 0;
  for (size_t flip = 0; flip < flips && at + 1 < size; ++flip, at += 2)
    plan.flips.emplace_back(data[at], data[at + 1]);
  if (plan.answer == kError)
    plan.errorName.assign(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), size - at));
  return plan;
}

// Reads one whole message from the connection: null when it ends first.
DBusMessage* ReadMessage(int connection, std::string& pending)
{
  for (;;)
  {
    if (pending.size() >= 16)
    {
      const int needed = dbus_message_demarshal_bytes_needed(pending.data(), static_cast<int>(pending.size()));
      if (needed < 0)
        return nullptr;
      if (needed > 0 && static_cast<size_t>(needed) <= pending.size())
      {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* message = dbus_message_demarshal(pending.data(), needed, &error);
        dbus_error_free(&error);
        pending.erase(0, static_cast<size_t>(needed));
        return message;
      }
    }
    char chunk[4096];
    const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
    if (got <= 0)
      return nullptr;
    pending.append(chunk, static_cast<size_t>(got));
  }
}

bool SendAll(int connection, const void* bytes, size_t size)
{
  for (size_t sent = 0; sent < size;)
  {
    const ssize_t wrote = ::send(connection, static_cast<const char*>(bytes) + sent, size - sent, MSG_NOSIGNAL);
    if (wrote <= 0)
      return false;
    sent += static_cast<size_t>(wrote);
  }
  return true;
}

// The handshake's text lines, up to BEGIN: false when the client went.
bool Authenticate(int connection, std::string& pending)
{
  for (;;)
  {
    size_t end = pending.find("\r\n");
    while (end == std::string::npos)
    {
      char chunk[512];
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0 || pending.size() > 16384)
        return false;
      pending.append(chunk, static_cast<size_t>(got));
      end = pending.find("\r\n");
    }
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 2);
    if (!line.empty() && line[0] == '\0')
      line.erase(0, 1);
    std::string answer;
    if (line.rfind("AUTH EXTERNAL", 0) == 0)
      answer = "OK 0123456789abcdef0123456789abcdef\r\n";
    else if (line.rfind("AUTH", 0) == 0)
      answer = "REJECTED EXTERNAL\r\n";
    else if (line == "NEGOTIATE_UNIX_FD")
      answer = "AGREE_UNIX_FD\r\n";
    else if (line == "BEGIN")
      return true;
    else
      answer = "ERROR\r\n";
    if (!SendAll(connection, answer.data(), answer.size()))
      return false;
  }
}

// The answer to call as the plan says, in the bus's wire form.
std::string AnswerTo(DBusMessage* call, const SPlan& plan)
{
  if (plan.answer == kRaw)
    return std::string(plan.raw.begin(), plan.raw.end());
  DBusMessage* answer = nullptr;
  switch (plan.answer)
  {
  case kReturn:
  case kOtherReturn:
    answer = dbus_message_new_method_return(call);
    if (answer != nullptr)
    {
      const char* handle = "/org/freedesktop/portal/desktop/request/1_1/t";
      dbus_message_append_args(answer, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
      if (plan.answer == kOtherReturn)
        dbus_message_set_reply_serial(answer, dbus_message_get_serial(call) + 1000);
    }
    break;
  case kError:
    // Names the bus refuses make no message: an ordinary failure is sent.
    answer = dbus_message_new_error(call, dbus_validate_error_name(plan.errorName.c_str(), nullptr)
                                              ? plan.errorName.c_str()
                                              : DBUS_ERROR_FAILED,
                                    "refused");
    break;
  case kSignal:
    answer = dbus_message_new_signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Request", "Response");
    break;
  default:
    break;
  }
  if (answer == nullptr)
    return {};
  dbus_message_set_serial(answer, 77);
  char* bytes = nullptr;
  int length = 0;
  std::string wire;
  if (dbus_message_marshal(answer, &bytes, &length))
  {
    wire.assign(bytes, static_cast<size_t>(length));
    dbus_free(bytes);
  }
  dbus_message_unref(answer);
  for (const auto& [offset, mask] : plan.flips)
    if (!wire.empty())
      wire[offset % wire.size()] = static_cast<char>(wire[offset % wire.size()] ^ mask);
  return wire;
}

// One bus for the process, answering one connection at a time; each input
// sets its plan.
class CHostileBus
{
public:
  CHostileBus()
  {
    char folder[] = "/tmp/korva-fuzz-bus-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
      return;
    m_path = std::string(folder) + "/bus";
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 4) != 0)
    {
      m_path.clear();
      return;
    }
    m_thread = std::thread([this] { Serve(); });
  }

  bool IsUp() const { return !m_path.empty(); }
  // Connections answered and closed so far.
  int GetServed() const { return m_served.load(); }
  std::string GetAddress() const { return "unix:path=" + m_path; }
  void Set(SPlan plan)
  {
    const std::lock_guard<std::mutex> held(m_lock);
    m_plan = std::move(plan);
  }

private:
  void Serve()
  {
    for (;;)
    {
      const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        continue;
      Converse(connection);
      ::close(connection);
      ++m_served;
    }
  }

  void Converse(int connection)
  {
    std::string pending;
    if (!Authenticate(connection, pending))
      return;
    while (DBusMessage* call = ReadMessage(connection, pending))
    {
      std::string answer;
      if (dbus_message_is_method_call(call, DBUS_INTERFACE_DBUS, "Hello"))
      {
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* name = ":1.7";
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        dbus_message_set_serial(reply, 1);
        char* bytes = nullptr;
        int length = 0;
        if (dbus_message_marshal(reply, &bytes, &length))
        {
          answer.assign(bytes, static_cast<size_t>(length));
          dbus_free(bytes);
        }
        dbus_message_unref(reply);
        dbus_message_unref(call);
        if (!SendAll(connection, answer.data(), answer.size()))
          return;
        continue;
      }
      {
        const std::lock_guard<std::mutex> held(m_lock);
        answer = AnswerTo(call, m_plan);
      }
      dbus_message_unref(call);
      (void)SendAll(connection, answer.data(), answer.size());
      // The bus goes away after its answer: a call still waiting learns so
      // at once, rather than at its time-out.
      ::shutdown(connection, SHUT_RDWR);
      return;
    }
  }

  std::string m_path;
  int m_socket = -1;
  std::thread m_thread;
  std::mutex m_lock;
  SPlan m_plan; // guarded by m_lock
  std::atomic<int> m_served{0};
};

int OpenDescriptors()
{
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd"))
  {
    while (::readdir(folder) != nullptr)
      ++count;
    ::closedir(folder);
  }
  return count;
}

bool IsPrintable(const std::string& text)
{
  if (text.empty())
    return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return false;
  return dbus_validate_utf8(text.c_str(), nullptr);
}

bool MeansNoPortal(const std::string& name)
{
  for (const char* each : {DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_NO_REPLY,
                           DBUS_ERROR_TIMEOUT, DBUS_ERROR_TIMED_OUT, DBUS_ERROR_DISCONNECTED, DBUS_ERROR_NO_SERVER})
    if (name == each)
      return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  // Never destroyed: its thread still listens while the process ends.
  static CHostileBus& bus = *new CHostileBus();
  if (!bus.IsUp())
    return 0;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.GetAddress().c_str(), 1);
  const SPlan plan = PlanOf(data, size);
  bus.Set(plan);

  const int descriptors = OpenDescriptors();
  const int served = bus.GetServed();
  const auto started = std::chrono::steady_clock::now();
  const COpenReport report = CDesktopPortal::OpenURI("https://example.org/manual");
  const auto took = std::chrono::steady_clock::now() - started;
  KORVA_FUZZ_CHECK(took < std::chrono::milliseconds(CDesktopPortal::kReplyTimeoutMs + 1000));
  // The bus's side of the connection is closed by its thread: counted once
  // it is.
  for (int wait = 0; wait < 1000 && bus.GetServed() == served; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  KORVA_FUZZ_CHECK(OpenDescriptors() == descriptors);
  KORVA_FUZZ_CHECK(report.opened || IsPrintable(report.failure));
  if (!plan.flips.empty())
    return 0;
  switch (plan.answer)
  {
  case kReturn:
    KORVA_FUZZ_CHECK(report.opened);
    break;
  case kError:
  {
    const std::string name =
        dbus_validate_error_name(plan.errorName.c_str(), nullptr) ? plan.errorName : std::string(DBUS_ERROR_FAILED);
    KORVA_FUZZ_CHECK(!report.opened);
    KORVA_FUZZ_CHECK(report.failure == (MeansNoPortal(name) ? std::string(Korva::System::kNoDesktopPortal)
                                                            : "the desktop portal answered " + name));
    break;
  }
  case kOtherReturn:
  case kSignal:
    KORVA_FUZZ_CHECK(!report.opened);
    break;
  default:
    break;
  }
  return 0;
}
