#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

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

// main() of a benchmark program; ratioNote says what the ratio columns
// compare and what a good ratio is.
#define KORVA_BENCHMARK_MAIN(ratioNote)                                                                             \
  int main(int argc, char** argv)                                                                                   \
  {                                                                                                                 \
    return Korva::Benchmarking::RunBenchmarks(argc, argv, ratioNote);                                               \
  }
