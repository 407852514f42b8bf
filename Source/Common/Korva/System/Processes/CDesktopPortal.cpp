#include "Korva/System/Processes/CDesktopPortal.h"

#include <dbus/dbus.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Korva::System {
namespace {
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalObject[] = "/org/freedesktop/portal/desktop";
constexpr char kOpenURIInterface[] = "org.freedesktop.portal.OpenURI";
// The caller's window is not known here; the portal then places its dialogs
// (an application chooser) on its own.
constexpr char kNoParentWindow[] = "";

using CClock = std::chrono::steady_clock;

COpenReport Failed(std::string why)
{
  return {false, std::move(why)};
}

struct CMessageRelease
{
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using CMessagePointer = std::unique_ptr<DBusMessage, CMessageRelease>;

class CScopedError
{
public:
  CScopedError() { dbus_error_init(&m_error); }
  ~CScopedError() { dbus_error_free(&m_error); }
  CScopedError(const CScopedError&) = delete;
  CScopedError& operator=(const CScopedError&) = delete;

  DBusError* Get() { return &m_error; }
  bool IsSet() const { return dbus_error_is_set(&m_error); }
  const char* GetName() const { return m_error.name; }

private:
  DBusError m_error;
};

class CScopedDescriptor
{
public:
  explicit CScopedDescriptor(int descriptor) : m_descriptor(descriptor) {}
  ~CScopedDescriptor()
  {
    if (m_descriptor >= 0)
      ::close(m_descriptor);
  }
  CScopedDescriptor(const CScopedDescriptor&) = delete;
  CScopedDescriptor& operator=(const CScopedDescriptor&) = delete;

  int Get() const { return m_descriptor; }

private:
  int m_descriptor;
};

// The session bus's address: the environment's, else the user's bus socket
// in the runtime folder, where libdbus itself looks next. Its last resort
// after that, "autolaunch:", starts a program, so it is never reached.
std::string SessionBusAddress()
{
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
    return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0')
    return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info = {};
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::getuid())
    return {};
  char* escaped = dbus_address_escape_value(socket.c_str());
  if (escaped == nullptr)
    return {};
  std::string address = std::string("unix:path=") + escaped;
  dbus_free(escaped);
  return address;
}

// Whether every address in the list is a local socket. The "unixexec:",
// "autolaunch:" and "launchd:" ways start or ask for programs, which a guest
// never does; a TCP connect is made before any timeout applies and may hang
// far longer, and carries no descriptors to the portal anyway.
bool ReachesTheBusOverLocalSockets(const std::string& address)
{
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  CScopedError error;
  if (address.empty() || !dbus_parse_address(address.c_str(), &entries, &count, error.Get()))
    return false;
  bool sockets = count > 0;
  for (int index = 0; index < count; ++index)
  {
    const char* method = dbus_address_entry_get_method(entries[index]);
    sockets = sockets && std::strcmp(method, "unix") == 0;
  }
  dbus_address_entries_free(entries);
  return sockets;
}

int MillisecondsLeft(CClock::time_point deadline)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CClock::now()).count();
  return left < 1 ? 1 : static_cast<int>(left < INT_MAX ? left : INT_MAX);
}

// Sends the call and waits for its answer until the deadline; null with the
// error set when none came.
CMessagePointer Call(DBusConnection* connection, DBusMessage* call, CClock::time_point deadline, CScopedError& error)
{
  return CMessagePointer(
      dbus_connection_send_with_reply_and_block(connection, call, MillisecondsLeft(deadline), error.Get()));
}

