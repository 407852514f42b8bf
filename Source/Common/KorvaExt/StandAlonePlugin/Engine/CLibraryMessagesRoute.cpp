/*
 * Turns the ALSA and JACK callbacks into single log lines: each handler ends in Forward, which
 * puts the library's name in front and passes the line to the log in s_log. That pointer is static
 * because the handlers are plain functions with no object to reach.
 */
#include "KorvaExt/StandAlonePlugin/Engine/CLibraryMessagesRoute.h"

#include "Korva/Core/IMessageLog.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace KorvaExt::StandAlonePlugin {
std::atomic<Korva::Core::IMessageLog*> CLibraryMessagesRoute::s_log{nullptr};

namespace {
// ALSA's form: where the message comes from, then a printf format.
void OnAlsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  char whole[768];
  // Null names print as empty, and an error code of 0 adds no suffix. Text beyond a buffer's size
  // is cut.
  std::snprintf(whole, sizeof whole, "%s:%d:(%s) %s%s%s", file != nullptr ? file : "", line,
                function != nullptr ? function : "", text, error != 0 ? ": " : "", error != 0 ? snd_strerror(error) : "");
  CLibraryMessagesRoute::Forward("ALSA", whole);
}

void OnJackMessage(const char* text)
{
  CLibraryMessagesRoute::Forward("JACK", text);
}
} // namespace

CLibraryMessagesRoute::CLibraryMessagesRoute(Korva::Core::IMessageLog& log)
{
  // The log is stored before the first handler is set, so a message arriving during the set-up
  // already finds it.
  s_log.store(&log);
  snd_lib_error_set_handler(&OnAlsaError);
  jack_set_error_function(&OnJackMessage);
  jack_set_info_function(&OnJackMessage);
}

// A null handler is each library's own printing.
CLibraryMessagesRoute::~CLibraryMessagesRoute()
{
  // The reverse order of the constructor: handlers first, then the pointer, whose null makes
  // Forward drop the line.
  snd_lib_error_set_handler(nullptr);
  jack_set_error_function(nullptr);
  jack_set_info_function(nullptr);
  s_log.store(nullptr);
}

void CLibraryMessagesRoute::Forward(const char* library, const char* text)
{
  Korva::Core::IMessageLog* log = s_log.load();
  if (log == nullptr || text == nullptr)
    return;
  char line[1024];
  std::snprintf(line, sizeof line, "%s: %s", library, text);
  const size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n')
    line[length - 1] = '\0';
  log->AddMessage(Korva::Core::IMessageLog::kInfo, line, kLibraryLevel);
}

} // namespace KorvaExt::StandAlonePlugin
