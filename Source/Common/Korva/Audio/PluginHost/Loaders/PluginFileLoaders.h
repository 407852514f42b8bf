#pragma once

#include "Korva/Containers/IConstIterator.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/Runtime/INamedObjectsFactory.h"

#include <string>

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio::PluginHost {

class IAudioPluginPropertyValueFactory;

// The plug-ins of one file, as a format host reads them: a new iterator
// owned by the caller, or null when the file is not of that format.
using PluginFileOpener = Containers::IConstIterator<IAudioPluginPropertyValueFactory>* (*)(const char* path);

// The loaders' names.
inline constexpr const char* kVST3FileLoaderName = "vst3_file_loader";
inline constexpr const char* kVSTFileLoaderName = "vst_file_loader";
// VST2 modules on Linux are single ".so" files, loaded like ".vst" bundles.
inline constexpr const char* kVSTModuleFileLoaderName = "so_file_loader";
inline constexpr const char* kComponentFileLoaderName = "component_file_loader";

// A format host names its opener at start-up under its loader's name
// ("vst3_file_loader", "vst_file_loader", "component_file_loader"). The
// first registration of a name stays; any thread.
bool RegisterPluginFileFormat(const char* loaderName, PluginFileOpener opener);
void UnregisterPluginFileFormat(const char* loaderName);
// Whether a format host reads files of that loader here (no Audio Unit host
// on Linux, say); any thread.
bool IsPluginFileFormatRegistered(const char* loaderName);

// Adds the three plug-in file loader factories, in this order:
// "vst3_file_loader" (kind "VST3"), "vst_file_loader" ("VST") and
// "component_file_loader" ("Audio Unit").
void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

// Loads a plug-in file into a new cell value: the file's plug-ins through
// its format's opener, the shell choice when it offers several, the load
// error when it offers none or its plug-in cannot be made (and when no
// format host reads it); a cancelled choice gives null without a message. With each load error
// the message log, when set, gets one line naming the file and why it
// failed (the module loader's text, the file cut short, no entry point...).
// Main thread (it may show dialogs).
class CPluginFileLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  CPluginFileLoader(std::string loaderName, std::string kind);
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
  void SetMessageLog(Core::IMessageLog* log) override { m_log = log; }

private:
  // The alert, and the line that says why.
  void ReportLoadError(const char* path, const std::string& reason) const;

  std::string m_loaderName;
  std::string m_kind;
  Core::IMessageLog* m_log = nullptr;
};

// The metadata's factory of one loader: it makes the loader only for its
// own name and the loader interface id.
class CPluginFileLoaderFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CPluginFileLoaderFactory(std::string loaderName, std::string kind);

  void* CreateObject(const char* name, const char* interfaceId, void* context) override;
  bool ReleaseObject(void* object, const char* interfaceId) override;
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CPluginFileLoaderFactory(m_loaderName, m_kind); }

private:
  std::string m_loaderName;
  std::string m_kind;
};

} // namespace Korva::Audio::PluginHost