// A connection to the session bus of its own for one call, closed and
// released with the object.
class CPrivateBusConnection
{
public:
  explicit CPrivateBusConnection(CClock::time_point deadline) { Open(deadline); }
  ~CPrivateBusConnection()
  {
    if (m_connection == nullptr)
      return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
  CPrivateBusConnection(const CPrivateBusConnection&) = delete;
  CPrivateBusConnection& operator=(const CPrivateBusConnection&) = delete;

  // Null when there is no bus, or it did not answer in time.
  DBusConnection* Get() const { return m_connection; }

private:
  void Open(CClock::time_point deadline)
  {
    const std::string address = SessionBusAddress();
    if (!ReachesTheBusOverLocalSockets(address))
      return;
    CScopedError error;
    m_connection = dbus_connection_open_private(address.c_str(), error.Get());
    if (m_connection == nullptr)
      return;
    // A bus that goes away must not end the host's process.
    dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    if (!SayHello(deadline))
    {
      dbus_connection_close(m_connection);
      dbus_connection_unref(m_connection);
      m_connection = nullptr;
    }
  }

  // The bus takes calls only after Hello. dbus_bus_register would wait for
  // its answer up to libdbus's default of 25 s; this waits until the deadline.
  bool SayHello(CClock::time_point deadline)
  {
    const CMessagePointer hello(
        dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    CScopedError error;
    return hello != nullptr && Call(m_connection, hello.get(), deadline, error) != nullptr;
  }

  DBusConnection* m_connection = nullptr;
};

// Whether the bus's error says that no portal took the call.
bool NoPortalAnswered(const char* errorName)
{
  for (const char* name : {DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_NO_REPLY,
                           DBUS_ERROR_TIMEOUT, DBUS_ERROR_TIMED_OUT, DBUS_ERROR_DISCONNECTED, DBUS_ERROR_NO_SERVER})
    if (std::strcmp(errorName, name) == 0)
      return true;
  return false;
}

// What the item is handed to the portal as, besides the parent window and
// the empty options.
class IItemArgument
{
public:
  virtual ~IItemArgument() = default;
  virtual bool Append(DBusMessageIter& arguments) const = 0;
  virtual bool CanBeSentOver(DBusConnection* connection) const = 0;
};

class CStringArgument final : public IItemArgument
{
public:
  explicit CStringArgument(const char* text) : m_text(text) {}
  bool Append(DBusMessageIter& arguments) const override
  {
    return dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &m_text);
  }
  bool CanBeSentOver(DBusConnection*) const override { return true; }

private:
  const char* m_text;
};

class CDescriptorArgument final : public IItemArgument
{
public:
  explicit CDescriptorArgument(int descriptor) : m_descriptor(descriptor) {}
  // The message keeps a copy of the descriptor of its own.
  bool Append(DBusMessageIter& arguments) const override
  {
    return dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UNIX_FD, &m_descriptor);
  }
  // Whether the bus agreed to carry descriptors when the connection began.
  bool CanBeSentOver(DBusConnection* connection) const override
  {
    return dbus_connection_can_send_type(connection, DBUS_TYPE_UNIX_FD);
  }

private:
  int m_descriptor;
};

CMessagePointer MakeCall(const char* method, const IItemArgument& item)
{
  CMessagePointer call(dbus_message_new_method_call(kPortalService, kPortalObject, kOpenURIInterface, method));
  if (call == nullptr)
    return nullptr;
  DBusMessageIter arguments;
  dbus_message_iter_init_append(call.get(), &arguments);
  const char* parent = kNoParentWindow;
  DBusMessageIter options;
  if (!dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &parent) || !item.Append(arguments) ||
      !dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options))
    return nullptr;
  if (!dbus_message_iter_close_container(&arguments, &options))
    return nullptr;
  return call;
}

// Calls the portal's method with the item and waits for its answer (the
// handle of the request the portal goes on with on its own).
COpenReport CallPortal(const char* method, const IItemArgument& item)
{
  const CClock::time_point deadline = CClock::now() + std::chrono::milliseconds(CDesktopPortal::kReplyTimeoutMs);
  const CPrivateBusConnection bus(deadline);
  if (bus.Get() == nullptr)
    return Failed(kNoDesktopPortal);
  if (!item.CanBeSentOver(bus.Get()))
    return Failed("the session bus cannot carry a file to the desktop portal");
  const CMessagePointer call = MakeCall(method, item);
  if (call == nullptr)
    return Failed("out of memory");
  CScopedError error;
  const CMessagePointer reply = Call(bus.Get(), call.get(), deadline, error);
  if (reply != nullptr)
    return {true, {}};
  if (!error.IsSet() || NoPortalAnswered(error.GetName()))
    return Failed(kNoDesktopPortal);
  return Failed(std::string("the desktop portal answered ") + error.GetName());
}

// A descriptor that names the item itself, links resolved: the portal reads
// nothing through it, it only learns which file is meant.
int OpenItem(const char* path, std::string& failure)
{
  if (path == nullptr || *path == '\0')
  {
    failure = "there is nothing to open";
    return -1;
  }
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
  const int descriptor = resolved != nullptr ? ::open(resolved.get(), O_PATH | O_CLOEXEC) : -1;
  if (descriptor < 0)
    failure = errno == ENOENT || errno == ENOTDIR ? std::string("there is no such file or folder")
                                                  : std::string("it cannot be reached: ") + std::strerror(errno);
  return descriptor;
}

COpenReport CallPortalWithItem(const char* method, const char* path)
{
  std::string failure;
  const CScopedDescriptor item(OpenItem(path, failure));
  if (item.Get() < 0)
    return Failed(failure);
  return CallPortal(method, CDescriptorArgument(item.Get()));
}
} // namespace

COpenReport CDesktopPortal::OpenURI(const char* uri)
{
  if (uri == nullptr || *uri == '\0')
    return Failed("there is nothing to open");
  // The bus carries UTF-8 only; libdbus would refuse the argument with a
  // warning on the standard error, which a guest never writes to.
  if (!dbus_validate_utf8(uri, nullptr))
    return Failed("the address is not valid UTF-8");
  return CallPortal("OpenURI", CStringArgument(uri));
}

COpenReport CDesktopPortal::OpenFile(const char* path)
{
  return CallPortalWithItem("OpenFile", path);
}

COpenReport CDesktopPortal::OpenDirectory(const char* path)
{
  return CallPortalWithItem("OpenDirectory", path);
}
} // namespace Korva::System
