#include "Korva/System/Clocks/CCoarseClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

namespace {

using Korva::System::CCoarseClock;

int64_t LibraryCoarse()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The C library's read of the same clock is the oracle: every read lies
// between the library's reads taken around it and never goes back, until
// the clock has ticked past the library's first read (within a second).
TEST(CCoarseClockTest, ReadsTheSameClockAsTheCLibrary)
{
  const CCoarseClock clock;
  int64_t previous = 0;
  bool movedOn = false;
  const int64_t first = LibraryCoarse();
  for (int i = 0; !movedOn && LibraryCoarse() - first < 1'000'000'000; ++i)
  {
    const int64_t before = LibraryCoarse();
    const int64_t read = clock.Read();
    const int64_t after = LibraryCoarse();
    ASSERT_GE(read, before) << "read " << i;
    ASSERT_LE(read, after) << "read " << i;
    ASSERT_GE(read, previous) << "read " << i;
    previous = read;
    movedOn = read > first;
  }
  EXPECT_TRUE(movedOn) << "no tick seen in a second";
}

// Where the kernel maps a vDSO the loader names it, so the reads skip the
// library's wrapper; elsewhere (no vDSO, as under valgrind) the library
// answers.
TEST(CCoarseClockTest, ReadsTheVdsoDirectlyOnLinux)
{
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
  if (getauxval(AT_SYSINFO_EHDR) == 0)
    GTEST_SKIP() << "the process has no vDSO";
  EXPECT_TRUE(CCoarseClock().ReadsDirectly());
#else
  GTEST_SKIP() << "no vDSO entry known for this platform";
#endif
}

} // namespace
