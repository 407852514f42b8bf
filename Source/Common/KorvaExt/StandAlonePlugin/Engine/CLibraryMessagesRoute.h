#pragma once

#include <atomic>

namespace Korva::Core {
class IMessageLog;
}

namespace KorvaExt::StandAlonePlugin {

// While it lives, what ALSA and JACK print of their own (the errors of
// probing the cards, "Cannot connect to server socket") goes to the
// program's log as information of detail level kLibraryLevel, in place of
// the standard error stream. These are process-wide handlers of the two
// libraries: only the standalone program makes one, before the devices are
// opened, and at most one at a time; its end gives the libraries their own
// printing back.
//
// Threads: made and deleted on the main thread; the handlers run on any
// thread the libraries report from (JACK's own threads among them) and
// only pass the line on to the log, which must take messages from any
// thread.
class CLibraryMessagesRoute
{
public:
  static constexpr unsigned kLibraryLevel = 2;

  explicit CLibraryMessagesRoute(Korva::Core::IMessageLog& log);
  ~CLibraryMessagesRoute();
  CLibraryMessagesRoute(const CLibraryMessagesRoute&) = delete;
  CLibraryMessagesRoute& operator=(const CLibraryMessagesRoute&) = delete;

  // A library's line as the log gets it ("ALSA: ..."); text may end in a newline.
  static void Forward(const char* library, const char* text);

private:
  static std::atomic<Korva::Core::IMessageLog*> s_log;
};

} // namespace KorvaExt::StandAlonePlugin
