#pragma once

#include <Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h>
#include <Korva/DataModel/Objects/Properties/IDynamicPropertyValueSaver.h>

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
} // namespace Korva::DataModel::Objects

namespace Korva::Audio {

// Loads an audio file (by its extension, at its own rate) into a new
// CAudioDataPropertyValue that follows the processing rate. A file that
// gives no value is told to the process's message log with the reason.
class CAudioFilePropertyLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  static const char* GetClassId() { return "{1BADA300-3E8C-4F71-8686-DB89C1B49F7F}"; }
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// The same, for values that keep the file's own rate.
class CAudioFilePropertyLoaderNoResample : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  static const char* GetClassId() { return "{83EAD553-D0D2-4993-A0CC-CA6DC941E65F}"; }
  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// Saves a value's audio data (its converted copy when it has one) as a float
// WAV file.
class CAudioFilePropertySaver : public DataModel::Objects::IDynamicPropertyValueSaver
{
public:
  static const char* GetClassId() { return "{92C3824B-E589-4F40-9ED3-DA4CBBBCD695}"; }
  bool Save(const DataModel::Objects::IDynamicPropertyValue& value, const char* path) override;
};

// Adds to a property's metadata one named loader factory for each of
// "wav_file_loader", "flac_file_loader", "mp3_file_loader",
// "aiff_file_loader" and "aif_file_loader", in this order: factories of
// CAudioFilePropertyLoader when autoResample is true, of
// CAudioFilePropertyLoaderNoResample when false.
void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool autoResample);

} // namespace Korva::Audio
