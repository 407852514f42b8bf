// A skin model of 2,000 parameters: building it (each parameter entered with
// its info, description, text, capture, reset and change sub-objects, some
// twenty entries) against entering the same parameters into a plain
// std::unordered_map by name; and a lookup by identifier among the model's
// entries against a lookup in a std::unordered_map of the same entries.
// Then a model of the same 2,000 parameters loaded from a MODEL document in
// the order of a model load: the pre-pass records the identifiers the
// document names, the caller enters its parameters through that exposure,
// and the second pass makes them persistent and exported (PERSISTENT_OBJECTS
// and EXPOSED_OBJECTS per parameter) and builds the model; against a plain
// map of the same parameters by name.
#include "RatioReporter.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
using namespace Korva;
constexpr int kParams = 2000;

struct SParams
{
  SParams()
  {
    for (int i = 0; i < kParams; ++i)
    {
      names.push_back("voice" + std::to_string(i % 16) + ".param" + std::to_string(i));
      params.emplace_back(std::make_unique<DataModel::Objects::CCaptureParam>());
      params.back()->GetWritableInfo().SetName(names.back().c_str());
      params.back()->GetWritableInfo().SetMax(1.0);
    }
  }
  std::vector<std::string> names;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

SParams& Params()
{
  static SParams params;
  return params;
}

void BuildKorva(benchmark::State& state)
{
  SParams& p = Params();
  for (auto _ : state)
  {
    auto model = std::make_unique<AppEngine::CSkinModel>(nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kParams; ++i)
      model->AddConstParam(p.names[i].c_str(), p.params[i].get(), nullptr, 0);
    benchmark::DoNotOptimize(model->GetObjects().GetObject(p.names[0].c_str()));
    state.PauseTiming(); // the teardown is not the build
    model.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BuildStd(benchmark::State& state)
{
  SParams& p = Params();
  for (auto _ : state)
  {
    auto map = std::make_unique<std::unordered_map<std::string, const DataModel::IConstCaptureParam*>>();
    for (int i = 0; i < kParams; ++i)
      map->emplace(p.names[i], p.params[i].get());
    benchmark::DoNotOptimize(map->find(p.names[0]));
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

const std::string& ModelDocument()
{
  static const std::string document = [] {
    std::string text = "<MODEL id='bench'>\n";
    for (const std::string& name : Params().names)
      text += "  <PERSISTENT_OBJECTS object_ids='" + name + "'/><EXPOSED_OBJECTS object_ids='" + name + "'/>\n";
    return text + "</MODEL>\n";
  }();
  return document;
}

// The document as a file of its own, written once per run.
const std::string& ModelFile()
{
  static const std::string path = [] {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("korva-model-2000-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << ModelDocument();
    return file.string();
  }();
  return path;
}

void BuildFromFileKorva(benchmark::State& state)
{
  SParams& p = Params();
  const char* path = ModelFile().c_str();
  for (auto _ : state)
  {
    auto model = std::make_unique<AppEngine::CSkinModel>(nullptr, nullptr, nullptr, nullptr);
    auto parser = std::make_unique<AppEngine::CSkinParser>(nullptr);
    auto factory = std::make_unique<AppEngine::CSkinModelFactory>(nullptr, parser.get(), model.get(), nullptr);
    bool built = factory->PreParseModel(path);
    for (int i = 0; i < kParams; ++i)
      model->AddConstParam(p.names[i].c_str(), p.params[i].get(), &model->GetExposure(), 0);
    built = factory->ParseModel(path, true) && built;
    if (!built || model->GetExportedObjects().GetObject(p.names.back().c_str()) == nullptr)
      state.SkipWithError("the model was not built");
    state.PauseTiming();
    factory.reset();
    parser.reset();
    model.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kParams);
}

void BuildFromFileStd(benchmark::State& state)
{
  BuildStd(state);
}

// The model and the identifiers of all its entries, in a shuffled order.
struct SBuilt
{
  SBuilt() : model(nullptr, nullptr, nullptr, nullptr)
  {
    SParams& p = Params();
    for (int i = 0; i < kParams; ++i)
      model.AddConstParam(p.names[i].c_str(), p.params[i].get(), nullptr, 0);
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(model.GetObjects().CreateNamesIterator());
    for (names->Start(); !names->IsDone(); names->Next())
      ids.emplace_back(names->GetCurrent());
    // The map is filled in the model's order and both are looked up in
    // another: filled in the lookup order, the map's nodes would lie in the
    // order they are asked for, which no real lookup enjoys.
    for (const std::string& id : ids)
      map.emplace(id, model.GetObjects().GetObject(id.c_str()));
    std::shuffle(ids.begin(), ids.end(), std::mt19937(55));
  }
  AppEngine::CSkinModel model;
  std::vector<std::string> ids;
  std::unordered_map<std::string, Runtime::IDynamicObject*> map;
};

SBuilt& Built()
{
  static SBuilt built;
  return built;
}

void LookupKorva(benchmark::State& state)
{
  SBuilt& built = Built();
  std::size_t next = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(built.model.GetObjects().GetObject(built.ids[next].c_str()));
    next = next + 1 == built.ids.size() ? 0 : next + 1;
  }
}

void LookupStd(benchmark::State& state)
{
  SBuilt& built = Built();
  std::size_t next = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(built.map.find(built.ids[next])->second);
    next = next + 1 == built.ids.size() ? 0 : next + 1;
  }
}
} // namespace

BENCHMARK(BuildKorva)->Name("BuildModel2000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildStd)->Name("BuildModel2000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFromFileKorva)->Name("BuildModelFromFile2000/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildFromFileStd)->Name("BuildModelFromFile2000/Std")->Unit(benchmark::kMillisecond);
BENCHMARK(LookupKorva)->Name("LookupById/Korva");
BENCHMARK(LookupStd)->Name("LookupById/Std");

int main(int argc, char** argv)
{
  const int result = Korva::Benchmarks::RunWithRatios(argc, argv);
  std::error_code ignored;
  std::filesystem::remove(ModelFile(), ignored);
  return result;
}
