#include "Korva/Audio/PluginHost/Loaders/CAudioPlayerLoader.h"

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Factories/TClassObjectFactory.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Korva/System/Files/StandardFolders.h"

#include <memory>

namespace Korva::Audio::DSP {

namespace {

// The path as the player stores it: normalised, and relative to the user's
// documents folder when it lies inside it, so a document moved with that
// folder still finds the file.
Core::CCharString StoredPath(const char* path)
{
  Core::CCharString stored(path);
  System::NormalizePath(stored);
  char* documents = nullptr;
  System::GetUserDocumentsFolder(documents);
  if (documents != nullptr && *documents != '\0')
  {
    // The documents folder itself would come back empty: kept as it is.
    Core::CCharString relative(stored);
    if (System::MakeRelativePath(relative, documents))
      stored = relative;
  }
  delete[] documents;
  return stored;
}

// The player's first input string ("File Path"), or null.
Plugin::IAudioProcessor::CString* FilePathString(const PluginHost::CBuiltInPluginPropertyValue& value)
{
  Core::IRefCountItem<Plugin::IAudioPlugin*>* held = value.GetPlugin();
  Plugin::IAudioPlugin* plugin = held != nullptr ? held->Get() : nullptr;
  if (plugin == nullptr)
    return nullptr;
  Plugin::IAudioProcessor::CStrings* strings = plugin->GetAudioProcessor().GetStrings();
  return strings != nullptr && strings->GetCount() > 0 ? strings->GetAt(0) : nullptr;
}

} // namespace

DataModel::Objects::IDynamicPropertyValue* CAudioPlayerLoader::Load(const char* path)
{
  if (path == nullptr)
    return nullptr;
  auto value = std::make_unique<PluginHost::CBuiltInPluginPropertyValue>();
  if (!value->LoadPluginById(GetPlayerClassId()))
    return nullptr;
  Plugin::IAudioProcessor::CString* filePath = FilePathString(*value);
  if (filePath == nullptr)
    return nullptr;
  filePath->SetValueFromText(StoredPath(path).GetString());
  return value.release();
}

void RegisterAudioPlayerLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
  for (const char* name : kAudioPlayerLoaderNames)
    metadata.AddFactory(
        DataModel::Objects::TClassObjectFactory<DataModel::Objects::IDynamicPropertyValueLoader, CAudioPlayerLoader>(
            name));
}

} // namespace Korva::Audio::DSP
