#pragma once

#include "Korva/Audio/PluginHost/Values/CAudioPluginWrapper.h"
#include "Korva/System/Files/CPathList.h"

#include <initializer_list>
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

// A stored path as the format's file name is made from it: the stored form
// has no extension, but a document written by hand or by another tool may
// name the file whole ("/opt/vst/Synth.so"); its extension, when it is one
// of extensions (compared ignoring case), is dropped so that it is not
// doubled.
std::string StoredPathWithoutExtension(const std::string& text, std::initializer_list<const char*> extensions);

// The name shown for a plug-in that is not held and has no stored name: the
// file name without extension.
std::string PluginNameFromPath(const std::string& path);

// The name a reference shows: the held plug-in's, else the stored one, else
// the file name of path (kept in nameText, which the result points into).
const char* ReferenceName(Plugin::IAudioPlugin* held, const std::string& storedName, const std::string& path,
                          std::string& nameText);

// The format's adapter behind a held plug-in, inside an oversampling
// wrapper or not; null when another kind of plug-in is held.
template <class TAdapter>
TAdapter* UnwrappedAdapter(Plugin::IAudioPlugin* plugin)
{
  if (auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(plugin))
    plugin = &wrapper->GetWrappedPlugin();
  return dynamic_cast<TAdapter*>(plugin);
}

// Reads a plug-in's saved state into target under stateKey, or under the
// older "plugin" key; true when there is nothing to read into.
bool ReadSavedPluginState(const Serialization::IReadDataStream& stream, const std::string& stateKey,
                          Serialization::IDeSerialize* target);

} // namespace Korva::Audio::PluginHost
