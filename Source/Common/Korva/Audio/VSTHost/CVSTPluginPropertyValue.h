#pragma once

#include "Korva/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/CVSTStateData.h"
#include "Korva/Audio/VSTHost/VSTFolders.h"
#include "Korva/System/CPathList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Korva::Audio::VSTHost {

class CVSTPluginAdapter;

// A cell's VST2 plug-in: one module and one unique id inside it (a shell
// holds several plug-ins). It opens the plug-in, keeps its state across
// saving, reading, moving and failing, and writes itself into the document
// with the module's path relative to the VST2 folders.
//
// A plug-in that cannot be opened leaves the value holding its path, id,
// name and state: the document is written back unchanged and the cell shows
// why (GetLoadError). A module the document names that is no longer there
// is looked for in the path cache, then in the folders (VSTMovedBundleSearch.h).
// A document-given path loads only from the VST2 folders or the scan
// records.
//
// Threads: the model's thread; the folders preference is shared between
// clones and read through its thread-safe proxy.
class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue
{
public:
  static const char* GetClassId() { return "{37B3E375-2258-4189-8507-350088B68F4C}"; }

  CVSTPluginPropertyValue();
  CVSTPluginPropertyValue& operator=(const CVSTPluginPropertyValue&) = delete;
  ~CVSTPluginPropertyValue() override;

  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  bool IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override;
  const char* GetPluginName() const override;
  const char* GetPluginId() const override;
  const char* GetPluginPath() const override { return m_path.c_str(); }
  void ConnectPreferences(Runtime::INamedObjectsFactory* preferences) override;
  void DisconnectPreferences(Runtime::INamedObjectsFactory* preferences) override;
  void ReloadPlugin() override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetAutoScaleEditor(bool autoScale) { m_autoScaleEditor = autoScale; }
  bool IsAutoScaleEditor() const { return m_autoScaleEditor; }

  // Opens the plug-in (id 0: a plain module's only plug-in) and holds it;
  // without success the value keeps path, id and state.
  void OpenPlugin(const std::string& path, int32_t uniqueID);
  // Refers to a plug-in without opening it (the scanner's lists).
  void Describe(const std::string& path, int32_t uniqueID, const std::string& name);
  // The user points the value at another module file: true when its plug-in
  // opened with the current unique id (then the value refers to it);
  // otherwise nothing changes.
  bool Relocate(const std::string& path);

  int32_t GetUniqueID() const { return m_uniqueID; }
  bool HasStateData() const { return m_state != nullptr; }
  const std::string& GetLoadError() const { return m_loadError; }
  // The held plug-in's adapter (inside an oversampling wrapper or not).
  CVSTPluginAdapter* GetAdapter() const;

  // The stored form of path against folders, and back.
  static std::string ToStoredPath(const std::string& path, const System::CPathList& folders);
  static std::string FromStoredPath(const std::string& text, const System::CPathList& folders);

private:
  CVSTPluginPropertyValue(const CVSTPluginPropertyValue& source);

  void RebuildFolders() const;
  // Held adapter or none: the plug-in (and its state) given to the base.
  void AttachAdapter(CVSTPluginAdapter* adapter, const std::string& path, int32_t uniqueID);
  // Whether a document may make the value load from path.
  bool IsAllowedDocumentPath(const std::string& path) const;
  // Step 7 of reading: the lost path found again (cache, then search), or
  // the path as it was.
  std::string Relocated(const std::string& path, int32_t uniqueID) const;
  // A module named by a document: found again when lost, then opened (when
  // loading and allowed) or only recorded with its state.
  void TakeDocumentModule(const std::string& path, int32_t uniqueID, bool loading);
  std::string StateKey() const { return "plugin" + std::to_string(m_uniqueID); }
  bool ReadSavedState(const Serialization::IReadDataStream& stream);

  std::string m_path;
  std::string m_pluginName;
  int32_t m_uniqueID = 0;
  std::shared_ptr<CVSTFoldersPreference> m_foldersPreference;
  // Rebuilt before each use from the preference or the default folders.
  mutable System::CPathList m_folders;
  std::unique_ptr<CVSTStateData> m_state;
  bool m_autoScaleEditor = false;
  std::string m_loadError;
  // The texts GetPluginId and GetPluginName hand out (each its own, so one
  // call does not change what the other gave).
  mutable std::string m_idText;
  mutable std::string m_nameText;
};

} // namespace Korva::Audio::VSTHost
