/*
 * Turns audio files into property values and back. Both loaders go through LoadValue and differ
 * only in the auto-resample flag they pass; the saver asks a value for its audio data and writes
 * that. RegisterAudioFileLoaders picks one loader class and offers it in a property's metadata
 * under several names.
 */
#include <Korva/Audio/IO/CAudioFilePropertyLoaders.h>

#include <Korva/Audio/IO/AudioFiles.h>
#include <Korva/Audio/IO/CAudioDataPropertyValue.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>
#include <Korva/DataModel/Objects/Factories/TClassObjectFactory.h>
#include <Korva/Runtime/TObjectFactory.h>
#include <Korva/System/Threads/CThread.h>

#include <string>

namespace Korva::Audio {
namespace {

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;
using DataModel::Objects::IDynamicPropertyValueSaver;

// Registered during static initialisation, under the interface each class is asked for.
[[maybe_unused]] const bool s_loaderRegistered =
  Runtime::RegisterStaticObjectFactory<CAudioFilePropertyLoader, IDynamicPropertyValueLoader>();
[[maybe_unused]] const bool s_noResampleLoaderRegistered =
  Runtime::RegisterStaticObjectFactory<CAudioFilePropertyLoaderNoResample, IDynamicPropertyValueLoader>();
[[maybe_unused]] const bool s_saverRegistered =
  Runtime::RegisterStaticObjectFactory<CAudioFilePropertySaver, IDynamicPropertyValueSaver>();

// Returns a new value that the caller owns, or null. A null path gives null without a log entry,
// as there is no file to name.
IDynamicPropertyValue* LoadValue(const char* path, bool autoResample)
{
  Core::CCharString problem;
  CAudioData* data = LoadAudioFile(path, nullptr, 1, -1, &problem);
  if (data == nullptr && path != nullptr)
  {
    // The callers only say that nothing was loaded: the log keeps which file
    // and why.
    std::string text = std::string("Audio file: cannot load \"") + path + "\"";
    // The reason is optional: with one the entry reads: cannot load "a.wav": reason, without one
    // it ends after the quoted path.
    if (problem.GetString() != nullptr && *problem.GetString() != '\0')
      text += std::string(": ") + problem.GetString();
    System::AddThreadLogMessage(Core::IMessageLog::kError, text.c_str());
  }
  // The value takes over data, so nothing is deleted here.
  return data != nullptr ? new CAudioDataPropertyValue(data, autoResample) : nullptr;
}

} // namespace

IDynamicPropertyValue* CAudioFilePropertyLoader::Load(const char* path)
{
  return LoadValue(path, /*autoResample=*/true);
}

IDynamicPropertyValue* CAudioFilePropertyLoaderNoResample::Load(const char* path)
{
  return LoadValue(path, /*autoResample=*/false);
}

bool CAudioFilePropertySaver::Save(const IDynamicPropertyValue& value, const char* path)
{
  // A value that offers no audio data gives false before any file is written.
  const auto* data = static_cast<const IAudioData*>(value.GetInterface(IAudioData::GetInterfaceId()));
  return data != nullptr && SaveAudioFile(path, *data);
}

namespace {

template <typename TLoader>
void AddLoaderFactories(DataModel::Objects::CMTSharedMetadata& metadata)
{
  // The names differ but the factories all make the same TLoader, which does not learn the name it
  // was chosen by.
  for (const char* name :
       {"wav_file_loader", "flac_file_loader", "mp3_file_loader", "aiff_file_loader", "aif_file_loader"})
    metadata.AddFactory(DataModel::Objects::TClassObjectFactory<DataModel::Objects::IDynamicPropertyValueLoader, TLoader>(name));
}

} // namespace

void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool autoResample)
{
  // The choice is made at compile time for each branch, so one call adds loaders of one class
  // only.
  if (autoResample)
    AddLoaderFactories<CAudioFilePropertyLoader>(metadata);
  else
    AddLoaderFactories<CAudioFilePropertyLoaderNoResample>(metadata);
}

} // namespace Korva::Audio
