#pragma once

#include "BenchmarkMain.h"

namespace Korva::Benchmarks {

// The main of a program of "<case>/Korva" and "<case>/Std" pairs: the shared
// table with the ratio of every pair after it. ratioNote says what the pairs
// compare and what a good ratio is.
inline int RunWithRatios(
    int argc, char** argv,
    const char* ratioNote =
        "Korva / Std, our time over the peer's or the ideal's for the same work; below 1 is faster, 1 is parity.")
{
  Korva::Benchmarking::CPairReporter reporter(ratioNote);
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}

} // namespace Korva::Benchmarks
