#pragma once

#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

class IAudioPluginDataPath;

// How the editor's saved state names its skin file. Inside the factory or
// the user skins folder the path is stored with a placeholder for the
// folder ("%FACTORY_SKINS_PATH%/", "%USER_SKINS_PATH%/"), so that a preset
// moves between machines; without data paths it is stored relative to the
// module's data folder.
//
// A skin runs scripts and reads files, so a path read from saved data
// (presets, host chunks, undo steps, the clipboard) is taken only when it
// lies inside the skin folders or the data folder: the placeholders must not
// lead out of them through "..", and an absolute path elsewhere is refused.
struct SkinPathFolders
{
  const IAudioPluginDataPath* paths = nullptr; // may be null
  const char* dataFolder = nullptr;            // may be null
};

inline constexpr const char kFactorySkinsPlaceholder[] = "%FACTORY_SKINS_PATH%/";
inline constexpr const char kUserSkinsPlaceholder[] = "%USER_SKINS_PATH%/";

// The stored form of skinFile (normalised first).
Core::CCharString EncodeSkinPath(const char* skinFile, const SkinPathFolders& folders);

// The absolute, normalised path of a stored form into path; false (path
// left empty) when it lies outside the folders a saved skin may come from.
bool DecodeSkinPath(const char* stored, const SkinPathFolders& folders, Core::CCharString& path);

// Whether path, once normalised, lies inside folder (itself excluded).
bool IsInsideFolder(const Core::CCharString& path, const char* folder);

} // namespace Korva::Audio::Plugin
