#pragma once

#include <cstdio>
#include <cstdlib>

// The oracle of a fuzz target: a property that must hold for every input the
// reader accepts (what it writes back reads back the same, and so on). A
// broken property aborts, so libFuzzer keeps the input as a finding and the
// corpus replay in CTest fails.
#define KORVA_FUZZ_CHECK(condition)                                                           \
  do                                                                                          \
  {                                                                                           \
    if (!(condition))                                                                         \
    {                                                                                         \
      std::fprintf(stderr, "%s:%d: fuzz property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
