/*
 * Writes seed files for two fuzz targets by driving real cell actions, and does so only when an
 * environment variable names the corpus folder. One test copies a cell and packs the clipboard's
 * name, mapping and plug-in entries into single files through two small helpers. The other saves
 * cells through the action's own "Save As" path, with scripted dialog answers, and cuts one of the
 * results in half. In an ordinary run both tests are skipped and nothing is written.
 */
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CellClipboard.h"

#include "../GUIActions/ScriptedDialogs.h"
#include "HostingActionsTestSupport.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Core/Buffers/IConstBuffer.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Files/FileSystem.h"

#include "Support/BuiltInTestEffects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// Writes the seed corpus of the cell clipboard's fuzz target from a real
// copy of a cell: KORVA_WRITE_FUZZ_SEEDS=<repository>/Fuzz/Corpus runs it.

namespace Korva::AppEngine::HostingActions {
namespace {
using AppEngine::Testing::Attributes;

// An absent entry gives an empty string, which the caller checks for before writing seeds. The
// size is taken from the buffer, so zero bytes inside the data survive. The buffer is owned here
// and freed on return.
std::string Entry(const std::string& format)
{
  std::unique_ptr<Core::IConstBuffer> data(System::CClipboard::GetInstance().GetData(format.c_str()));
  return data != nullptr ? std::string(static_cast<const char*>(data->GetData()), static_cast<size_t>(data->GetSize()))
                         : std::string();
}

// Puts the length in front as two bytes, low byte first: "Lead" becomes 4, 0 and its four
// characters, and 300 bytes would start with 0x2c, 0x01. Only lengths up to 65535 fit.
std::string Sized(const std::string& bytes)
{
  return std::string{static_cast<char>(bytes.size() & 0xff), static_cast<char>((bytes.size() >> 8) & 0xff)} + bytes;
}

TEST(FuzzSeedsTest, WritesTheCellClipboardSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string folder = std::string(corpus) + "/CellClipboard";
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  Korva::Testing::CBuiltInTestGain gain;
  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 48000);
  model.AddParam("alive", 1);
  model.AddParam("macro1");
  model.AddParam("macro2");
  auto& cell = model.AddProperty("dsp.input_property1");
  model.AddProperty("dsp.map");
  model.AddString("cell.custom", "Lead");
  Audio::PluginHost::CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  cell.SetValue(value);
  std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property1"},
                                                               {"plugin_custom_name_string_id", "cell.custom"},
                                                               {"param_mapping_property_id", "dsp.map"},
                                                               {"mapping_parameters_ids", "macro1;macro2"}}))));
  ASSERT_TRUE(model.Connect(*action));
  ASSERT_TRUE(action->GetMapping().LearnParameter(0));
  ASSERT_TRUE(action->GetMapping().LearnParameter(1));
  // Emptied first so that the entries read below can only come from this copy.
  System::CClipboard::GetInstance().Clear();
  action->CopyPlugin();
  const std::string name = Entry(CellClipboard::NameFormat());
  Core::CCharString mapFormat;
  Serialization::MakeClipboardType(Audio::PluginHost::CParamsMapClipboardList::GetDataType(), nullptr, mapFormat);
  const std::string map = Entry(mapFormat.GetString());
  const std::string plugin = Entry(CellClipboard::PluginValueFormat());
  ASSERT_FALSE(name.empty());
  ASSERT_FALSE(map.empty());
  ASSERT_FALSE(plugin.empty());
  // Each file is a sized name, a sized mapping list and then the plug-in bytes, which carry no
  // length because they run to the end. An absent name or mapping keeps its place with a length of
  // 0, so "plugin-only" starts with four zero bytes.
  const struct
  {
    const char* file;
    std::string bytes;
  } seeds[] = {
      {"copied-cell", Sized(name) + Sized(map) + plugin},
      {"plugin-only", Sized("") + Sized("") + plugin},
      {"name-without-terminator", Sized("Lead") + Sized(map) + plugin},
      {"no-plugin", Sized(name) + Sized(map)},
  };
  for (const auto& seed : seeds)
    std::ofstream(folder + "/" + seed.file, std::ios::binary) << seed.bytes;
  action->Disconnect();
  System::CClipboard::GetInstance().Clear();
}

// The cell file target's seeds: cells saved by "Save As..." (a plug-in, the
// empty cell, a registered value of another kind) and a truncated file.
TEST(FuzzSeedsTest, WritesTheCellFileSeeds)
{
  const char* corpus = std::getenv("KORVA_WRITE_FUZZ_SEEDS");
  if (corpus == nullptr)
    GTEST_SKIP() << "set KORVA_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
  const std::string folder = std::string(corpus) + "/CellFile";
  ASSERT_TRUE(System::CreateFolderRecursive(folder.c_str()));
  Korva::Testing::CBuiltInTestGain gain;
  // Each call builds a fresh model, so one saved cell leaves nothing in the next. The dialogs are
  // declared before the action and so outlive it, and the answer is given before SaveCellAs, which
  // needs it as the path. A failed ASSERT leaves only the lambda.
  const auto save = [&](const char* name, const DataModel::Objects::IDynamicPropertyValue& value) {
    Testing::CHostingTestModel model;
    model.AddParam("dsp.sample_rate", 1);
    model.AddParam("alive", 1);
    model.AddProperty("dsp.input_property1").SetValue(value);
    AppEngine::Testing::CScriptedDialogs dialogs;
    std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
        CLoadAudioPluginActionFactory().CreateAction(Attributes({{"plugin_property_id", "dsp.input_property1"},
                                                                 {"load_save_object_id", "dsp.input_property1"},
                                                                 {"load_save_applicative_type", "Cell"},
                                                                 {"load_save_file_types", "*.cell"}}))));
    action->SetDialogs(dialogs);
    ASSERT_TRUE(model.Connect(*action));
    dialogs.Answer(folder + "/" + name);
    action->SaveCellAs();
    action->Disconnect();
  };
  Audio::PluginHost::CBuiltInPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  save("gain.cell", value);
  save("empty.cell", DataModel::Objects::CEmptyDynamicPropertyValue());
  save("mapping-table.cell", Audio::PluginHost::CParamsMappingTable());
  // Reads back the file saved above, so it has to come after the save of "gain.cell".
  std::ifstream whole(folder + "/gain.cell", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // The division rounds down: a file of 101 bytes would give its first 50.
  std::ofstream(folder + "/truncated.cell", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
