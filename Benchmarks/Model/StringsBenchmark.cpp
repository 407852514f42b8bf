// Framework strings and vectors against the standard library doing the same
// work. Every case is a pair, "<case>/Korva" and "<case>/Std"; after the
// usual table the program prints the time ratio Korva / Std of each pair.

#include "BenchmarkMain.h"

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Text/IntToString.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string_view>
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

constexpr int AppendCount = 1000;
// Pieces of varied length, read at run time so that neither side gets its
// lengths folded at compile time.
const char* const Pieces[] = {"gain ", "frequency ", "q ", "slot_12 "};

// The mask cycles through the four pieces, so index 5 gives 5 & 3 = 1, "frequency ". It works as a
// wrap only while the table's length is a power of two and matches the mask; a fifth piece would
// never be picked.
const char* PieceAt(int index)
{
  // The pointer has to pass through DoNotOptimize before it is returned, or an inlined call could
  // let the compiler work out the piece's length in advance.
  const char* piece = Pieces[index & 3];
  benchmark::DoNotOptimize(piece);
  return piece;
}

void AppendKorva(benchmark::State& state)
{
  for (auto _ : state)
  {
    // A new string in each iteration makes growth from empty part of the measured time. Four
    // pieces hold 5 + 10 + 2 + 8 = 25 characters, so 1000 appends build 6250.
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
  // Reserved once and reused by each iteration, as in FormatStd, so the pair compares formatting
  // rather than building a string from nothing.
  text.Reserve(256);
  int index = 0;
  for (auto _ : state)
  {
    // The changing index keeps the text from being a constant: index 3 gives "param.3 = 0.750".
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
    // snprintf returns the length without the terminator, which assign then takes as the exact
    // count. The longest text these arguments can give is far shorter than the buffer, so the
    // result is never a truncated length.
    const int length = std::snprintf(buffer, sizeof buffer, "%s.%d = %.3f", "param", index, index * 0.25);
    text.assign(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text.c_str());
    ++index;
  }
}

void IntToStringKorva(benchmark::State& state)
{
  CCharString text;
  int value = -123456;
  for (auto _ : state)
  {
    Korva::Core::IntToString(value, text);
    benchmark::DoNotOptimize(text.GetString());
    value += 7919;
  }
}

void IntToStringStd(benchmark::State& state)
{
  std::string text;
  int value = -123456;
  for (auto _ : state)
  {
    char digits[16];
    // An int needs at most 11 characters with its sign, so the conversion fits and the error code
    // is not read. to_chars writes no terminator; result.ptr marks the end instead.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.assign(digits, result.ptr);
    benchmark::DoNotOptimize(text.c_str());
    value += 7919;
  }
}

// A parameter name found in a line of a preset listing.
const char* const kHaystack = "slot_12.plugin.parameters.frequency_low = 1200.5; slot_12.plugin.parameters.gain = -3";
// The match starts at offset 76, near the end of the haystack. Both earlier occurrences of
// "plugin" offer a "g" that fails on the next character, so a search has false starts to reject.
const char* const kNeedle = "gain";

void FindKorva(benchmark::State& state)
{
  const CCharString text(kHaystack);
  const char* needle = kNeedle;
  benchmark::DoNotOptimize(needle);
  for (auto _ : state)
    benchmark::DoNotOptimize(text.Find(needle));
}

void FindStd(benchmark::State& state)
{
  const std::string text(kHaystack);
  const char* needle = kNeedle;
  benchmark::DoNotOptimize(needle);
  // The view copies no text, but find has to measure the needle on every call, since its length is
  // hidden above.
  for (auto _ : state)
    benchmark::DoNotOptimize(std::string_view(text).find(needle));
}

void FormatDoubleKorva(benchmark::State& state)
{
  CCharString text;
  text.Reserve(64);
  double value = 0.1;
  for (auto _ : state)
  {
    text.Format("%.17g", value);
    benchmark::DoNotOptimize(text.GetString());
    value += 1.25e-3;
  }
}

void FormatDoubleStd(benchmark::State& state)
{
  std::string text;
  text.reserve(64);
  double value = 0.1;
  for (auto _ : state)
  {
    char digits[32];
    // The explicit precision of 17 matches "%.17g"; without it to_chars would write the shortest
    // form that reads back, which is different work. Here 0.1 becomes "0.10000000000000001".
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
    text.assign(digits, result.ptr);
    benchmark::DoNotOptimize(text.c_str());
    value += 1.25e-3;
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
    // The test is made at compile time, so SetStep is only compiled for the step strategy, and
    // other vectors ignore the step argument.
    if constexpr (std::is_same_v<typename std::remove_reference_t<decltype(values.GetGrowthStrategy())>,
                                 CStepGrowthStrategy>)
      values.GetGrowthStrategy().SetStep(step);
    for (int index = 0; index < count; ++index)
    {
      // The size must grow before the write, because indexing does not add an element. Asking for
      // one more each time leaves the reallocations to the growth strategy.
      values.SetSize(index + 1);
      values[index] = index;
    }
    benchmark::DoNotOptimize(values.GetBuffer());
  }
}

// Serves as the reference for all three growth pairs. push_back grows geometrically whatever step
// the other side uses, so the step pairs compare growth policies as well as containers.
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
  // The 0 is a placeholder, as this strategy takes no step.
  GrowKorva<CExpDoubles>(state, 0);
}

BENCHMARK(AppendKorva)->Name("Append1000/Korva");
BENCHMARK(AppendStd)->Name("Append1000/Std");
BENCHMARK(FormatKorva)->Name("Format/Korva");
BENCHMARK(FormatStd)->Name("Format/Std");
BENCHMARK(IntToStringKorva)->Name("IntToString/Korva");
BENCHMARK(IntToStringStd)->Name("IntToString/Std");
BENCHMARK(FindKorva)->Name("FindSubstring/Korva");
BENCHMARK(FindStd)->Name("FindSubstring/Std");
BENCHMARK(FormatDoubleKorva)->Name("FormatDouble17g/Korva");
BENCHMARK(FormatDoubleStd)->Name("FormatDouble17g/Std");
// Arg arrives as state.range(0), the element count. Both halves of a pair need the same value, or
// their ratio would compare different amounts of work.
BENCHMARK(GrowStep1Korva)->Name("GrowStep1/Korva")->Arg(1000);
BENCHMARK(GrowStd)->Name("GrowStep1/Std")->Arg(1000);
BENCHMARK(GrowStep64Korva)->Name("GrowStep64/Korva")->Arg(10000);
BENCHMARK(GrowStd)->Name("GrowStep64/Std")->Arg(10000);
BENCHMARK(GrowExpKorva)->Name("GrowExp/Korva")->Arg(10000);
BENCHMARK(GrowStd)->Name("GrowExp/Std")->Arg(10000);

} // namespace

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std for the same work (snprintf, std::to_chars, std::string_view::find, "
                            "std::string, std::vector), printed after the table; 1 is on par, below 1 faster than "
                            "the standard library.")
