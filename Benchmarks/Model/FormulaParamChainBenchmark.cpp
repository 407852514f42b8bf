// A skin model of 500 FORMULA_PARAM objects in 50 chains of 10, read from a
// MODEL document: the first of each chain follows one source parameter
// (src*1.01+k), each next one follows its predecessor (p*0.5+0.25). One
// change of the source propagates along all 500 links: each link writes the
// new value into its formula's slot and notifies, and the next link reads
// (evaluates) it.
//
// Two peers do the same 500 evaluations in a hand loop: over the very
// formulas the model compiled (slot set by name, then evaluated: the cost of
// the model's events and bindings is the difference), and over plain
// arithmetic (the ideal). The item count is the number of links.
#include "RatioReporter.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinModel/TConnectCommand.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
constexpr int kChains = 50;
constexpr int kLength = 10;
constexpr int kLinks = kChains * kLength;

std::string ParamId(int chain, int link) { return "f" + std::to_string(chain) + "_" + std::to_string(link); }

std::string Formula(int chain, int link)
{
  if (link == 0)
    return "src*1.01+" + std::to_string(chain);
  return ParamId(chain, link - 1) + "*0.5+0.25";
}

struct SChainModel
{
  SChainModel()
  {
    std::string document = "<MODEL><PARAM id='src' max='1000000'/>";
    for (int chain = 0; chain < kChains; ++chain)
      for (int link = 0; link < kLength; ++link)
        document += "<FORMULA_PARAM id='" + ParamId(chain, link) + "' formula='" + Formula(chain, link) + "'/>";
    // The ends of the chains are what a skin would show; the pre-pass then
    // exposes exactly the objects the document names, as a skin load does.
    document += "<EXPOSED_OBJECTS object_ids='";
    for (int chain = 0; chain < kChains; ++chain)
      document += (chain == 0 ? "" : ";") + ParamId(chain, kLength - 1);
    document += "'/></MODEL>";
    AppEngine::CSkinModelFactory factory(nullptr, &parser, &model, nullptr);
    built = factory.ParseModelText(document.c_str(), true);
    source = AppEngine::GetTypedObject<DataModel::ICaptureParam>(model.GetObjects(), "src", false);
    for (int chain = 0; chain < kChains; ++chain)
      last.push_back(AppEngine::GetTypedObject<DataModel::IConstCaptureParam>(model.GetObjects(),
                                                                              ParamId(chain, kLength - 1).c_str(),
                                                                              false));
  }
  AppEngine::CSkinParser parser{nullptr};
  AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
  bool built = false;
  DataModel::ICaptureParam* source = nullptr;
  std::vector<DataModel::IConstCaptureParam*> last;
};

void ChainKorva(benchmark::State& state)
{
  SChainModel chains;
  if (!chains.built || chains.source == nullptr || chains.last.back() == nullptr)
  {
    state.SkipWithError("the chain model did not build");
    return;
  }
  double value = 1.0;
  for (auto _ : state)
  {
    value = value < 1000.0 ? value + 1.0 : 1.0; // a real change every time
    chains.source->SetValue(value);
    benchmark::DoNotOptimize(chains.last[0]->GetValue());
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}

// The same 500 compiled formulas, driven by hand.
void ChainCompiledByHand(benchmark::State& state)
{
  using CFormula = Math::TIParametrizedFunction<Math::IConstant>;
  std::vector<std::unique_ptr<CFormula>> formulas;
  std::vector<std::string> slots;
  for (int chain = 0; chain < kChains; ++chain)
    for (int link = 0; link < kLength; ++link)
    {
      formulas.emplace_back(::CreateParametrizedConstantFromFormula(Formula(chain, link).c_str()));
      slots.push_back(link == 0 ? "src" : ParamId(chain, link - 1));
    }
  double value = 1.0;
  for (auto _ : state)
  {
    value = value < 1000.0 ? value + 1.0 : 1.0;
    for (int chain = 0; chain < kChains; ++chain)
    {
      double input = value;
      for (int link = 0; link < kLength; ++link)
      {
        const int index = chain * kLength + link;
        formulas[index]->SetParameter(slots[index].c_str(), input);
        input = formulas[index]->GetFunction()->GetValue();
      }
      benchmark::DoNotOptimize(input);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}

void ChainPlainArithmetic(benchmark::State& state)
{
  double value = 1.0;
  for (auto _ : state)
  {
    value = value < 1000.0 ? value + 1.0 : 1.0;
    for (int chain = 0; chain < kChains; ++chain)
    {
      double input = value * 1.01 + chain;
      benchmark::DoNotOptimize(input);
      for (int link = 1; link < kLength; ++link)
      {
        input = input * 0.5 + 0.25;
        benchmark::DoNotOptimize(input);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kLinks);
}
} // namespace

BENCHMARK(ChainKorva)->Name("FormulaChain500VsCompiledFormulas/Korva");
BENCHMARK(ChainCompiledByHand)->Name("FormulaChain500VsCompiledFormulas/Std");
BENCHMARK(ChainKorva)->Name("FormulaChain500VsPlainArithmetic/Korva");
BENCHMARK(ChainPlainArithmetic)->Name("FormulaChain500VsPlainArithmetic/Std");

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std per link: the model's propagation over a hand loop of the same compiled formulas (aim: within "
      "3x), and over plain arithmetic (the ideal).");
}
