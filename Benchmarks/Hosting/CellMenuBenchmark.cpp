// Building a cell's menu before it pops up: a hosted plug-in of 9000
// parameters (8000 listed in 400 sub-menus of 20, the rest to learn) and a
// "Select" sub-menu over 2,000 scan records (100 vendors of 20), read from
// the folder at every build.
//
// Ratio: CellMenu::Build over the ideal doing the same work with plain data:
// the same folder walk and sort with std::filesystem, the parameter names
// read from the processor, and a tree of plain entries (text, check, children)
// with the same cuts; no commands. Aim: within 3.
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include "RatioReporter.h"
#include "Support/CParamsTestPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace Korva;
using AppEngine::HostingActions::CLoadAudioPluginAction;
using AppEngine::HostingActions::SCellMenuEntry;
namespace fs = std::filesystem;

// Above the 8000 that AppendCut keeps, so the cut is part of the measured work.
constexpr int kParams = 9000;
constexpr int kVendors = 100;
constexpr int kRecordsPerVendor = 20;

// A hosted plug-in's value reduced to its parameters: the preference hooks and the reload do
// nothing, and saving and loading report success without touching the stream.
class CParamsValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  explicit CParamsValue(int count)
  {
    // Names run from "Param 0" to "Param 8999" for the 9000 used here, so every entry has its own
    // text to copy.
    std::vector<DataModel::Objects::CParamInfo> infos;
    for (int i = 0; i < count; ++i)
      infos.emplace_back(DataModel::Objects::kReal, ("Param " + std::to_string(i)).c_str(), "", nullptr, nullptr,
                         0.0, 1.0, 0.0);
    AttachPlugin(new Korva::Testing::CParamsTestPlugin(infos));
  }
  // The copy constructor is private, so outside code copies a value only through Clone.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CParamsValue(*this); }
  const char* GetTypeId() const override { return "{0E5B8C2A-7D41-4F96-B3A8-5C2E9D1F7A04}"; }
  const char* GetPluginName() const override { return "Params"; }
  const char* GetPluginId() const override { return "params"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  CParamsValue(const CParamsValue&) = default;
};

// The scan output folder: <format>/<vendor>/<name>.plgnfo.
struct CRecords
{
  CRecords()
  {
    // A writable array rather than a literal, because mkdtemp replaces the X characters in place
    // with the name it chose.
    char pattern[] = "/tmp/korva-cell-menu-XXXXXX";
    path = ::mkdtemp(pattern) != nullptr ? pattern : "";
    for (int v = 0; v < kVendors; ++v)
    {
      const fs::path vendor = fs::path(path) / "VST3" / ("Vendor " + std::to_string(v));
      fs::create_directories(vendor);
      // The temporary stream closes at the end of the statement, so each file is complete before
      // the next is made. The plain side uses only the names, never the content.
      for (int r = 0; r < kRecordsPerVendor; ++r)
        std::ofstream(vendor / ("Plug-in " + std::to_string(r) + ".plgnfo")) << "record";
    }
  }
  ~CRecords()
  {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// The smallest application model the load action can connect to: two parameters and two custom
// properties under fixed ids, with no thread invoker or timer provider. The constructor registers
// the objects first and connects the action last.
class CModel : public AppEngine::IAppModelConnect
{
public:
  explicit CModel(const std::string& records)
  {
    for (const char* id : {"dsp.sample_rate", "alive"})
    {
      auto* param = new DataModel::Objects::CCaptureParam();
      // The maximum is raised before the value is set, so that 48000 lies within the range.
      param->GetWritableInfo().SetMax(1e6);
      param->SetValue(id == std::string("alive") ? 1 : 48000);
      objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true);
    }
    for (const char* id : {"dsp.input_property1", "dsp.map"})
    {
      auto* property = new DataModel::Objects::CCaptureCustomProperty();
      objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*property, true), true);
      // Only the plug-in property gets a value; the map property stays as it was created.
      if (id == std::string("dsp.input_property1"))
        property->SetValue(CParamsValue(kParams));
    }
    Containers::CNamedAttributes attributes;
    // These ids must match the ones registered above, as they are what ties the action to those
    // objects.
    attributes.SetValue("plugin_property_id", "dsp.input_property1");
    attributes.SetValue("param_mapping_property_id", "dsp.map");
    attributes.SetValue("load_save_object_id", "dsp.input_property1");
    attributes.SetValue("load_save_applicative_type", "AudioPlugin");
    attributes.SetValue("load_save_directories", records.c_str());
    attributes.SetValue("load_save_file_types", "*.plgnfo");
    action.reset(dynamic_cast<CLoadAudioPluginAction*>(
        AppEngine::HostingActions::CLoadAudioPluginActionFactory().CreateAction(attributes)));
    (void)action->Connect(*this);
  }
  // The body runs before any member is destroyed, so the action disconnects while the objects are
  // still there.
  ~CModel() override { action->Disconnect(); }
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  // Declared before action, so it is destroyed after it.
  AppEngine::CAppObjectsDictionary objects;
  std::unique_ptr<CLoadAudioPluginAction> action;
};

