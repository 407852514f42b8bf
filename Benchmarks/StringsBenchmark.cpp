// Framework strings and vectors against the standard library doing the same
// work. Every case is a pair, "<case>/Korva" and "<case>/Std"; after the
// usual table the program prints the time ratio Korva / Std of each pair.

#include "Korva/Core/CCharString.h"
#include "Korva/Core/TDynamicVector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using Korva::Core::CCharString;
using Korva::Core::CExpGrowthStrategy;
using Korva::Core::CStepGrowthStrategy;
using Korva::Core::TDynamicVector;
using Korva::Core::TEqualOperatorCopier;
using Korva::Core::TMemoryCopier;

// The four pieces are 5, 10, 2 and 8 characters long, 25 together, so 1000 appends build a text of
// 6250 characters.
constexpr int AppendCount = 1000;
// Pieces of varied length, read at run time so that neither side gets its
// lengths folded at compile time.
const char* const Pieces[] = {"gain ", "frequency ", "q ", "slot_12 "};

const char* PieceAt(int index)
{
  // The mask cycles through the table and works only while it has exactly four entries: index 5
  // gives piece 1.
  const char* piece = Pieces[index & 3];
  benchmark::DoNotOptimize(piece);
  return piece;
}

void AppendKorva(benchmark::State& state)
{
  for (auto _ : state)
  {
    // A new string in each iteration, so that growing from empty is part of what is measured.
    CCharString text;
    for (int index = 0; index < AppendCount; ++index)
      text.Append(PieceAt(index));
    benchmark::DoNotOptimize(text.GetString());
  }
}

void AppendStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::string text;
    for (int index = 0; index < AppendCount; ++index)
      text += PieceAt(index);
    benchmark::DoNotOptimize(text.c_str());
  }
}

void FormatKorva(benchmark::State& state)
{
  CCharString text;
  // Reserved once before the loop, as in FormatStd, so that the timing is about formatting and not
  // about growing the buffer.
  text.Reserve(256);
  int index = 0;
  for (auto _ : state)
  {
    // The changing index varies the text: 3 gives "param.3 = 0.750".
    text.Format("%s.%d = %.3f", "param", index, index * 0.25);
    benchmark::DoNotOptimize(text.GetString());
    ++index;
  }
}

void FormatStd(benchmark::State& state)
{
  std::string text;
  text.reserve(256);
  int index = 0;
  for (auto _ : state)
  {
    char buffer[256];
    // snprintf returns the length without the terminator. Even the largest int index gives 32
    // characters, so the text fits the buffer and the length can be passed to assign as it is.
    const int length = std::snprintf(buffer, sizeof buffer, "%s.%d = %.3f", "param", index, index * 0.25);
    text.assign(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text.c_str());
    ++index;
  }
}

// Grows one element at a time, as the owners of the vectors do.
template <class Vector>
void GrowKorva(benchmark::State& state, int step)
{
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    Vector values;
    // SetStep is compiled only for vectors with the step strategy; for others the step is ignored,
    // which is why GrowExpKorva passes 0. The step has to be set before the first SetSize, as
    // growth starts there.
    if constexpr (std::is_same_v<typename std::remove_reference_t<decltype(values.GetGrowthStrategy())>,
                                 CStepGrowthStrategy>)
      values.GetGrowthStrategy().SetStep(step);
    for (int index = 0; index < count; ++index)
    {
      // Raising the size by one leaves it to the growth strategy when to get more room, and makes
      // the index valid for the write that follows.
      values.SetSize(index + 1);
      values[index] = index;
    }
    benchmark::DoNotOptimize(values.GetBuffer());
  }
}

// The counterpart of all three growth cases; it is registered once for each, under that case's
// name and count.
void GrowStd(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    std::vector<double> values;
    for (int index = 0; index < count; ++index)
      values.push_back(index);
    benchmark::DoNotOptimize(values.data());
  }
}

using CStepDoubles = TDynamicVector<double, CStepGrowthStrategy, TEqualOperatorCopier>;
using CExpDoubles = TDynamicVector<double, CExpGrowthStrategy, TMemoryCopier>;

void GrowStep1Korva(benchmark::State& state)
{
  GrowKorva<CStepDoubles>(state, 1);
}
void GrowStep64Korva(benchmark::State& state)
{
  GrowKorva<CStepDoubles>(state, 64);
}
void GrowExpKorva(benchmark::State& state)
{
  GrowKorva<CExpDoubles>(state, 0);
}

BENCHMARK(AppendKorva)->Name("Append1000/Korva");
BENCHMARK(AppendStd)->Name("Append1000/Std");
BENCHMARK(FormatKorva)->Name("Format/Korva");
BENCHMARK(FormatStd)->Name("Format/Std");
// The argument is added at the end, giving "GrowStep1/Korva/1000". Both halves of a pair need the
// same argument, or PrintRatios finds no partner.
BENCHMARK(GrowStep1Korva)->Name("GrowStep1/Korva")->Arg(1000);
BENCHMARK(GrowStd)->Name("GrowStep1/Std")->Arg(1000);
BENCHMARK(GrowStep64Korva)->Name("GrowStep64/Korva")->Arg(10000);
BENCHMARK(GrowStd)->Name("GrowStep64/Std")->Arg(10000);
BENCHMARK(GrowExpKorva)->Name("GrowExp/Korva")->Arg(10000);
BENCHMARK(GrowStd)->Name("GrowExp/Std")->Arg(10000);

// Shows the usual table and remembers each run's time per iteration.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const
  {
    std::printf("\n%-20s %12s\n", "Case", "Korva/Std");
    // The map is sorted by name, so the rows come out in alphabetical order and not in the order
    // of registration. Std entries lack "/Korva" and are passed over.
    for (const auto& [name, korvaTime] : m_times)
    {
      const std::size_t slash = name.find("/Korva");
      if (slash == std::string::npos)
        continue;
      std::string stdName = name;
      // 6 is the length of "/Korva". "GrowStep1/Korva/1000" becomes "GrowStep1/Std/1000" for the
      // lookup, and the label below becomes "GrowStep1/1000".
      stdName.replace(slash, 6, "/Std");
      const auto found = m_times.find(stdName);
      // A pair is dropped when its Std half did not run or has no positive time to divide by.
      if (found == m_times.end() || found->second <= 0.0)
        continue;
      std::string label = name;
      label.erase(slash, 6);
      // Below 1 the framework is faster than the standard library: 50 ns against 100 ns prints
      // 0.50.
      std::printf("%-20s %12.2f\n", label.c_str(), korvaTime / found->second);
    }
  }

private:
  std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
  // Initialize takes the flags it knows out of argv. Whatever is left counts as unrecognised and
  // ends the program with 1 before any benchmark runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  CRatioReporter reporter;
  // The reporter passed here takes the place of the default console output and collects the times,
  // so the ratios can be printed only after this call.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
