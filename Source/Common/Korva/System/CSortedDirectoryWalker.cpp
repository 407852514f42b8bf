/*
 * Reads a folder's entries into a list in one go, sorts them by full or base name, and lets a
 * cursor walk the result, so the list stays as it was until Start reads again.
 */
#include "Korva/System/CSortedDirectoryWalker.h"

#include "Korva/System/CDirectoryWalker.h"

#include <algorithm>
#include <cstring>

namespace Korva::System {
namespace {
int LastDot(const std::string& name)
{
  const std::string::size_type dot = name.rfind('.');
  return dot == std::string::npos ? -1 : static_cast<int>(dot);
}

bool BeforeByBaseName(const std::string& x, const std::string& y)
{
  const int dx = LastDot(x);
  const int dy = LastDot(y);
  // -1 if either name has no dot, and then whole names are compared. "a.wav" and "a.b.wav" give 1
  // and 3, so one character is compared, ties, and the shorter base goes first.
  const int n = std::min(dx, dy);
  const int comparison =
      n < 0 ? std::strcmp(x.c_str(), y.c_str()) : std::strncmp(x.c_str(), y.c_str(), static_cast<size_t>(n));
  return comparison < 0 || (comparison == 0 && dx < dy);
}
} // namespace

CSortedDirectoryWalker::CSortedDirectoryWalker(const char* path, int order) : m_path(path ? path : ""), m_order(order)
{}

void CSortedDirectoryWalker::Start()
{
  m_entries.clear();
  CDirectoryWalker walker(m_path.c_str());
  for (walker.Start(); !walker.IsDone(); walker.Next())
    m_entries.push_back({walker.GetCurrent(), walker.IsFolder()});
  // A list sort is a stable merge sort.
  if (m_order == kByBaseName)
    m_entries.sort([](const SEntry& x, const SEntry& y) { return BeforeByBaseName(x.name, y.name); });
  else
    m_entries.sort([](const SEntry& x, const SEntry& y) { return std::strcmp(x.name.c_str(), y.name.c_str()) < 0; });
  // Set after sorting, which relinks nodes: an earlier iterator would follow its entry to wherever
  // it landed.
  m_cursor = m_entries.begin();
}

void CSortedDirectoryWalker::Next()
{
  if (!IsDone())
    ++m_cursor;
}
} // namespace Korva::System
