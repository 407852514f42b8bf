#include "Korva/System/Files/CDirectoryWalker.h"

#include <sys/stat.h>

namespace Korva::System {
CDirectoryWalker::CDirectoryWalker(const char* path) : m_path(path ? path : "") {}

CDirectoryWalker::~CDirectoryWalker()
{
  Close();
}

void CDirectoryWalker::Close()
{
  if (m_folder)
    ::closedir(m_folder);
  m_folder = nullptr;
  m_current = nullptr;
}

void CDirectoryWalker::Start()
{
  Close();
  m_folder = ::opendir(m_path.c_str());
  if (m_folder)
    ReadEntry();
}

void CDirectoryWalker::Next()
{
  if (!IsDone())
    ReadEntry();
}

void CDirectoryWalker::ReadEntry()
{
  m_current = ::readdir(m_folder);
  if (!m_current)
    Close();
}

bool CDirectoryWalker::IsFolder() const
{
  if (!m_current)
    return false;
  if (m_current->d_type != DT_UNKNOWN)
    return m_current->d_type == DT_DIR;
  // Some file systems leave the type to a separate look-up.
  struct stat info = {};
  const std::string full = m_path + "/" + m_current->d_name;
  return ::lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace Korva::System
