// The process's resident memory, for benchmarks that report growth per cycle.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <type_traits>

namespace Korva::Benchmarks {

inline long ResidentKilobytes()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The C heap in use, the blocks malloc maps on their own (the large ones)
// included.
inline double HeapKilobytes()
{
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

// Runs measure in a child process of its own (a heap and resident set
// nothing else touched) and answers the figures it sent back; the default
// figures when the child could not be made or did not answer.
template <class TFigures, class TMeasure>
TFigures MeasureInChild(TMeasure measure)
{
  static_assert(std::is_trivially_copyable_v<TFigures>, "the figures cross a pipe");
  TFigures figures{};
  int ends[2];
  if (pipe(ends) != 0)
    return figures;
  const pid_t child = fork();
  if (child == 0)
  {
    close(ends[0]);
    const TFigures measured = measure();
    const ssize_t written = write(ends[1], &measured, sizeof(measured));
    _exit(written == static_cast<ssize_t>(sizeof(measured)) ? 0 : 1);
  }
  close(ends[1]);
  if (child > 0)
  {
    if (read(ends[0], &figures, sizeof(figures)) != static_cast<ssize_t>(sizeof(figures)))
      figures = TFigures{};
    int status = 0;
    waitpid(child, &status, 0);
  }
  close(ends[0]);
  return figures;
}

} // namespace Korva::Benchmarks
