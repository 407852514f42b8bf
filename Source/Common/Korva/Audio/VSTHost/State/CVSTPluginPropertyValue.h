#pragma once

#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/Audio/PluginHost/Values/TPluginFilePropertyValue.h"
#include "Korva/Audio/VSTHost/State/CVSTStateData.h"
#include "Korva/Audio/VSTHost/Scanning/VSTFolders.h"
#include "Korva/System/Files/CPathList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::VSTHost {

class CVSTPluginAdapter;
class CVSTPluginPropertyValue;

// What a VST2 reference does its own way (see TPluginFilePropertyValue.h):
// the plug-in is one unique id inside one module (a shell holds several;
// id 0 asks for a plain module's only plug-in). A module that is there is
// the one the document names, also outside the folders (then it is kept
// but not loaded): only a lost one is looked for, and only by a read that
// loads it. Trading it for a module of the same name elsewhere would point
// a scan record at another file, and its clean-up would delete the record;
// looking for a lost module may open many.
struct VSTReferenceFormat
{
  using Adapter = CVSTPluginAdapter;
  using StateRecord = CVSTStateData;
  using PluginId = int32_t;

  static constexpr const char* kType = "vst";
  static constexpr const char* kFolderKind = "VST";
  static constexpr bool kSearchesWhenOnlyReading = false;
  static constexpr bool kKeepsPresentFileOutsideFolders = true;
  // A VST2 plug-in takes its blocks on any one thread at a time once it
  // is resumed, which its audio set-up does.
  static constexpr bool kPlaysFirstBlockWhenSetUp = true;
  static constexpr bool kNeedsStoredId = false;

  static PluginId NoId() { return 0; }
  static std::string IdText(PluginId id) { return std::to_string(id); }
  static void WriteId(Serialization::IWriteDataStream& stream, PluginId id);
  static bool ReadId(const Serialization::IReadDataStream& stream, PluginId& id);
  static std::unique_ptr<Adapter> Open(const std::string& path, PluginId id, std::string& error);
  // The opened plug-in's own id, else the requested one.
  static PluginId IdOfOpened(const Adapter* opened, PluginId requested, PluginId current);
  static std::string FromStoredPath(const std::string& text, const System::CPathList& folders);
  static bool IsScanned(const std::string& path);
  static PluginHost::CPluginPathCache& PathCache();
  static std::string FindMoved(const std::string& path, PluginId id, const std::vector<std::string>& folders);
};

// A cell's VST2 plug-in, with the module's path relative to the VST2
// folders (the preference's, else the system's).
//
// Threads: the model's thread; the folders preference is shared between
// clones and read through its thread-safe proxy.
class CVSTPluginPropertyValue
    : public PluginHost::TPluginFilePropertyValue<CVSTPluginPropertyValue, VSTReferenceFormat>
{
public:
  static const char* GetClassId() { return PluginHost::kVSTPluginValueClassId; }

  CVSTPluginPropertyValue();
  CVSTPluginPropertyValue& operator=(const CVSTPluginPropertyValue&) = delete;
  ~CVSTPluginPropertyValue() override;

  void ConnectPreferences(Runtime::INamedObjectsFactory* preferences) override;
  void DisconnectPreferences(Runtime::INamedObjectsFactory* preferences) override;

  int32_t GetUniqueID() const { return GetReferencedId(); }

  // The stored form of path against folders, and back.
  static std::string ToStoredPath(const std::string& path, const System::CPathList& folders);
  static std::string FromStoredPath(const std::string& text, const System::CPathList& folders);

protected:
  System::CPathList GetFolders() const override;

private:
  friend class PluginHost::TPluginPropertyValue<CVSTPluginPropertyValue>;
  CVSTPluginPropertyValue(const CVSTPluginPropertyValue& source) = default;

  std::shared_ptr<CVSTFoldersPreference> m_foldersPreference;
};

} // namespace Korva::Audio::VSTHost

extern template class Korva::Audio::PluginHost::TPluginFilePropertyValue<Korva::Audio::VSTHost::CVSTPluginPropertyValue,
                                                                          Korva::Audio::VSTHost::VSTReferenceFormat>;
