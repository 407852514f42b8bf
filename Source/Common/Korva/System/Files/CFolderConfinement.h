#pragma once

#include <string>
#include <vector>

namespace Korva::System {
// The folders a shared document (a skin, its scripts) may read from, and the
// one question every reader of such a document asks: does this file lie in
// one of them? Both sides are compared resolved, as the file system will
// open them: "." and ".." are gone and every symbolic link is followed
// (realpath), so neither "a/../../x" nor a link inside a folder that points
// out of it gets through. A path whose end does not exist yet is resolved as
// far as it exists, the rest taken by its text.
//
// Threads: a confinement is built on one thread and may then be asked from
// any; it holds no lock and changes only through Add and Clear.
class CFolderConfinement
{
public:
  // A folder whose files may be read; a relative or empty one is ignored.
  void Add(const char* folder);
  void Clear() { m_folders.clear(); }
  bool IsEmpty() const { return m_folders.empty(); }
  // Whether path (absolute) names a file strictly inside one of the folders.
  // A relative path, an empty one or one holding a NUL never does.
  bool Contains(const char* path) const;
  // The folders resolved, each ending with '/'.
  const std::vector<std::string>& GetFolders() const { return m_folders; }

  // path resolved as described above, or "" when it is not absolute.
  static std::string Resolve(const char* path);

private:
  std::vector<std::string> m_folders;
};
} // namespace Korva::System
