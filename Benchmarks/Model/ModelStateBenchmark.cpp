// A model's objects found and its state kept, against the plain code doing
// the same work: a typed lookup in a dictionary of 10,000 published objects
// (and of 200, which the caches hold) against a std::unordered_map of the
// same objects by name; the capture and
// restore of a state of 2,000 objects (parameters and strings) against
// copying their values out into a vector and setting them back by name; and
// writing that state into an XML data object and reading it back against
// writing the same values by hand into an XML document with tinyxml2.
#include "RatioReporter.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
using namespace Korva;
using DataModel::ICaptureParam;
using DataModel::ICaptureString;

// A model of parameters and strings, published by the builder, with the
// same objects in plain containers for the hand-written side.
class CModel
{
public:
  CModel(int params, int strings)
  {
    const DataModel::CDynamicObjectBuilder builder;
    for (int i = 0; i < params; ++i)
    {
      auto* param = new DataModel::Objects::CCaptureParam();
      param->GetWritableInfo().SetMax(1.0);
      param->SetValue(i * (1.0 / params));
      Add("voice" + std::to_string(i % 16) + ".param" + std::to_string(i), builder.CreateForParam(*param, true));
      paramsByName.emplace(names.back(), param);
      paramList.emplace_back(names.back(), param);
    }
    for (int i = 0; i < strings; ++i)
    {
      auto* string = new DataModel::Objects::CCaptureString(("text of string " + std::to_string(i)).c_str());
      Add("voice" + std::to_string(i % 16) + ".label" + std::to_string(i), builder.CreateForString(*string, true));
      stringsByName.emplace(names.back(), string);
      stringList.emplace_back(names.back(), string);
    }
    lookups = names;
    std::shuffle(lookups.begin(), lookups.end(), std::mt19937(7));
  }

  // Every value moved, so a restore has work to do.
  void Disturb()
  {
    for (auto& [name, param] : paramList)
      param->SetValue(1.0 - param->GetValue());
    for (auto& [name, string] : stringList)
      string->SetValue("changed");
  }

  AppEngine::CAppObjectsDictionary objects;
  std::vector<std::string> names;
  std::vector<std::string> lookups; // the names in a shuffled order
  std::unordered_map<std::string, ICaptureParam*> paramsByName;
  std::unordered_map<std::string, ICaptureString*> stringsByName;
  std::vector<std::pair<std::string, ICaptureParam*>> paramList;
  std::vector<std::pair<std::string, ICaptureString*>> stringList;

private:
  void Add(std::string name, Runtime::IDynamicObject* object)
  {
    objects.AddObject(name.c_str(), object, true);
    names.push_back(std::move(name));
  }
};

