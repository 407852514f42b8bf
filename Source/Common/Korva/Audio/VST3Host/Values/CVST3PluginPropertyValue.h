#pragma once

#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/Audio/PluginHost/Values/TPluginFilePropertyValue.h"
#include "Korva/Audio/VST3Host/Presets/CVST3StateData.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
class CVST3PluginAdapter;
class CVST3PluginPropertyValue;

// What a VST3 reference does its own way (see TPluginFilePropertyValue.h):
// the plug-in is one class (16-byte id, stored as 32 upper-case digits) of
// one bundle in the VST3 folders. A bundle that is there is the one the
// document names, also outside the folders (then it is kept but not
// loaded): only a lost one is looked for, by a child process
// (VST3MovedBundleSearch.h), and only by a read that loads it. Trading it
// for a bundle of the same name elsewhere would point a scan record at
// another bundle, and its clean-up would delete the record.
struct VST3ReferenceFormat
{
  using Adapter = CVST3PluginAdapter;
  using StateRecord = CVST3StateData;
  // 32 upper-case hexadecimal digits; all zeros until a class is named.
  using PluginId = std::string;

  static constexpr const char* kType = "vst3";
  static constexpr const char* kFolderKind = "VST3";
  static constexpr bool kSearchesWhenOnlyReading = false;
  static constexpr bool kKeepsPresentFileOutsideFolders = true;
  // A component processes only once the host has switched its processing
  // on, which the grid's start does.
  static constexpr bool kPlaysFirstBlockWhenSetUp = false;
  static constexpr bool kNeedsStoredId = true;

  static PluginId NoId();
  static std::string IdText(const PluginId& id) { return id; }
  static void WriteId(Serialization::IWriteDataStream& stream, const PluginId& id);
  static bool ReadId(const Serialization::IReadDataStream& stream, PluginId& id);
  static std::unique_ptr<Adapter> Open(const std::string& path, const PluginId& id, std::string& error);
  // The requested class in its one form; text that names no class leaves
  // the current one.
  static PluginId IdOfOpened(const Adapter* opened, const PluginId& requested, const PluginId& current);
  static std::string FromStoredPath(const std::string& text, const System::CPathList& folders);
  static bool IsScanned(const std::string& path);
  static PluginHost::CPluginPathCache& PathCache();
  static std::string FindMoved(const std::string& path, const PluginId& id, const std::vector<std::string>& folders);
};

// A cell's VST3 plug-in, with the bundle's path relative to the VST3
// folders.
//
// Threads: the model's thread.
class CVST3PluginPropertyValue
    : public PluginHost::TPluginFilePropertyValue<CVST3PluginPropertyValue, VST3ReferenceFormat>
{
public:
  static const char* GetClassId() { return PluginHost::kVST3PluginValueClassId; }

  CVST3PluginPropertyValue();
  CVST3PluginPropertyValue& operator=(const CVST3PluginPropertyValue&) = delete;
  ~CVST3PluginPropertyValue() override;

  void ConnectPreferences(Runtime::INamedObjectsFactory*) override {}
  void DisconnectPreferences(Runtime::INamedObjectsFactory*) override {}

  // The stored form of a path against the folders, and back.
  static std::string ToStoredPath(const std::string& path, const std::vector<std::string>& folders);
  static std::string FromStoredPath(const std::string& text, const std::vector<std::string>& folders);

protected:
  System::CPathList GetFolders() const override;

private:
  friend class PluginHost::TPluginPropertyValue<CVST3PluginPropertyValue>;
  CVST3PluginPropertyValue(const CVST3PluginPropertyValue& source) = default;
};
} // namespace Korva::Audio::VST3Host

extern template class Korva::Audio::PluginHost::TPluginFilePropertyValue<Korva::Audio::VST3Host::CVST3PluginPropertyValue,
                                                                          Korva::Audio::VST3Host::VST3ReferenceFormat>;