// Built on first use and shared by both benchmarks, so they walk the very same folder and its
// creation stays outside the timed loops. It is removed at program exit.
CRecords& Records()
{
  static CRecords records;
  return records;
}

// A sub-menu counts as one entry plus everything below it: one with 20 items adds 21.
int CountEntries(const std::vector<SCellMenuEntry>& entries)
{
  int count = 0;
  for (const auto& entry : entries)
    count += 1 + CountEntries(entry.children);
  return count;
}

void CellMenu9000Params2000RecordsKorva(benchmark::State& state)
{
  CModel model(Records().path);
  int entries = 0;
  for (auto _ : state)
  {
    // Only this build and the count are timed; the model and its plug-in are made once, before the
    // loop.
    std::vector<SCellMenuEntry> menu = AppEngine::HostingActions::CellMenu::Build(*model.action);
    entries = CountEntries(menu);
    benchmark::DoNotOptimize(menu.data());
  }
  state.counters["entries"] = entries;
}

// The plain tree of the same entries.
struct SPlainEntry
{
  std::string text;
  bool checked = false;
  std::vector<SPlainEntry> children;
};

// Appends up to 20 items directly, and more as sub-menus of 20. 100 vendors become 5 sub-menus, a
// vendor's 20 records stay flat, and 9000 parameters are cut to 8000 and become 400 sub-menus. An
// empty list adds nothing.
void AppendCut(std::vector<SPlainEntry>& menu, std::vector<SPlainEntry> items)
{
  // The min keeps resize from growing a shorter list with blank entries.
  items.resize(std::min<size_t>(items.size(), 8000));
  if (items.size() <= 20)
  {
    for (auto& item : items)
      menu.push_back(std::move(item));
    return;
  }
  for (size_t start = 0; start < items.size(); start += 20)
  {
    // The title is copied from the group's first item, which must happen before the loop below
    // moves that item away. The second group of parameters is titled "Param 20 ...".
    SPlainEntry sub{items[start].text + " ...", false, {}};
    // The min ends a last, shorter group: 45 items give groups of 20, 20 and 5.
    for (size_t i = start; i < std::min(items.size(), start + 20); ++i)
      sub.children.push_back(std::move(items[i]));
    menu.push_back(std::move(sub));
  }
}

// Adds a folder's sub-folders and then its records, and answers whether it found any, so that the
// caller can leave out a folder with no records at any depth.
bool AddFolder(const fs::path& folder, std::vector<SPlainEntry>& entries)
{
  std::vector<fs::path> folders, files;
  for (const auto& item : fs::directory_iterator(folder))
    (item.is_directory() ? folders : files).push_back(item.path());
  // A directory iterator promises no order, so both lists are sorted. The order is by text:
  // "Plug-in 10" comes before "Plug-in 2".
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.stem() < b.stem(); });
  std::vector<SPlainEntry> list;
  for (const auto& sub : folders)
  {
    SPlainEntry menu{sub.filename().string(), false, {}};
    if (AddFolder(sub, menu.children))
      list.push_back(std::move(menu));
  }
  for (const auto& file : files)
    if (file.extension() == ".plgnfo")
      list.push_back({file.stem().string(), false, {}});
  // Taken before the list is moved into AppendCut, after which its size says nothing.
  const bool any = !list.empty();
  AppendCut(entries, std::move(list));
  return any;
}

void CellMenu9000Params2000RecordsStd(benchmark::State& state)
{
  CModel model(Records().path);
  // The reference is taken once, outside the loop, and stays usable because model lives until the
  // function returns.
  Audio::Plugin::IAudioProcessor& processor = model.action->GetMapping().GetLoadedPlugin()->GetAudioProcessor();
  // Entries without children or commands; their texts are copied into new strings at every build.
  static const char* const kFixed[] = {"Bypass", "Cut", "Copy", "Load VST...", "Load VST3...", "Load AU...",
                                       "Paste", "Paste with Map", "Remove Plug-in", "Audio I/O...",
                                       "Capture As Impulse", "Track Undo"};
  for (auto _ : state)
  {
    std::vector<SPlainEntry> menu;
    for (const char* text : kFixed)
      menu.push_back({text, false, {}});
    SPlainEntry select{"Select", false, {}};
    (void)AddFolder(Records().path, select.children);
    menu.push_back(std::move(select));
    SPlainEntry params{"Params Map", false, {}};
    std::vector<SPlainEntry> names;
    // All 9000 names are read and copied before AppendCut drops the last 1000.
    for (int i = 0; i < processor.GetParameters().GetCount(); ++i)
      names.push_back({processor.GetParameters().GetAt(i)->GetInfo().GetName(), false, {}});
    AppendCut(params.children, std::move(names));
    menu.push_back(std::move(params));
    benchmark::DoNotOptimize(menu.data());
  }
}

// Both sides run for at least a second each, so that the ratio rests on repeated builds.
BENCHMARK(CellMenu9000Params2000RecordsKorva)
    ->Name("CellMenu9000Params2000Records/Korva")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(CellMenu9000Params2000RecordsStd)
    ->Name("CellMenu9000Params2000Records/Std")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std: a cell's menu built over a 9000-parameter plug-in and 2,000 scan records, over a plain tree "
      "of the same entries from the same folder walk (aim within 3).");
}
