#include "Korva/System/Processes/CAddressSpaceSnapshot.h"

#include "Korva/System/Threads/RealtimeScope.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace Korva::System {

CAddressSpaceSnapshot CAddressSpaceSnapshot::Take()
{
  KORVA_ASSERT_NOT_REALTIME("CAddressSpaceSnapshot::Take");
  CAddressSpaceSnapshot snapshot;
  snapshot.m_ranges = ReadWritableAnonymousRanges();
  snapshot.m_taken = true;
  return snapshot;
}

std::vector<CAddressSpaceSnapshot::SRange> CAddressSpaceSnapshot::ReadWritableAnonymousRanges()
{
  std::vector<SRange> ranges;
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr)
    return ranges;
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr)
  {
    unsigned long begin = 0;
    unsigned long end = 0;
    char permissions[8] = {};
    unsigned long inode = 0;
    int pathStart = 0;
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &begin, &end, permissions, &inode, &pathStart) < 4)
      continue;
    // Private, writable and backed by no file; of the named ones only the
    // heap (a stack or the kernel's pages are not ours to fill).
    const char* path = line + pathStart;
    const bool unnamed = *path == '\n' || *path == '\0';
    if (std::strcmp(permissions, "rw-p") != 0 || inode != 0 || !(unnamed || std::strncmp(path, "[heap]", 6) == 0))
      continue;
    ranges.push_back({begin, end});
  }
  std::fclose(maps);
  return ranges;
}

template <class TPopulate>
void CAddressSpaceSnapshot::ForEachNewPart(const SRange& range, TPopulate populate) const
{
  std::uintptr_t from = range.begin;
  auto known = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.begin,
                                [](const SRange& before, std::uintptr_t address) { return before.end <= address; });
  for (; known != m_ranges.end() && known->begin < range.end && from < range.end; ++known)
  {
    if (known->begin > from)
      populate(from, known->begin);
    from = std::max(from, known->end);
  }
  if (from < range.end)
    populate(from, range.end);
}

std::size_t CAddressSpaceSnapshot::MakeNewMemoryResident(std::size_t maxPartBytes) const
{
  KORVA_ASSERT_NOT_REALTIME("CAddressSpaceSnapshot::MakeNewMemoryResident");
  if (!m_taken)
    return 0;
  std::size_t resident = 0;
  for (const SRange& range : ReadWritableAnonymousRanges())
    ForEachNewPart(range, [&](std::uintptr_t begin, std::uintptr_t end) {
      const std::size_t bytes = end - begin;
      // Faulted in as if written, the contents kept: other threads may be
      // using parts of it already. A system without the call (before Linux
      // 5.14) leaves the memory as it is.
      if (bytes <= maxPartBytes && madvise(reinterpret_cast<void*>(begin), bytes, MADV_POPULATE_WRITE) == 0)
        resident += bytes;
    });
  return resident;
}

} // namespace Korva::System
