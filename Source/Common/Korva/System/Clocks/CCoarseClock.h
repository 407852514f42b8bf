#pragma once

#include <cstdint>
#include <ctime>

namespace Korva::System {
// CLOCK_MONOTONIC_COARSE read through the kernel's own entry in the vDSO
// where the loader names it, else through the C library's clock_gettime.
//
// A block that reads the clock once finds the C library's road cold more
// often than not: the call goes through the linkage table and the library's
// wrapper, which reads the loader's record of the vDSO, before the vDSO's
// code reads the kernel's time page, so the block pays for code and data on
// three or four pages besides the two the read itself needs. The entry
// looked up once leaves only those two.
//
// Construct off the audio thread (the lookup takes the loader's lock, once
// per process); Read is safe on any thread.
class CCoarseClock
{
public:
  CCoarseClock();

  // Nanoseconds of CLOCK_MONOTONIC_COARSE: the same time line as
  // CLOCK_MONOTONIC, in the steps of the kernel's tick.
  int64_t Read() const
  {
    timespec now{};
    m_read(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  // Whether Read calls the vDSO's entry itself.
  bool ReadsDirectly() const { return m_direct; }

private:
  using TReadClock = int (*)(clockid_t, timespec*);
  TReadClock m_read;
  bool m_direct;
};
} // namespace Korva::System
