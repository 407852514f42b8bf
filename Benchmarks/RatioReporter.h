#pragma once

#include "BenchmarkMain.h"

namespace Korva::Benchmarks {

// The main of a program of "<case>/Korva" and "<case>/Std" pairs: the shared
// table with the ratio of every pair after it.
inline int RunWithRatios(int argc, char** argv)
{
  Korva::Benchmarking::CPairReporter reporter(
    "Korva / Std, our time over the peer's or the ideal's for the same work; below 1 is faster, 1 is parity.");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}

} // namespace Korva::Benchmarks
