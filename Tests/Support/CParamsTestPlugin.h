#pragma once

#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include "Support/CTestCellPlugin.h"

#include <memory>
#include <vector>

namespace Korva::Testing {

// A test plug-in with parameters of given descriptions. The host's
// parameter calls (SetParameterValueAt) land in a plain array, as a plug-in
// takes them on its audio thread; each parameter's metadata is the
// plug-in's own, so a test can give it display items.
class CParamsTestPlugin : public CTestCellPlugin
{
public:
  using CParamInfo = DataModel::Objects::CParamInfo;

  explicit CParamsTestPlugin(const std::vector<CParamInfo>& infos,
                             std::shared_ptr<STestPluginLog> log = std::make_shared<STestPluginLog>())
      : CTestCellPlugin(STestPluginShape{}, std::move(log)), m_values(infos.size(), -1.0), m_sets(infos.size(), 0)
  {
    for (const CParamInfo& info : infos)
    {
      auto param = std::make_unique<DataModel::Objects::CMTCaptureParam>();
      param->GetWritableInfo() = info;
      m_metadata.push_back(std::make_unique<DataModel::Objects::CMTSharedMetadata>());
      param->GetWritableInfo().AttachMetadata(m_metadata.back().get(), /*owned=*/false);
      m_params.items.push_back(std::move(param));
    }
  }

  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_params; }
  CParams& GetParameters() override { return m_params; }
  void SetParameterValueAt(int index, int, double value) override
  {
    if (index < 0 || index >= static_cast<int>(m_values.size()))
      return;
    m_values[static_cast<size_t>(index)] = value;
    ++m_sets[static_cast<size_t>(index)];
  }

  double GetValueAt(int index) const { return m_values[static_cast<size_t>(index)]; }
  int GetSetsCount(int index) const { return m_sets[static_cast<size_t>(index)]; }
  DataModel::Objects::CMTCaptureParam& GetParam(int index) { return *m_params.items[static_cast<size_t>(index)]; }
  DataModel::Objects::CMTSharedMetadata& GetMetadata(int index) { return *m_metadata[static_cast<size_t>(index)]; }

private:
  // Declared before the parameters, whose infos borrow them: they go last.
  std::vector<std::unique_ptr<DataModel::Objects::CMTSharedMetadata>> m_metadata;
  Containers::TPointersVectorView<CParam, std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_params;
  std::vector<double> m_values;
  std::vector<int> m_sets;
};

// A cell value holding a CParamsTestPlugin; clones share it.
class CParamsTestValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  explicit CParamsTestValue(std::shared_ptr<CParamsTestPlugin> plugin) : m_plugin(std::move(plugin)) {}
  const void* GetInterface(const char* interfaceId) const override
  {
    return std::strcmp(interfaceId, Audio::Plugin::IAudioPlugin::GetInterfaceId()) == 0
               ? static_cast<const Audio::Plugin::IAudioPlugin*>(m_plugin.get())
               : nullptr;
  }
  void* GetInterface(const char* interfaceId) override
  {
    return std::strcmp(interfaceId, Audio::Plugin::IAudioPlugin::GetInterfaceId()) == 0
               ? static_cast<Audio::Plugin::IAudioPlugin*>(m_plugin.get())
               : nullptr;
  }
  IDynamicPropertyValue* Clone() const override { return new CParamsTestValue(m_plugin); }
  bool IsEqual(const IDynamicPropertyValue& other) const override { return &other == this; }
  const char* GetTypeId() const override { return "{6A0F5C1D-2B7E-4E58-9C3A-7F1D2E4B5A60}"; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

  // A counted item holding a new value on plugin, as a property set carries
  // it.
  static Audio::DSP::CustomPropertyItem* MakeItem(std::shared_ptr<CParamsTestPlugin> plugin)
  {
    return new Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue*>(new CParamsTestValue(std::move(plugin)));
  }

private:
  std::shared_ptr<CParamsTestPlugin> m_plugin;
};

} // namespace Korva::Testing
