#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Core/Events/ICommand.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::PluginHost {

class CScannedList;

// The records of the scan cache: one object file per plug-in, of applicative
// type "AudioPlugin", at <format folder>/<vendor>/<name><suffix>.plgnfo. It
// holds the plug-in's value as the format writes one that was never opened,
// so a cell can be given the plug-in later without a new scan.

// A vendor or name text made fit to be one element of a record path: '/',
// ':', '\' and control characters become spaces, a text of dots only becomes
// underscores (so "." and ".." name no folder of their own), and it is cut at
// a character boundary to at most kMaxRecordNameBytes bytes. Empty or only
// spaces when the text gives no usable name.
std::string MakeScanRecordName(const char* text);
inline constexpr size_t kMaxRecordNameBytes = 200;
// Whether a text made by MakeScanRecordName names anything.
bool IsUsableScanRecordName(const std::string& name);

// The light view of one stored record, or of any value: the texts that name
// its plug-in, captured when it is made. It creates no value.
class CCloningPluginPropertyValueFactory : public IAudioPluginPropertyValueFactory
{
public:
  explicit CCloningPluginPropertyValueFactory(const IAudioPluginPropertyValue& value);
  ~CCloningPluginPropertyValueFactory() override;
  CCloningPluginPropertyValueFactory(const CCloningPluginPropertyValueFactory&) = delete;
  CCloningPluginPropertyValueFactory& operator=(const CCloningPluginPropertyValueFactory&) = delete;

  const char* GetVendor() const override { return m_vendor.c_str(); }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetId() const override { return m_id.c_str(); }
  const char* GetPath() const override { return m_path.c_str(); }
  // Null: the view serves to read what the record refers to.
  IAudioPluginPropertyValue* CreatePropertyValue(bool load) const override;
  IAudioPluginPropertyValueFactory* Clone() const override;
  // The stored value (owned by the view).
  const IAudioPluginPropertyValue& GetValue() const { return *m_plugin; }

private:
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> m_value;
  const IAudioPluginPropertyValue* m_plugin = nullptr; // m_value's facet
  std::string m_vendor;
  std::string m_name;
  std::string m_id;
  std::string m_path;
};

// Reads records back, without opening their plug-ins.
class PlugDataLoader
{
public:
  // A new view of the record at path, owned by the caller; null when the file
  // is not a record, or holds no plug-in value of a class this process knows.
  CCloningPluginPropertyValueFactory* Load(const char* path) const;
  // The same from the record's text (the fuzz target reads records so).
  CCloningPluginPropertyValueFactory* LoadFromText(const char* text, size_t length) const;
};

// The plug-in a record at path refers to, as a new value that opens it (a
// cell's value: owned by the caller), or null when the file is not a record
// or holds no plug-in value of a class this process knows. Whether the
// plug-in itself loaded, the value tells.
DataModel::Objects::IDynamicPropertyValue* ReadScanRecordPlugin(const char* path);
// The extension of record files.
inline constexpr const char* kScanRecordExtension = ".plgnfo";

// Writes the record of one plug-in into one format folder. Two plug-ins that
// give the same vendor, name and format never share a record: the second one
// gets " (2)" (and so on) after its name. A record already on disk is
// overwritten only when it refers to the same plug-in (same file and id).
class PlugDataSaver : public Core::TIArgCommand<const IAudioPluginPropertyValueFactory&>
{
public:
  explicit PlugDataSaver(const char* formatFolder, Core::IMessageLog* log = nullptr);
  void SetSuffix(const char* suffix) { m_suffix = suffix != nullptr ? suffix : ""; }

  void Execute(const IAudioPluginPropertyValueFactory& factory) override;
  // The record path of the last plug-in written, "" when none was.
  const std::string& GetLastRecordPath() const { return m_lastRecordPath; }

private:
  std::string FindRecordPath(const std::string& folder, const std::string& name, const std::string& identity);
  void Write(const IAudioPluginPropertyValueFactory& factory);

  std::string m_folder;
  std::string m_suffix;
  Core::IMessageLog* m_log;
  PlugDataLoader m_loader;
  // The records this saver wrote, by path, with the plug-in each names.
  std::map<std::string, std::string> m_written;
  std::string m_lastRecordPath;
};

// The record of value as text; false when the value cannot be written.
bool FormatScanRecord(const DataModel::Objects::IDynamicPropertyValue& value, std::string& text);

// The text that tells two plug-ins apart in records: file and id.
std::string GetScanRecordIdentity(const IAudioPluginPropertyValueFactory& factory);

// Deletes the records below formatFolder whose plug-in the list no longer
// holds, keyed by the record's id (byId) or by its file in its on-disk letter
// case; a folder left empty by a deletion goes too. Unreadable records stay.
// Symbolic links are not followed.
void RemoveUnlistedRecords(const PlugDataLoader& loader, const char* formatFolder, const CScannedList& list, bool byId,
                           Core::IMessageLog& log, const std::atomic<bool>& running);

} // namespace Korva::Audio::PluginHost
