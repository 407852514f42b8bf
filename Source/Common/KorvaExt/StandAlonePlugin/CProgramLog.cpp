#include "KorvaExt/StandAlonePlugin/CProgramLog.h"

#include "KorvaExt/StandAlonePlugin/Engine/CLibraryMessagesRoute.h"
#include "Platform/CoreFoundation/UnicodeText.h"

#include <fcntl.h>
#include <unistd.h>

namespace KorvaExt::StandAlonePlugin {

CProgramLog::~CProgramLog() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (m_file != nullptr)
    std::fclose(m_file);
}

void CProgramLog::OpenFile(const std::string& path)
{
  m_lock.Lock();
  if (m_file == nullptr)
  {
    // Not inherited by the programs the standalone starts (the scanner).
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0)
    {
      m_file = ::fdopen(descriptor, "a");
      if (m_file == nullptr)
        ::close(descriptor);
    }
  }
  m_lock.Unlock();
}

void CProgramLog::AddMessage(int type, const char* text, unsigned level)
{
  static const char* const kKinds[] = {"error", "warning", "info"};
  const char* kind = type >= 0 && type <= 2 ? kKinds[type] : "message";
  // A message may name a file whose name is not UTF-8: the log stays text
  // that an editor or a terminal shows, the name's stray bytes as U+FFFD.
  const std::string line = Korva::Platform::ReplaceIllFormedUTF8(text != nullptr ? text : "");
  m_lock.Lock();
  if (level < CLibraryMessagesRoute::kLibraryLevel)
    std::fprintf(stderr, "%s: %s\n", kind, line.c_str());
  if (m_file != nullptr)
  {
    std::fprintf(m_file, "%s: %s\n", kind, line.c_str());
    std::fflush(m_file);
  }
  m_lock.Unlock();
}

} // namespace KorvaExt::StandAlonePlugin
