#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TIConnect.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Processes/COpenReport.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// The command of FUNCTION_INVOKE_ACTION function="OpenUrl": opens the
// current text of its string with the desktop's default handler.
//
// Only web addresses are opened: a skin is outside data, and a file path
// or another scheme handed to the desktop opener could start any program
// the desktop associates with it. Anything but an "http://" or "https://"
// address (scheme in any case) is refused with a message in the log. The
// opener receives the address as one argument, never read by a shell nor
// as an option. A plug-in inside a host starts no programs: there the
// desktop portal opens the address, and when none answers or it refuses,
// the log says why.
//
// Model thread only; Execute waits for the opener to return.
class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand,
                                       public virtual Core::IDisconnect,
                                       public virtual Core::TIConnect<DataModel::IConstCaptureString>
{
public:
  // Opens url with the default application; the report says why not.
  using Opener = System::COpenReport (*)(const char* url);

  // log may be null; the default opener is the system's.
  explicit COpenUrlFunctionWrapperCommand(Core::IMessageLog* log, Opener opener = nullptr);
  COpenUrlFunctionWrapperCommand(const COpenUrlFunctionWrapperCommand&) = delete;
  COpenUrlFunctionWrapperCommand& operator=(const COpenUrlFunctionWrapperCommand&) = delete;

  void Execute() override;
  // Not owned.
  void Connect(DataModel::IConstCaptureString& url) override { m_url = &url; }
  void Disconnect() override { m_url = nullptr; }

  static bool IsWebAddress(const char* url);
  // Replaces the system opener for every command made afterwards without
  // one of its own (null restores the system's): for hosts that open
  // addresses their own way, and for the fuzzer, which must never start a
  // program. Set it before models are built; not thread-safe.
  static void SetProcessOpener(Opener opener);

private:
  DataModel::IConstCaptureString* m_url = nullptr; // not owned
  Core::IMessageLog* m_log;                        // not owned
  Opener m_opener;
};
} // namespace Korva::AppEngine
