#pragma once

#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

#include <string>

namespace Korva::Audio::PluginHost::Testing {

// The scanner's test format: plug-in files are modules ending in ".so" (as
// VST2 plug-ins are here). A module of Tests/Modules/ScanTestPlugins lists
// its plug-ins through its exported functions; any other module holds none.
// The real VST2 format is tested with the VST2 host.
class CScanTestFormat : public IScanPluginFormat
{
public:
  explicit CScanTestFormat(std::string folders = {}) : m_folders(std::move(folders)) {}
  const char* GetDefaultFolders() const override { return m_folders.c_str(); }
  const char* GetExtension() const override { return "so"; }
  bool IsPluginFile(const char* path) const override;
  IAudioPluginFactoryIterator* CreateIterator(const char* path) const override;

private:
  std::string m_folders;
};

// The reference a record of the test format holds.
class CScanTestPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
  static const char* GetClassId() { return "{6F1C3A52-8E0B-4D7A-9C21-3B5E7A0D4F18}"; }

  CScanTestPluginPropertyValue() = default;
  CScanTestPluginPropertyValue(std::string path, int index, std::string name);

  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CScanTestPluginPropertyValue(*this); }
  const char* GetTypeId() const override { return GetClassId(); }
  const char* GetPluginName() const override { return m_name.c_str(); }
  const char* GetPluginId() const override { return m_id.c_str(); }
  const char* GetPluginPath() const override { return m_path.c_str(); }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

private:
  CScanTestPluginPropertyValue(const CScanTestPluginPropertyValue&) = default;

  std::string m_path;
  std::string m_id;
  std::string m_name;
};

// The object factory registration of the value, for readers of records.
bool RegisterScanTestValueClass();

} // namespace Korva::Audio::PluginHost::Testing
