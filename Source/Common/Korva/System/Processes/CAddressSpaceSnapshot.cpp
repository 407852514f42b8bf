#include "Korva/System/Processes/CAddressSpaceSnapshot.h"

#include "Korva/System/Threads/RealtimeScope.h"

#include <sys/mman.h>
#include <unistd.h>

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

namespace {

std::uintptr_t PageSize()
{
  static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A larger mapping is a reserve (a sanitizer's shadow, a runtime's heap
// reserve, terabytes of address space mostly never backed): it is not
// looked at, for its flags alone would take a byte per page.
constexpr std::uintptr_t kMaxWatchedMappingBytes = std::uintptr_t{1} << 30;

} // namespace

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
    if (std::strcmp(permissions, "rw-p") != 0 || inode != 0 || !(unnamed || std::strncmp(path, "[heap]", 6) == 0) ||
        end - begin > kMaxWatchedMappingBytes)
      continue;
    SRange range{begin, end, std::vector<unsigned char>((end - begin) / PageSize(), 0)};
    // A range gone meanwhile reads as not resident.
    (void)mincore(reinterpret_cast<void*>(begin), end - begin, range.resident.data());
    ranges.push_back(std::move(range));
  }
  std::fclose(maps);
  return ranges;
}

bool CAddressSpaceSnapshot::IsDue(std::uintptr_t address, bool residentNow, std::size_t& known) const
{
  while (known < m_ranges.size() && m_ranges[known].end <= address)
    ++known;
  if (known == m_ranges.size() || m_ranges[known].begin > address)
    return true;
  const SRange& before = m_ranges[known];
  const bool residentBefore = (before.resident[(address - before.begin) / PageSize()] & 1) != 0;
  return residentBefore && !residentNow;
}

std::size_t CAddressSpaceSnapshot::MakeNewMemoryResident(std::size_t maxRunBytes) const
{
  KORVA_ASSERT_NOT_REALTIME("CAddressSpaceSnapshot::MakeNewMemoryResident");
  if (!m_taken)
    return 0;
  std::size_t made = 0;
  // Faulted in as if written, the contents kept: other threads may be using
  // parts of it already. A system without the call (before Linux 5.14)
  // leaves the memory as it is.
  const auto populate = [&](std::uintptr_t begin, std::uintptr_t end) {
    if (end > begin && end - begin <= maxRunBytes &&
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
      made += end - begin;
  };
  std::size_t known = 0;
  for (const SRange& range : ReadWritableAnonymousRanges())
  {
    std::uintptr_t runBegin = range.begin;
    for (std::uintptr_t address = range.begin; address < range.end; address += PageSize())
    {
      const bool residentNow = (range.resident[(address - range.begin) / PageSize()] & 1) != 0;
      if (IsDue(address, residentNow, known) && !residentNow)
        continue;
      populate(runBegin, address);
      runBegin = address + PageSize();
    }
    populate(runBegin, range.end);
  }
  return made;
}

} // namespace Korva::System
