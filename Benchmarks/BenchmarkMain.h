#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Korva::Benchmarking {

// The console table of every benchmark program: after the machine's context
// it says in one line how to read the ratios, and it replaces the warning
// that Debian's benchmark library prints about its own build with what the
// warning means here.
class CReporter : public benchmark::ConsoleReporter
{
public:
  explicit CReporter(const char* ratioNote) : m_ratioNote(ratioNote) {}

  bool ReportContext(const Context& context) override
  {
    std::ostringstream captured;
    std::ostream& original = GetErrorStream();
    SetErrorStream(&captured);
    const bool result = ConsoleReporter::ReportContext(context);
    SetErrorStream(&original);
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);)
    {
      if (line.find("Library was built as DEBUG") != std::string::npos)
        line = "Note: Debian builds its benchmark library without NDEBUG. That slows only the library's own "
               "loop around each iteration (a few ns); the measured code is ours, optimised, and every ratio "
               "compares two figures measured the same way.";
      original << line << '\n';
    }
    original << "Ratios: " << m_ratioNote << '\n';
    return result;
  }

private:
  const char* m_ratioNote;
};

// For programs whose cases come in pairs, "<case>/Korva" and "<case>/Std"
// (the peer or the ideal doing the same work): after the table it prints
// the time ratio Korva / Std of each pair. A pair whose cases both run the
// two sides in every iteration (see InterleavedRun.h) carries that ratio as
// the counter "ratio" in each case: the table gives the geometric mean of
// the two, measured under the same load, not the ratio of two times taken
// at different moments.
class CPairReporter : public CReporter
{
public:
  explicit CPairReporter(const char* ratioNote) : CReporter(ratioNote) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      if (run.error_occurred)
        continue;
      // With repetitions the ratio is that of the medians; a single run
      // gives its own time.
      std::string name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        name = run.run_name.str();
      else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        name = run.benchmark_name();
      else
        continue;
      m_times[name] = run.GetAdjustedRealTime();
      const auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end())
        m_interleavedRatios[name] = ratio->second.value;
    }
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %12s   (ours / the peer's time, below 1 is faster)\n", "Case", "Korva/Std");
    for (const auto& [name, korvaTime] : m_times)
    {
      const std::size_t slash = name.find("/Korva");
      if (slash == std::string::npos)
        continue;
      std::string peerName = name;
      peerName.replace(slash, 6, "/Std");
      const auto found = m_times.find(peerName);
      if (found == m_times.end() || found->second <= 0.0)
        continue;
      std::string label = name;
      label.erase(slash, 6);
      const auto ours = m_interleavedRatios.find(name);
      const auto theirs = m_interleavedRatios.find(peerName);
      if (ours != m_interleavedRatios.end() && theirs != m_interleavedRatios.end() && ours->second > 0.0 &&
          theirs->second > 0.0)
        std::printf("%-40s %12.3f   (interleaved)\n", label.c_str(), std::sqrt(ours->second * theirs->second));
      else
        std::printf("%-40s %12.2f\n", label.c_str(), korvaTime / found->second);
    }
  }

private:
  std::map<std::string, double> m_times;
  std::map<std::string, double> m_interleavedRatios;
};

inline int RunBenchmarks(int argc, char** argv, CReporter& reporter)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

inline int RunBenchmarks(int argc, char** argv, const char* ratioNote)
{
  CReporter reporter(ratioNote);
  return RunBenchmarks(argc, argv, reporter);
}

} // namespace Korva::Benchmarking

// main() of a benchmark program of "<case>/Korva" and "<case>/Std" pairs.
#define KORVA_PAIRED_BENCHMARK_MAIN(ratioNote)                                                                      \
  int main(int argc, char** argv)                                                                                   \
  {                                                                                                                 \
    Korva::Benchmarking::CPairReporter reporter(ratioNote);                                                         \
    return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);                                                \
  }

// main() of a benchmark program; ratioNote says what the ratio columns
// compare and what a good ratio is.
#define KORVA_BENCHMARK_MAIN(ratioNote)                                                                             \
  int main(int argc, char** argv)                                                                                   \
  {                                                                                                                 \
    return Korva::Benchmarking::RunBenchmarks(argc, argv, ratioNote);                                               \
  }
