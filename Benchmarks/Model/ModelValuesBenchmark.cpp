// The model values' hot paths against the ideal doing the same work: a
// response curve evaluated through its function object against the inline
// formula, a constant composition, a parameter's value text and its parsing
// against snprintf/strtod in the "C" locale, and a stored parameter's
// SetValue (clamp, compare, notify one listener) against the same steps
// written inline.
#include "RatioReporter.h"

#include "Korva/Core/Events/ICommand.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
namespace FL = Korva::Math::FunctionsLibrary;
using Korva::DataModel::Objects::CCaptureParam;
using Korva::DataModel::Objects::CParamValueToText;

// Both curve cases sample this many points per iteration. As 1024 is a power of two, 1.0 / kPoints
// is exact, and the inputs run from 0 to 1023/1024 without reaching 1.
constexpr int kPoints = 1024;

void CurveKorva(benchmark::State& state)
{
  const Korva::Math::IFunction& curve = FL::NormLog1Instance();
  for (auto _ : state)
  {
    double sum = 0;
    for (int i = 0; i < kPoints; ++i)
      sum += curve.Evaluate(i * (1.0 / kPoints));
    // The sum depends on every evaluation, so consuming it keeps the compiler from dropping the
    // loop.
    benchmark::DoNotOptimize(sum);
  }
  // Counts points, not passes, so the reported rate is per evaluation.
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void CurveStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    double sum = 0;
    // Adding 1.0 keeps the logarithm's argument at 1 or above: i = 0 gives log(1) = 0 instead of
    // minus infinity.
    for (int i = 0; i < kPoints; ++i)
      sum += std::log(i * (1.0 / kPoints) * 10.0 + 1.0) * 0.4170323914242463;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void CompositionKorva(benchmark::State& state)
{
  // The loop changes the constant through this pointer after the composition has received it, so
  // it must stay valid for the whole run.
  auto* constant = new Korva::Math::CConstant(0.5);
  const Korva::Math::CConstantComposition composition(FL::NormExp2Instance().Clone(), constant, true);
  for (auto _ : state)
  {
    // The input moves on every pass, so a result kept from the previous pass would not match it.
    // The step is tiny: a million passes only take 0.5 to about 0.501.
    constant->SetValue(constant->GetValue() + 1e-9);
    benchmark::DoNotOptimize(composition.GetValue());
  }
}

void CompositionStd(benchmark::State& state)
{
  double value = 0.5;
  for (auto _ : state)
  {
    value += 1e-9;
    // At 0.5 this gives exp(2.3076) * 0.01 - 0.01, about 0.0905; at 0 it would give exactly 0.
    benchmark::DoNotOptimize(std::exp(value * 4.61512051684126) * 0.01 - 0.01);
  }
}

void ValueTextKorva(benchmark::State& state)
{
  const CParamValueToText converter("%.2f", false, "{value}");
  double value = 440.0;
  for (auto _ : state)
  {
    char* text = nullptr;
    converter.ValueToText(value, text);
    benchmark::DoNotOptimize(text);
    // The text belongs to the caller and is released as an array, so its release is part of the
    // timed cost.
    delete[] text;
    // Quarter steps are exact in binary and always fit two decimals: 440.00, 440.25, 440.50.
    value += 0.25;
  }
}

void ValueTextStd(benchmark::State& state)
{
  const locale_t cLocale = Korva::CoreUtilities::GetThreadCLocale();
  double value = 440.0;
  for (auto _ : state)
  {
    // Changes the locale of this thread only and returns the one to put back. Without the switch,
    // the decimal separator would follow whatever locale the thread had.
    const locale_t previous = uselocale(cLocale);
    // Even the largest double needs only 309 digits plus ".00" here, so the text is never cut.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    uselocale(previous);
    // The copy matches the heap text the converter hands out; the extra byte holds the terminator.
    char* text = new char[std::strlen(buffer) + 1];
    std::memcpy(text, buffer, std::strlen(buffer) + 1);
    benchmark::DoNotOptimize(text);
    delete[] text;
    value += 0.25;
  }
}

void ParseKorva(benchmark::State& state)
{
  const CParamValueToText converter("%.2f", true, "{value}");
  for (auto _ : state)
  {
    double value = 0;
    benchmark::DoNotOptimize(converter.TextToValue("1.5k", value));
    benchmark::DoNotOptimize(value);
  }
}

void ParseStd(benchmark::State& state)
{
  const locale_t cLocale = Korva::CoreUtilities::GetThreadCLocale();
  for (auto _ : state)
  {
    char* end = nullptr;
    // Parsing stops at the first character that is not part of the number: value becomes 1.5, end
    // points at 'k', and the suffix then scales it to 1500.
    double value = strtod_l("1.5k", &end, cLocale);
    if (*end == 'k')
      value *= 1e3;
    benchmark::DoNotOptimize(value);
  }
}

// Listener for both SetValue cases, so a notification does the same work on either side.
class CCounter : public virtual Korva::Core::ICommand
{
public:
  void Execute() override { ++count; }
  long count = 0;
};

void SetValueKorva(benchmark::State& state)
{
  CCaptureParam param;
  param.GetWritableInfo().SetMax(1);
  CCounter listener;
  param.GetValueChangedEvent().AddListener(listener);
  double value = 0;
  for (auto _ : state)
  {
    // A sawtooth from 0 to just above 1.5. Its upper third lies beyond the maximum of 1, so
    // clamping is exercised too.
    value = value > 1.5 ? 0 : value + 0.001;
    param.SetValue(value);
  }
  benchmark::DoNotOptimize(listener.count);
}

void SetValueStd(benchmark::State& state)
{
  double stored = 0;
  const double min = 0;
  const double max = 1;
  CCounter listener;
  // The pointer itself is volatile, so it is reloaded for each call and the compiler cannot
  // resolve Execute to CCounter and inline it.
  Korva::Core::ICommand* volatile notify = &listener;
  double value = 0;
  for (auto _ : state)
  {
    value = value > 1.5 ? 0 : value + 0.001;
    double clamped = value < min ? min : value;
    clamped = max < clamped ? max : clamped;
    // Once the input passes 1, every value clamps to 1 and equals the stored one, so the listener
    // stays silent until the sawtooth returns to 0.
    if (clamped != stored)
    {
      stored = clamped;
      notify->Execute();
    }
    benchmark::DoNotOptimize(stored);
  }
  benchmark::DoNotOptimize(listener.count);
}

BENCHMARK(CurveKorva)->Name("ResponseCurve1024/Korva");
BENCHMARK(CurveStd)->Name("ResponseCurve1024/Std");
BENCHMARK(CompositionKorva)->Name("ConstantComposition/Korva");
BENCHMARK(CompositionStd)->Name("ConstantComposition/Std");
BENCHMARK(ValueTextKorva)->Name("ValueToText/Korva");
BENCHMARK(ValueTextStd)->Name("ValueToText/Std");
BENCHMARK(ParseKorva)->Name("TextToValue/Korva");
BENCHMARK(ParseStd)->Name("TextToValue/Std");
BENCHMARK(SetValueKorva)->Name("ParamSetValue/Korva");
BENCHMARK(SetValueStd)->Name("ParamSetValue/Std");
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
