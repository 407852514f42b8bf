/*
 * Reads a folder's whole listing into an array, sorts it and then hands the names out one by one.
 * Start does the listing and sorting; before it runs the cursor sits at the end, so the walk
 * counts as done. Next moves only the cursor, so changes on disk show up after another Start.
 */
#include "Korva/System/Files/CSortedDirectoryWalker.h"

#include "Korva/System/Files/CDirectoryWalker.h"

#include <algorithm>
#include <cstring>

namespace Korva::System {
namespace {
int LastDot(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot == nullptr ? -1 : static_cast<int>(dot - name);
}

bool BeforeByBaseName(const std::string& x, int dx, const std::string& y, int dy)
{
  // A name without a dot has position -1, which makes n negative, and then the whole names are
  // compared.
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
  {
    const char* name = walker.GetCurrent();
    m_entries.push_back({name, LastDot(name), walker.IsFolder()});
  }
  // Stable: entries that compare equal keep the listing's order.
  if (m_order == kByBaseName)
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SEntry& x, const SEntry& y) {
      return BeforeByBaseName(x.name, x.lastDot, y.name, y.lastDot);
    });
  else
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const SEntry& x, const SEntry& y) { return std::strcmp(x.name.c_str(), y.name.c_str()) < 0; });
  // Refilling the array invalidates the old iterator, so the cursor is set last.
  m_cursor = m_entries.begin();
}

void CSortedDirectoryWalker::Next()
{
  if (!IsDone())
    ++m_cursor;
}
} // namespace Korva::System
