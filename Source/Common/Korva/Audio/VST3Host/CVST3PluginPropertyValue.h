#pragma once

#include "Korva/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Korva/Audio/VST3Host/CVST3StateData.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
class CVST3PluginAdapter;

// A cell's VST3 plug-in: one class (16-byte id) of one bundle. It opens the
// plug-in, keeps its state across saving, reading, moving and failing, and
// writes itself into the document with the bundle's path relative to the
// VST3 folders.
//
// A plug-in that cannot be opened leaves the value holding its path, class
// id, name and state: the document is written back unchanged and the cell
// shows why (GetLoadError). A bundle the document names that is no longer
// there is looked for in the path cache, then in the folders
// (VST3MovedBundleSearch.h, whose class check runs in a child process). A
// document-given path loads only from the VST3 folders or the scan records.
//
// Threads: the model's thread.
class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue
{
public:
  static const char* GetClassId() { return "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}"; }

  CVST3PluginPropertyValue();
  CVST3PluginPropertyValue& operator=(const CVST3PluginPropertyValue&) = delete;
  ~CVST3PluginPropertyValue() override;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetPluginName() const override;
  const char* GetPluginId() const override { return m_classIdText.c_str(); }
  const char* GetPluginPath() const override { return m_path.c_str(); }
  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void ReloadPlugin() override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetAutoScaleEditor(bool autoScale) { m_autoScaleEditor = autoScale; }
  bool IsAutoScaleEditor() const { return m_autoScaleEditor; }

  // Opens the class and holds it; true when a plug-in is held afterwards.
  // Without success the value keeps path, class id and state.
  bool OpenPlugin(const std::string& path, const std::string& classIdText);
  // Refers to a class without opening it (the scanner's lists).
  void Describe(const std::string& path, const std::string& classIdText, const std::string& name);
  // The user points the value at another bundle: true when the current class
  // opened from it (then the value refers to it); otherwise nothing changes.
  bool Relocate(const std::string& path);

  bool HasStateData() const { return m_state != nullptr; }
  const std::string& GetLoadError() const { return m_loadError; }
  // The held plug-in's adapter (inside an oversampling wrapper or not).
  CVST3PluginAdapter* GetAdapter() const;

  // The stored form of a path against the folders, and back.
  static std::string ToStoredPath(const std::string& path, const std::vector<std::string>& folders);
  static std::string FromStoredPath(const std::string& text, const std::vector<std::string>& folders);

private:
  CVST3PluginPropertyValue(const CVST3PluginPropertyValue& source);

  void AttachAdapter(std::unique_ptr<CVST3PluginAdapter> adapter, const std::string& path,
                     const std::string& classIdText);
  bool IsAllowedDocumentPath(const std::string& path) const;
  std::string Relocated(const std::string& path, const std::string& classIdText) const;
  void TakeDocumentBundle(const std::string& path, const std::string& classIdText, bool loading);
  std::string StateKey() const { return "plugin" + m_classIdText; }
  bool ReadSavedState(const Serialization::IReadDataStream& stream);

  std::string m_path;
  std::string m_pluginName;
  // 32 upper-case hexadecimal digits; all zeros until a class is named.
  std::string m_classIdText;
  std::unique_ptr<CVST3StateData> m_state;
  bool m_autoScaleEditor = false;
  std::string m_loadError;
  mutable std::string m_nameText; // what GetPluginName handed out last
};
} // namespace Korva::Audio::VST3Host
