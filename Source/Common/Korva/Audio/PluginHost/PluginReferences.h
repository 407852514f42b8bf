#pragma once

#include "Korva/System/CPathList.h"

#include <string>

namespace Korva::Serialization {
class IDeSerialize;
class IReadDataStream;
} // namespace Korva::Serialization

namespace Korva::Audio::PluginHost {

// What the values that refer to a plug-in file (VST2, VST3, built-in)
// share when they read and write their references. Any thread; no state.

// Reads a text key into a string; false when it is missing.
bool ReadReferenceText(const Serialization::IReadDataStream& stream, const char* key, std::string& text);

// Whether a document may load external files: off only when the stream's
// context says "loadExternalResources" is exactly "false".
bool IsExternalLoadingOn(const Serialization::IReadDataStream& stream);

// A plug-in file that is there: a file, or a folder that is a package.
bool IsUsablePluginPath(const std::string& path);

// The stored form of a plug-in path: relative to the folder of folders that
// holds it, without extension, with forward slashes.
std::string ToStoredPluginPath(const std::string& path, const System::CPathList& folders);

// The name shown for a plug-in that is not held and has no stored name: the
// file name without extension.
std::string PluginNameFromPath(const std::string& path);

// Reads a plug-in's saved state into target under stateKey, or under the
// older "plugin" key; true when there is nothing to read into.
bool ReadSavedPluginState(const Serialization::IReadDataStream& stream, const std::string& stateKey,
                          Serialization::IDeSerialize* target);

} // namespace Korva::Audio::PluginHost
