#pragma once

#include "Korva/Containers/IConstValueIterator.h"

#include <string>
#include <vector>

namespace Korva::System {
// Walks the entries of one folder ("." and ".." included) read at Start and
// sorted. Order kByBaseName compares the names up to the shorter of their
// last dots, a shorter base first when those agree, so "a.txt" comes before
// "a-b.txt"; any other order compares whole names byte by byte. Entries that
// compare equal keep the listing's order.
class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
  enum EOrder
  {
    kByBaseName = 1
  };

  CSortedDirectoryWalker(const char* path, int order);
  ~CSortedDirectoryWalker() override = default;
  CSortedDirectoryWalker(const CSortedDirectoryWalker&) = delete;
  CSortedDirectoryWalker& operator=(const CSortedDirectoryWalker&) = delete;

  bool IsDone() const override { return m_cursor == m_entries.end(); }
  void Close() override { m_cursor = m_entries.end(); }
  void Start() override;
  void Next() override;
  // The current entry's name, null when done.
  const char* GetCurrent() const override { return IsDone() ? nullptr : m_cursor->name.c_str(); }

  bool IsFolder() const { return !IsDone() && m_cursor->isFolder; }

private:
  // A folder of the scan holds hundreds of entries: they sit in one array,
  // each with its last dot found once, not at every comparison.
  struct SEntry
  {
    std::string name;
    int lastDot; // -1 for none
    bool isFolder;
  };

  std::vector<SEntry> m_entries;
  std::vector<SEntry>::const_iterator m_cursor = m_entries.end();
  std::string m_path;
  int m_order;
};
} // namespace Korva::System
