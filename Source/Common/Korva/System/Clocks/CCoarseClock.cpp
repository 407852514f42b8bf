#include "Korva/System/Clocks/CCoarseClock.h"

#include <dlfcn.h>

namespace Korva::System {
namespace {
using TReadClock = int (*)(clockid_t, timespec*);

// The names the kernel gives its clock_gettime in the vDSO, by architecture.
struct SVdsoEntry
{
  const char* name;
  const char* version;
};
constexpr SVdsoEntry kVdsoEntries[] = {
    {"__vdso_clock_gettime", "LINUX_2.6"},       // x86-64
    {"__kernel_clock_gettime", "LINUX_2.6.39"}, // arm64
};

// The loader lists the vDSO as an object already loaded under this name;
// RTLD_NOLOAD never loads a file of that name from the disk.
TReadClock FindVdsoEntry()
{
  void* vdso = dlopen("linux-vdso.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (vdso == nullptr)
    return nullptr;
  for (const SVdsoEntry& entry : kVdsoEntries)
    if (void* found = dlvsym(vdso, entry.name, entry.version))
      return reinterpret_cast<TReadClock>(found);
  return nullptr;
}

// An entry that does not answer the coarse clock (a kernel without it) is
// not used: the C library's call then makes the system call itself.
TReadClock CheckedVdsoEntry()
{
  TReadClock entry = FindVdsoEntry();
  timespec now{};
  return entry != nullptr && entry(CLOCK_MONOTONIC_COARSE, &now) == 0 ? entry : nullptr;
}

// The vDSO stays where it is for the life of the process.
TReadClock VdsoEntry()
{
  static const TReadClock entry = CheckedVdsoEntry();
  return entry;
}
} // namespace

CCoarseClock::CCoarseClock()
{
  TReadClock entry = VdsoEntry();
  m_direct = entry != nullptr;
  m_read = m_direct ? entry : &clock_gettime;
}
} // namespace Korva::System
