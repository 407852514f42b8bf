#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Korva::Benchmarks {
// Shows the usual table, then the time ratio of every "<case>/Korva" run to
// its "<case>/Std" run (the best library or the ideal doing the same work).
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void PrintRatios() const
  {
    std::printf("\n%-28s %12s\n", "Case", "Korva/Std");
    for (const auto& [name, korvaTime] : m_times)
    {
      const std::size_t slash = name.find("/Korva");
      if (slash == std::string::npos)
        continue;
      std::string stdName = name;
      stdName.replace(slash, 6, "/Std");
      const auto found = m_times.find(stdName);
      if (found == m_times.end() || found->second <= 0.0)
        continue;
      std::string label = name;
      label.erase(slash, 6);
      std::printf("%-28s %12.2f\n", label.c_str(), korvaTime / found->second);
    }
  }

private:
  std::map<std::string, double> m_times;
};

// The main of a ratio benchmark program.
inline int RunWithRatios(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
} // namespace Korva::Benchmarks
