/*
 * Writes messages as lines to a file that AddMessage opens on first use and the destructor closes.
 * Each message passes through opening, writing, noting its type and an optional flush; a failure
 * there only sets m_writeError, and the type is noted regardless. With an empty path nothing is
 * opened and no error is set.
 */
#include "Korva/CoreUtilities/CFileMessageLog.h"

#include <cerrno>
#include <sys/stat.h>

namespace Korva::CoreUtilities {
namespace {
// Creates the folder that holds filePath and all its missing parents, private
// to the user like every folder the framework creates. Failures show up when
// the file itself is opened.
void CreateParentFolders(const std::string& filePath)
{
  const std::string::size_type lastSlash = filePath.rfind('/');
  if (lastSlash == std::string::npos || lastSlash == 0)
    return;
  const std::string folder = filePath.substr(0, lastSlash);
  // For /a/b/log.txt the folder is /a/b, so /a and then /a/b are created; once find returns npos,
  // substr yields the whole folder and the loop ends after it.
  for (std::string::size_type next = folder.find('/', 1);; next = folder.find('/', next + 1))
  {
    const std::string prefix = folder.substr(0, next);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return;
    if (next == std::string::npos)
      return;
  }
}
} // namespace

CFileMessageLog::CFileMessageLog(const char* filePath) : m_path(filePath ? filePath : "") {}

CFileMessageLog::~CFileMessageLog()
{
  if (m_file)
    std::fclose(m_file);
}

void CFileMessageLog::AddMessage(int type, const char* text, unsigned /*level*/)
{
  // Must come before m_hasMessages is set, because opening resets it. A failed open leaves m_file
  // null, so the next message tries again.
  OpenIfNeeded();
  m_hasMessages = true;
  m_line = text ? text : "";
  if (m_file)
    WriteLine();
  else if (!m_path.empty())
    m_writeError = true;
  NoteType(type);
  FlushIfNeeded();
}

void CFileMessageLog::OpenIfNeeded()
{
  if (m_file || m_path.empty())
    return;
  CreateParentFolders(m_path);
  m_file = std::fopen(m_path.c_str(), m_append ? "a" : "w");
  m_hasMessages = false;
  m_unflushed = false;
}

void CFileMessageLog::WriteLine()
{
  if (std::fprintf(m_file, "%s\n", m_line.c_str()) < 0)
    m_writeError = true;
  m_unflushed = true;
}

void CFileMessageLog::FlushIfNeeded()
{
  if (!m_flushAfterEachMessage || !m_unflushed || !m_file)
    return;
  if (std::fflush(m_file) != 0)
    m_writeError = true;
  m_unflushed = false;
}

void CFileMessageLog::NoteType(int type)
{
  switch (type)
  {
  case kError: m_errorSeen = true; break;
  case kWarning: m_warningSeen = true; break;
  case kInfo: m_infoSeen = true; break;
  default: break;
  }
}
} // namespace Korva::CoreUtilities
