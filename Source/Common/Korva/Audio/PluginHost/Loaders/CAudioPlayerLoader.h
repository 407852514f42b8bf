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

// The loader names of the audio files a cell plays, one for each extension
// of a format the player reads: our own readers' (WAV, FLAC, Ogg FLAC) and
// the other common ones libsndfile decodes (MP3, AIFF and AIFF-C, Ogg Vorbis
// and Opus, CAF, Wave64, RF64). A file named otherwise is left to the cell's
// other loaders.
inline constexpr const char* kAudioPlayerLoaderNames[] = {
    "mp3_file_loader", "wav_file_loader", "flac_file_loader", "aiff_file_loader", "aif_file_loader",
    "aifc_file_loader", "ogg_file_loader", "oga_file_loader", "opus_file_loader", "caf_file_loader",
    "w64_file_loader", "rf64_file_loader"};

// Adds a player loader factory under each of kAudioPlayerLoaderNames, in
// this order.
void RegisterAudioPlayerLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

} // namespace Korva::Audio::DSP
