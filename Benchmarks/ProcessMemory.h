// The process's resident memory, for benchmarks that report growth per cycle.
#pragma once

#include <unistd.h>

#include <fstream>

namespace Korva::Benchmarks {

inline long ResidentKilobytes()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace Korva::Benchmarks
