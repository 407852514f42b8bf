// What another program (or another instance of the product) left on the
// clipboard, pasted into a cell with its mapping. The input is three
// entries: [name length, 2 bytes][name bytes][map length, 2 bytes][map
// bytes][the plug-in value's entry], a zero length meaning no entry. A
// refused paste leaves the cell, its custom name and the mapping table as
// they were; an accepted one holds a registered plug-in value, takes the
// name's bytes up to their first NUL, maps only listed parameters on at most
// the bound macros, and copies and pastes back into another cell as the same
// class.
#include "FuzzCheck.h"
#include "FuzzWorkFolder.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"
#include "Korva/AppEngine/HostingActions/Cells/CellClipboard.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMapClipboardList.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/History/CObjectClipboard.h"
#include "Korva/System/Clipboard/CClipboard.h"

#include "Support/BuiltInTestEffects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
using namespace Korva;
using AppEngine::HostingActions::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using Audio::PluginHost::IAudioPluginPropertyValue;

// Two cells and two macros of one skin model.
class CCellsModel : public AppEngine::IAppModelConnect
{
public:
  CCellsModel()
  {
    AddParam("dsp.sample_rate", 48000);
    AddParam("alive", 1);
    AddParam("macro1", 0);
    AddParam("macro2", 0);
    for (const char* id : {"dsp.input_property1", "dsp.input_property2", "dsp.map"})
    {
      auto* property = new DataModel::Objects::CCaptureCustomProperty();
      objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*property, true), true);
      properties.push_back(property);
    }
    custom = new DataModel::Objects::CCaptureString("Keep");
    objects.AddObject("cell.custom", DataModel::CDynamicObjectBuilder().CreateForString(*custom, true), true);
    for (const char* cell : {"dsp.input_property1", "dsp.input_property2"})
    {
      Containers::CNamedAttributes attributes;
      attributes.SetValue("plugin_property_id", cell);
      attributes.SetValue("plugin_custom_name_string_id", "cell.custom");
      attributes.SetValue("param_mapping_property_id", "dsp.map");
      attributes.SetValue("mapping_parameters_ids", "macro1;macro2");
      actions.emplace_back(dynamic_cast<CLoadAudioPluginAction*>(
          AppEngine::HostingActions::CLoadAudioPluginActionFactory().CreateAction(attributes)));
      KORVA_FUZZ_CHECK(actions.back()->Connect(*this));
    }
  }
  ~CCellsModel() override
  {
    for (auto& action : actions)
      action->Disconnect();
  }
  Runtime::IDynamicObject* GetObject(const char* id) override { return objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  const IAudioPluginPropertyValue* Cell(int index) const
  {
    return static_cast<const IAudioPluginPropertyValue*>(
        properties[static_cast<size_t>(index)]->GetValue().GetInterface(IAudioPluginPropertyValue::GetInterfaceId()));
  }
  const CParamsMappingTable* Table() const { return CParamsMappingTable::From(&properties[2]->GetValue()); }

  AppEngine::CAppObjectsDictionary objects;
  std::vector<DataModel::Objects::CCaptureCustomProperty*> properties; // owned by the dictionary
  DataModel::Objects::CCaptureString* custom;                          // owned by the dictionary
  std::vector<std::unique_ptr<CLoadAudioPluginAction>> actions;

private:
  void AddParam(const char* id, double value)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMax(100);
    param->SetValue(value);
    objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForParam(*param, true), true);
  }
};

// The next entry: its 2-byte length, then its bytes (clipped to what is left).
bool TakeEntry(const uint8_t*& data, size_t& size, std::string& entry)
{
  if (size < 2)
    return false;
  const size_t length = std::min<size_t>(static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8), size - 2);
  entry.assign(reinterpret_cast<const char*>(data) + 2, length);
  data += 2 + length;
  size -= 2 + length;
  return length > 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const CFuzzHome home("korva-fuzz-home");
  static Korva::Testing::CBuiltInTestGain gain;
  KORVA_FUZZ_CHECK(gain.IsRegistered());
  // A value made here links the built-in values' registration into the
  // program, as the product's own use of them does.
  static const Audio::PluginHost::CBuiltInPluginPropertyValue linked;
  std::string name, map;
  const bool hasName = TakeEntry(data, size, name);
  const bool hasMap = TakeEntry(data, size, map);
  const std::string plugin(reinterpret_cast<const char*>(data), size);

  System::CClipboard& clipboard = System::CClipboard::GetInstance();
  clipboard.Clear();
  namespace CellClipboard = AppEngine::HostingActions::CellClipboard;
  if (hasName)
    clipboard.SetData(name.data(), static_cast<int>(name.size()), CellClipboard::NameFormat().c_str());
  if (hasMap)
  {
    Core::CCharString format;
    Serialization::MakeClipboardType(Audio::PluginHost::CParamsMapClipboardList::GetDataType(), nullptr, format);
    clipboard.SetData(map.data(), static_cast<int>(map.size()), format.GetString());
  }
  if (!plugin.empty())
    clipboard.SetData(plugin.data(), static_cast<int>(plugin.size()), CellClipboard::PluginValueFormat().c_str());

  CCellsModel model;
  (void)model.actions[0]->PastePluginWithMap();
  const IAudioPluginPropertyValue* pasted = model.Cell(0);
  if (pasted == nullptr)
  {
    KORVA_FUZZ_CHECK(std::strcmp(model.custom->GetValue(), "Keep") == 0);
    KORVA_FUZZ_CHECK(model.Table() == nullptr);
    return 0;
  }
  KORVA_FUZZ_CHECK(Runtime::IsObjectFactoryRegistered(pasted->GetTypeId(), IAudioPluginPropertyValue::GetInterfaceId()));
  const std::string expectedName = hasName ? std::string(name.c_str()) : std::string();
  KORVA_FUZZ_CHECK(model.custom->GetValue() == expectedName);
  if (const CParamsMappingTable* table = model.Table())
  {
    KORVA_FUZZ_CHECK(table->GetCount() <= 2);
    Audio::PluginHost::CParamsMapClipboardList listed;
    Serialization::CObjectClipboard objects(clipboard);
    (void)objects.Paste(listed, Audio::PluginHost::CParamsMapClipboardList::GetDataType(), nullptr);
    for (int i = 0; i < table->GetCount(); ++i)
      for (const auto& entry : table->GetAt(i).entries)
        KORVA_FUZZ_CHECK(entry.pluginPropIndex == 1 && entry.paramIndex >= 0 &&
                         std::find(listed.items.begin(), listed.items.end(), entry.paramIndex) != listed.items.end());
  }

  // What was pasted copies and pastes back into the other cell.
  const std::string typeId = pasted->GetTypeId();
  model.actions[0]->CopyPlugin();
  KORVA_FUZZ_CHECK(model.actions[1]->PastePlugin());
  KORVA_FUZZ_CHECK(model.Cell(1) != nullptr && typeId == model.Cell(1)->GetTypeId());
  return 0;
}
