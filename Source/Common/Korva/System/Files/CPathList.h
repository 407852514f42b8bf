#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/System/Files/IFindFileCheck.h"

#include <string>
#include <vector>

namespace Korva::System {
// An ordered list of folders in which relative paths are looked up (skin
// search paths, plug-in folders).
class CPathList
{
public:
  // Splits text at separator, normalises each item and appends the
  // non-empty ones.
  void AddPaths(const char* text, char separator);

  bool IsEmpty() const { return m_paths.empty(); }
  int GetCount() const { return static_cast<int>(m_paths.size()); }
  // Null for an empty list; the first folder for an index out of range.
  const char* GetPath(int index) const;

  // Resolves a relative path against the hinted folder first, then the
  // others in order; with mustExist only where the file exists. The taken
  // folder's index is returned and path becomes absolute; -1 leaves path
  // as it was (absolute paths are not looked up).
  int FindFile(Core::CCharString& path, bool mustExist, int hintIndex) const;
  // The index of the first folder that contains path, which then becomes
  // relative to it; -1 when none does.
  int IndexOf(Core::CCharString& path) const;
  // As IndexOf, with the folders compared without regard to case (lists
  // written by hand, "/users/x" for "/Users/x"); a path that is one of the
  // folders becomes empty and gives its index.
  int MakeRelative(Core::CCharString& path) const;
  // Searches the folders (the hinted one first) for the package named by the
  // file name of name; on success name becomes its full path.
  int FindPackage(Core::CCharString& name, int hintIndex, bool recursive, IFindFileCheck* check) const;

private:
  bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
  // The hinted folder first when valid, then the others in order.
  std::vector<int> SearchOrder(int hintIndex) const;

  std::vector<std::string> m_paths;
};
} // namespace Korva::System