class CConnect : public AppEngine::IAppModelConnect
{
public:
  explicit CConnect(AppEngine::CAppObjectsDictionary& objects) : m_objects(objects) {}
  Runtime::IDynamicObject* GetObject(const char* id) override { return m_objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
  AppEngine::CAppObjectsDictionary& m_objects;
};

constexpr int kLookupObjects = 10000;
// Few enough objects for the caches to hold them all: what a lookup costs
// without waiting for memory.
constexpr int kCachedLookupObjects = 200;
constexpr int kStateParams = 1600;
constexpr int kStateStrings = 400;

CModel& LookupModel()
{
  static CModel model(kLookupObjects, 0);
  return model;
}

CModel& CachedLookupModel()
{
  static CModel model(kCachedLookupObjects, 0);
  return model;
}

CModel& StateModel()
{
  static CModel model(kStateParams, kStateStrings);
  return model;
}

void TypedLookupKorva(benchmark::State& state)
{
  CModel& model = state.range(0) == kLookupObjects ? LookupModel() : CachedLookupModel();
  CConnect connect(model.objects);
  std::size_t next = 0;
  for (auto _ : state)
  {
    const std::string& id = model.lookups[next];
    next = next + 1 == model.lookups.size() ? 0 : next + 1;
    benchmark::DoNotOptimize(
        AppEngine::GetTypedObject<ICaptureParam>(connect, id.c_str(), nullptr, AppEngine::ObjectKinds::kParameter));
  }
}

void TypedLookupStd(benchmark::State& state)
{
  CModel& model = state.range(0) == kLookupObjects ? LookupModel() : CachedLookupModel();
  std::size_t next = 0;
  for (auto _ : state)
  {
    const std::string& id = model.lookups[next];
    next = next + 1 == model.lookups.size() ? 0 : next + 1;
    const auto found = model.paramsByName.find(id);
    benchmark::DoNotOptimize(found != model.paramsByName.end() ? found->second : nullptr);
  }
}

void CaptureRestoreKorva(benchmark::State& state)
{
  CModel& model = StateModel();
  AppEngine::CModelState modelState;
  for (auto _ : state)
  {
    modelState.Capture(model.objects, nullptr);
    state.PauseTiming();
    model.Disturb();
    state.ResumeTiming();
    modelState.Restore(model.objects);
  }
  state.SetItemsProcessed(state.iterations() * (kStateParams + kStateStrings));
}

// The same values copied out into a list sorted by name, and set back by
// name.
void CaptureRestoreStd(benchmark::State& state)
{
  CModel& model = StateModel();
  std::vector<std::pair<std::string, double>> params;
  std::vector<std::pair<std::string, std::string>> strings;
  for (auto _ : state)
  {
    params.clear();
    strings.clear();
    for (const auto& [name, param] : model.paramList)
      params.emplace_back(name, param->GetValue());
    for (const auto& [name, string] : model.stringList)
      strings.emplace_back(name, string->GetValue());
    std::sort(params.begin(), params.end());
    std::sort(strings.begin(), strings.end());
    state.PauseTiming();
    model.Disturb();
    state.ResumeTiming();
    for (const auto& [name, value] : params)
      model.paramsByName.at(name)->SetValue(value);
    for (const auto& [name, text] : strings)
      model.stringsByName.at(name)->SetValue(text.c_str());
  }
  state.SetItemsProcessed(state.iterations() * (kStateParams + kStateStrings));
}

void SaveLoadKorva(benchmark::State& state)
{
  CModel& model = StateModel();
  AppEngine::CModelState saved;
  saved.Capture(model.objects, nullptr);
  for (auto _ : state)
  {
    Serialization::CXmlDataObject document("Preset");
    benchmark::DoNotOptimize(saved.SerializeTo(document));
    AppEngine::CModelState read;
    benchmark::DoNotOptimize(read.DeSerializeFrom(document));
  }
  state.SetItemsProcessed(state.iterations() * (kStateParams + kStateStrings));
}

// The same values written by hand as elements of an XML document (one per
// value, its name and value as attributes, as the state's entries are) with
// tinyxml2, the library under the XML data object, and read back.
void SaveLoadStd(benchmark::State& state)
{
  CModel& model = StateModel();
  std::vector<std::pair<std::string, double>> params;
  std::vector<std::pair<std::string, std::string>> strings;
  for (const auto& [name, param] : model.paramList)
    params.emplace_back(name, param->GetValue());
  for (const auto& [name, string] : model.stringList)
    strings.emplace_back(name, string->GetValue());
  for (auto _ : state)
  {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Preset");
    document.InsertEndChild(root);
    tinyxml2::XMLElement* paramList = root->InsertNewChildElement("params");
    for (const auto& [name, value] : params)
    {
      tinyxml2::XMLElement* entry = paramList->InsertNewChildElement("p");
      entry->SetAttribute("name", name.c_str());
      entry->SetAttribute("value", value);
    }
    tinyxml2::XMLElement* stringList = root->InsertNewChildElement("strings");
    for (const auto& [name, text] : strings)
    {
      tinyxml2::XMLElement* entry = stringList->InsertNewChildElement("s");
      entry->SetAttribute("name", name.c_str());
      entry->SetAttribute("value", text.c_str());
    }
    std::vector<std::pair<std::string, double>> readParams;
    for (const tinyxml2::XMLElement* entry = paramList->FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
      readParams.emplace_back(entry->Attribute("name"), entry->DoubleAttribute("value"));
    std::vector<std::pair<std::string, std::string>> readStrings;
    for (const tinyxml2::XMLElement* entry = stringList->FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
      readStrings.emplace_back(entry->Attribute("name"), entry->Attribute("value"));
    benchmark::DoNotOptimize(readParams.data());
    benchmark::DoNotOptimize(readStrings.data());
  }
  state.SetItemsProcessed(state.iterations() * (kStateParams + kStateStrings));
}

BENCHMARK(TypedLookupKorva)->Name("TypedLookup/Korva")->Arg(kLookupObjects)->Arg(kCachedLookupObjects);
BENCHMARK(TypedLookupStd)->Name("TypedLookup/Std")->Arg(kLookupObjects)->Arg(kCachedLookupObjects);
BENCHMARK(CaptureRestoreKorva)->Name("CaptureRestore2000/Korva");
BENCHMARK(CaptureRestoreStd)->Name("CaptureRestore2000/Std");
BENCHMARK(SaveLoadKorva)->Name("SaveLoad2000/Korva");
BENCHMARK(SaveLoadStd)->Name("SaveLoad2000/Std");
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}
