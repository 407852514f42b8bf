// A cell file (a saved cell, a scan record) chosen from a cell's menu, read
// into a cell that holds a plug-in, a mapping and a bypass. A refused file
// leaves the cell's value (its running plug-in), its mapping table and its
// bypass as they were; an
// accepted one makes of the cell a plug-in value of a registered format or
// the empty cell, resets the mapping and the bypass, and saves to a file that
// another cell reads back as the same class.
#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include "Common/Korva/AppEngine/GUIActions/ScriptedDialogs.h"
#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include "Support/BuiltInTestEffects.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {
using namespace Korva;
using AppEngine::HostingActions::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;

// One cell holding the test gain with its first parameter on the macro.
class CCellModel : public AppEngine::IAppModelConnect
{
public:
  CCellModel()
  {
    AddParam("dsp.sample_rate", 48000);
    AddParam("alive", 1);
    AddParam("macro1", 0);
    bypass = AddParam("cell.bypass", 0);
    cell = AddProperty("dsp.input_property1");
    map = AddProperty("dsp.map");
    Audio::PluginHost::CBuiltInPluginPropertyValue value;
    KORVA_FUZZ_CHECK(value.LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
    cell->SetValue(value);
    Containers::CNamedAttributes attributes;
    for (const auto& [name, text] : {std::pair{"plugin_property_id", "dsp.input_property1"},
                                    {"plugin_bypass_param_id", "cell.bypass"},
                                    {"param_mapping_property_id", "dsp.map"},
                                    {"mapping_parameters_ids", "macro1"},
                                    {"track_plugin_undo", "false"},
                                    {"load_save_object_id", "dsp.input_property1"},
                                    {"load_save_applicative_type", "Cell"},
                                    {"load_save_file_types", "*.cell"}})
      attributes.SetValue(name, text);
    action.reset(dynamic_cast<CLoadAudioPluginAction*>(
        AppEngine::HostingActions::CLoadAudioPluginActionFactory().CreateAction(attributes)));
    action->SetDialogs(dialogs);
    KORVA_FUZZ_CHECK(action->Connect(*this));
    KORVA_FUZZ_CHECK(action->GetMapping().LearnParameter(0));
    // Bypassed by the user, through the cell's parameter.
    bypass->SetValue(1);
  }
  ~CCellModel() override { action->Disconnect(); }
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  int Mappings() const
  {
    const CParamsMappingTable* table = CParamsMappingTable::From(&map->GetValue());
    int count = 0;
    for (int i = 0; table != nullptr && i < table->GetCount(); ++i)
      count += static_cast<int>(table->GetAt(i).entries.size());
    return count;
  }

  AppEngine::CAppObjectsDictionary objects;
  DataModel::Objects::CCaptureParam* bypass = nullptr;          // owned by the dictionary
  DataModel::Objects::CCaptureCustomProperty* cell = nullptr;   // owned by the dictionary
  DataModel::Objects::CCaptureCustomProperty* map = nullptr;    // owned by the dictionary
  AppEngine::Testing::CScriptedDialogs dialogs;
  std::unique_ptr<CLoadAudioPluginAction> action;

private:
  DataModel::Objects::CCaptureParam* AddParam(const char* id, double value)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMax(100000);
    param->SetValue(value);
    objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true);
    return param;
  }
  DataModel::Objects::CCaptureCustomProperty* AddProperty(const char* id)
  {
    auto* property = new DataModel::Objects::CCaptureCustomProperty();
    objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*property, true), true);
    return property;
  }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const CFuzzHome home("korva-fuzz-home");
  static Korva::Testing::CBuiltInTestGain gain;
  static CFuzzWorkFolder work("korva-cell-file");
  KORVA_FUZZ_CHECK(gain.IsRegistered() && !work.path.empty());
  const std::string file = work.path + "/Input.cell";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));

  CCellModel model;
  const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> before(model.cell->GetValue().Clone());
  if (!model.action->LoadCellFile(file.c_str()))
  {
    KORVA_FUZZ_CHECK(CLoadAudioPluginAction::IsSameCellValue(model.cell->GetValue(), *before));
    KORVA_FUZZ_CHECK(model.bypass->GetValue() == 1);
    KORVA_FUZZ_CHECK(model.Mappings() == 1);
    return 0;
  }
  KORVA_FUZZ_CHECK(CLoadAudioPluginAction::IsAcceptedCellValue(model.cell->GetValue()));
  KORVA_FUZZ_CHECK(model.bypass->GetValue() == 0);
  KORVA_FUZZ_CHECK(model.Mappings() == 0);

  // What was taken saves, and another cell reads it back as the same class.
  const std::string typeId = model.cell->GetValue().GetTypeId();
  const std::string saved = work.path + "/Saved.cell";
  model.dialogs.Answer(saved);
  model.action->SaveCellAs();
  CCellModel other;
  KORVA_FUZZ_CHECK(other.action->LoadCellFile(saved.c_str()));
  KORVA_FUZZ_CHECK(typeId == other.cell->GetValue().GetTypeId());
  return 0;
}
