#pragma once

#include "Korva/Containers/IConstValueIterator.h"

#include <dirent.h>
#include <string>

namespace Korva::System {
// Walks the entry names of one folder in the order the system lists them,
// "." and ".." included. A folder that cannot be opened has no entries.
class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
  explicit CDirectoryWalker(const char* path);
  ~CDirectoryWalker() override;
  CDirectoryWalker(const CDirectoryWalker&) = delete;
  CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;

  bool IsDone() const override { return m_folder == nullptr; }
  void Close() override;
  void Start() override;
  void Next() override;
  // The current entry's name, null when there is none.
  const char* GetCurrent() const override { return m_current ? m_current->d_name : nullptr; }

  // Whether the current entry is a folder (a symbolic link is not).
  virtual bool IsFolder() const;

private:
  void ReadEntry();

  DIR* m_folder = nullptr;
  const dirent* m_current = nullptr;
  std::string m_path;
};
} // namespace Korva::System
