// The formula engine against hand-written C++: a formula built into a tree of
// function objects evaluated over 1024 points, against the same expression
// written as C++ with the same library functions; and lookup-table reads per
// call against a hand-written linear interpolation over a plain array. Each
// case times both sides in the same run (median of batches) and reports
// ours_ns and reference_ns per point and ratio = ours / reference (aim for
// the formulas: 3 or below). The formulas also report called_ns and
// call_ratio against the C++ called through a function pointer per point,
// which the compiler cannot vectorise or fold across points.

#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/LookupTables/TLUTFunction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include "BenchmarkMain.h"

namespace {

namespace FL = Korva::Math::FunctionsLibrary;
using Clock = std::chrono::steady_clock;
constexpr int kPoints = 1024;

std::vector<double> Points(double low, double high)
{
  std::vector<double> points(kPoints);
  for (int i = 0; i < kPoints; ++i)
    points[static_cast<std::size_t>(i)] = low + (high - low) * i / (kPoints - 1);
  return points;
}

// Hides where a pointer came from, so that no call through it is resolved at
// compile time. (benchmark::DoNotOptimize on a pointer variable, with its
// "+m,r" constraint, was miscompiled by g++ 12 here: the pointer read back as
// null.)
template <class T>
T* Opaque(T* pointer)
{
  asm volatile("" : "+r"(pointer));
  return pointer;
}

// Median time of one call, in ns, over batches long enough to time.
double MedianNs(const std::function<void()>& call)
{
  std::vector<double> batches;
  for (int batch = 0; batch < 9; ++batch)
  {
    const int repeats = 200;
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
      call();
    batches.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repeats);
  }
  std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
  return batches[4];
}

void Report(benchmark::State& state, double ours, double reference)
{
  state.counters["ours_ns"] = ours / kPoints;
  state.counters["reference_ns"] = reference / kPoints;
  state.counters["ratio"] = ours / reference;
}

template <class Native>
void CompareFormula(benchmark::State& state, const char* formula, Native native, double low, double high)
{
  const std::unique_ptr<Korva::Math::IFunction> built(CreateFunctionFromFormula(formula, "x"));
  if (built == nullptr)
  {
    state.SkipWithError("the formula does not build");
    return;
  }
  const std::vector<double> points = Points(low, high);
  const Korva::Math::IFunction* function = Opaque<const Korva::Math::IFunction>(built.get());
  double sink = 0;
  for (auto _ : state)
  {
    const double ours = MedianNs([&] {
      for (const double x : points)
        sink += function->Evaluate(x);
      benchmark::DoNotOptimize(sink);
    });
    const double reference = MedianNs([&] {
      for (const double x : points)
        sink += native(x);
      benchmark::DoNotOptimize(sink);
    });
    Report(state, ours, reference);
    // The same C++ behind a function pointer: one call per point, as a curve
    // held by a callback would be evaluated.
    double (*const called)(double) = Opaque<double(double)>(+native);
    const double perCall = MedianNs([&] {
      for (const double x : points)
        sink += called(x);
      benchmark::DoNotOptimize(sink);
    });
    state.counters["called_ns"] = perCall / kPoints;
    state.counters["call_ratio"] = ours / perCall;
  }
}

void ResponseCurve(benchmark::State& state)
{
  CompareFormula(
      state, "sin(2*pi*x) * exp(-x) + sqrt(abs(x)) - min(x, 0.5)^2",
      [](double x) {
        return FL::Sin(2 * 3.141592653589793 * x) * FL::Exp(-x) + FL::SquareRoot(FL::Abs(x)) -
               FL::Power(FL::Min(x, 0.5), 2);
      },
      -2, 2);
}

void Conditional(benchmark::State& state)
{
  CompareFormula(
      state, "if(x > 0.5, log(x + 1) * 20, tanh(x) - round(x * 3))",
      [](double x) { return x > 0.5 ? FL::Log(x + 1) * 20 : FL::Tanh(x) - FL::Round(x * 3); }, -2, 2);
}

void Polynomial(benchmark::State& state)
{
  CompareFormula(
      state, "3*x*x + 2*x + 1", [](double x) { return 3 * x * x + 2 * x + 1; }, -2, 2);
}

// Lookup-table reads against a hand-written linear interpolation.
template <class Table>
void CompareTable(benchmark::State& state)
{
  using T = typename Table::ValueType;
  constexpr int kValues = 512;
  Korva::Math::TLUTFunction<Table> function;
  Table& table = function.GetTable();
  table.SetCount(kValues);
  table.SetRange(T(20), T(20000));
  std::vector<double> plain(kValues);
  for (int i = 0; i < kValues; ++i)
  {
    table.GetValues()[i] = T(std::sin(i * 0.05));
    plain[static_cast<std::size_t>(i)] = std::sin(i * 0.05);
  }
  table.SetGuards();
  const std::vector<double> points = Points(0, 21000);
  const Korva::Math::IFunction* reader = Opaque<const Korva::Math::IFunction>(&function);
  double sink = 0;
  for (auto _ : state)
  {
    const double ours = MedianNs([&] {
      for (const double x : points)
        sink += reader->Evaluate(x);
      benchmark::DoNotOptimize(sink);
    });
    const double reference = MedianNs([&] {
      const double scale = (kValues - 1) / (20000.0 - 20.0);
      for (const double x : points)
      {
        const double p = (std::clamp(x, 20.0, 20000.0) - 20.0) * scale;
        const int k = std::min(static_cast<int>(p), kValues - 2);
        const double f = p - k;
        sink += plain[static_cast<std::size_t>(k)] + (plain[static_cast<std::size_t>(k + 1)] - plain[static_cast<std::size_t>(k)]) * f;
      }
      benchmark::DoNotOptimize(sink);
    });
    Report(state, ours, reference);
  }
}

} // namespace

BENCHMARK(ResponseCurve)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Conditional)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Polynomial)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompareTable<Korva::Math::TNearestTable<float>>)->Name("TableNearestFloat")->Iterations(1);
BENCHMARK(CompareTable<Korva::Math::TLinearTable<double>>)->Name("TableLinearDouble")->Iterations(1);
BENCHMARK(CompareTable<Korva::Math::TSplineTable<float>>)->Name("TableSplineFloat")->Iterations(1);
BENCHMARK(CompareTable<Korva::Math::TSplineTable<double>>)->Name("TableSplineDouble")->Iterations(1);

KORVA_BENCHMARK_MAIN("ratio = formula tree over the same expression written in C++; 3 or below is the aim.")
