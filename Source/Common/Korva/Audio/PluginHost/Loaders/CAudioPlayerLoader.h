#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

namespace Korva::DataModel::Objects {
class CMTSharedMetadata;
} // namespace Korva::DataModel::Objects

// The player effect lives with the built-in effects, but its loader makes a
// built-in plug-in value, which the hosting core owns: the loader sits here,
// above both, under the effects' namespace.
namespace Korva::Audio::DSP {

// Loads an audio file into a cell as the audio player effect: a new built-in
// plug-in value holding a player whose "File Path" names the file (relative
// to the user's documents folder when it lies inside it). The file itself is
// read later by the player's worker, which shows in "Info" why a file it
// cannot play fails. Null when the player cannot be created; nothing is left
// behind then. Main thread.
class CAudioPlayerLoader : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
  // The class id of the player entry the loader creates.
  static const char* GetPlayerClassId() { return "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}"; }

  DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// Adds the player loader factories "mp3_file_loader", "wav_file_loader" and
// "flac_file_loader", in this order.
void RegisterAudioPlayerLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

} // namespace Korva::Audio::DSP
