#pragma once

// A skin model for the hosting actions: the cell's custom property holding a
// hosted plug-in value over a parameters test plug-in, the mapping table's
// property, the model's two capture actions (recording what they bracket)
// and a queue invoker that runs the posted commands when the test says.

#include "../ActionTestModel.h"
#include "Korva/AppEngine/CustomActions/CFileDropHandlers.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Properties/CustomPropertyDefault.h"

#include "Support/CParamsTestPlugin.h"
#include "Support/CQueueInvoker.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::HostingActions::Testing {

using DataModel::Objects::CParamInfo;
using Korva::Testing::CParamsTestPlugin;

// A hosted plug-in value over a CParamsTestPlugin; clones share the plug-in.
class CParamsPluginValue : public Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  // count parameters over 0..1, named "P0", "P1" ...
  static std::vector<CParamInfo> Infos(int count)
  {
    std::vector<CParamInfo> infos;
    for (int i = 0; i < count; ++i)
    {
      const std::string name = "P" + std::to_string(i);
      infos.emplace_back(DataModel::Objects::kReal, name.c_str(), "", nullptr, nullptr, 0.0, 1.0, 0.0);
    }
    return infos;
  }
  explicit CParamsPluginValue(const std::vector<CParamInfo>& infos)
  {
    m_plugin = new CParamsTestPlugin(infos);
    AttachPlugin(m_plugin);
  }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CParamsPluginValue(*this); }
  const char* GetTypeId() const override { return "{3C1E55A2-6D7B-4F0E-9A31-2B8C7D4E5F61}"; }
  const char* GetPluginName() const override { return "Params"; }
  const char* GetPluginId() const override { return "params"; }
  const char* GetPluginPath() const override { return ""; }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return WriteOptions(stream); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    (void)ReadOptions(stream);
    return true;
  }
  CParamsTestPlugin& Plugin() const { return *m_plugin; }

private:
  CParamsPluginValue(const CParamsPluginValue&) = default;
  CParamsTestPlugin* m_plugin; // owned by the shared holder
};

// Records the words of what it is told, in order.
struct CWordRecorder : Core::ICommand
{
  CWordRecorder(std::vector<std::string>& log, std::string word) : log(log), word(std::move(word)) {}
  void Execute() override { log.push_back(word); }
  std::vector<std::string>& log;
  std::string word;
};

class CHostingTestModel : public AppEngine::Testing::CActionTestModel
{
public:
  CHostingTestModel()
  {
    invoker = &queue;
    objects.AddObject("gui.BeginCapture", DataModel::CDynamicObjectBuilder().CreateForAction(beginAction, false),
                      true);
    objects.AddObject("gui.EndCapture", DataModel::CDynamicObjectBuilder().CreateForAction(endAction, false), true);
  }

  DataModel::Objects::CCaptureCustomProperty& AddProperty(const char* id)
  {
    auto* property = new DataModel::Objects::CCaptureCustomProperty();
    EXPECT_TRUE(objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForCustomProperty(*property, true), true));
    return *property;
  }
  // The cell "dsp.input_property<index>" holding a plug-in of count
  // parameters; the value it holds is answered.
  CParamsPluginValue& AddCell(int index, int count)
  {
    const std::string id = "dsp.input_property" + std::to_string(index);
    auto& property = AddProperty(id.c_str());
    property.SetValue(CParamsPluginValue(CParamsPluginValue::Infos(count)));
    return Cell(property);
  }
  static CParamsPluginValue& Cell(DataModel::Objects::CCaptureCustomProperty& property)
  {
    return const_cast<CParamsPluginValue&>(dynamic_cast<const CParamsPluginValue&>(property.GetValue()));
  }
  DataModel::Objects::CCaptureCustomProperty& Property(const char* id)
  {
    return dynamic_cast<DataModel::Objects::CCaptureCustomProperty&>(*static_cast<DataModel::ICaptureCustomProperty*>(
        objects.GetObject(id)->GetInterface(
            Runtime::TInterfaceTraits<DataModel::ICaptureCustomProperty>::GetInterfaceId())));
  }
  static const Audio::PluginHost::CParamsMappingTable* Table(const DataModel::Objects::CCaptureCustomProperty& p)
  {
    return Audio::PluginHost::CParamsMappingTable::From(&p.GetValue());
  }
  // One gesture on a hosted parameter: begin, one move, end.
  static void Touch(DataModel::ICaptureParam& param, double value)
  {
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
  }

  // The skin's record of which action takes the files dropped on which
  // object.
  IFileDropHandlers* GetFileDropHandlers() override { return &fileDrops; }
  IFileDropHandler* FileDropHandlerOf(const char* id) { return fileDrops.GetFileDropHandler(*objects.GetObject(id)); }

  CFileDropHandlers fileDrops;
  Korva::Testing::COwnThreadQueueInvoker queue;
  std::vector<std::string> captures;
  CWordRecorder begin{captures, "begin"};
  CWordRecorder end{captures, "end"};
  DataModel::Objects::CAction beginAction{&begin};
  DataModel::Objects::CAction endAction{&end};
};

} // namespace Korva::AppEngine::HostingActions::Testing
