#pragma once

#include "Support/TestFolder.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace Korva::Testing {

// A tmpfs of a few kilobytes mounted on a fresh folder, for the tests of
// what a full (or, read-only, an unwritable) disk does to the writers.
// Mounting needs root: IsMounted tells the test to skip without it. The
// file system goes with the object, whatever was left on it.
class CSmallDisk
{
public:
  explicit CSmallDisk(size_t bytes, bool readOnly = false) : m_path(m_folder.Join("disk"))
  {
    ::mkdir(m_path.c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                        options.c_str()) == 0;
  }
  ~CSmallDisk()
  {
    if (m_mounted)
      ::umount2(m_path.c_str(), MNT_DETACH);
  }
  CSmallDisk(const CSmallDisk&) = delete;
  CSmallDisk& operator=(const CSmallDisk&) = delete;

  bool IsMounted() const { return m_mounted; }
  const std::string& GetPath() const { return m_path; }
  std::string Join(const std::string& name) const { return m_path + "/" + name; }

private:
  CTestFolder m_folder;
  std::string m_path;
  bool m_mounted = false;
};

} // namespace Korva::Testing
