/*
 * Free helpers that turn plug-in references between document text, file paths and shown names. On
 * reading, the text and loading switch come from the stream, an extension may be trimmed from the
 * stored path, and the saved state goes into whatever target the caller holds. On writing, a full
 * path is cut down to its stored form. Nothing is kept between calls.
 */
#include "Korva/Audio/PluginHost/Values/PluginReferences.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cstring>
#include <memory>

namespace Korva::Audio::PluginHost {

bool ReadReferenceText(const Serialization::IReadDataStream& stream, const char* key, std::string& text)
{
  char* value = nullptr;
  if (!stream.ReadString(key, value))
    return false;
  // A key that is present with a null value still counts as read and gives an empty text; text is
  // untouched only when the key is missing.
  text = value != nullptr ? value : "";
  delete[] value;
  return true;
}

bool IsExternalLoadingOn(const Serialization::IReadDataStream& stream)
{
  // The cast is unchecked, so a stream's context must be this interface or null.
  const auto* context = static_cast<const Containers::IConstNamedAttributes*>(stream.GetContext());
  const char* value = context != nullptr ? context->GetValue("loadExternalResources") : nullptr;
  return value == nullptr || std::strcmp(value, "false") != 0;
}

bool IsUsablePluginPath(const std::string& path)
{
  return !path.empty() && System::FileExists(path.c_str()) &&
         (!System::IsFolder(path.c_str()) || System::IsPackage(path.c_str()));
}

std::string ToStoredPluginPath(const std::string& path, const System::CPathList& folders)
{
  Core::CCharString relative(path.c_str());
  System::NormalizePath(relative);
  (void)folders.IndexOf(relative);
  // The two parts are joined with no separator added, so the folder part has to bring its own:
  // "Sub/" and "Synth" give "Sub/Synth".
  std::unique_ptr<char[]> folderPart(System::GetFolderPart(relative));
  std::unique_ptr<char[]> stem(System::GetFileNameWithoutExtension(relative));
  Core::CCharString stored(folderPart != nullptr ? folderPart.get() : "");
  stored.Append(stem != nullptr ? stem.get() : "");
  System::ConvertBackslashes(stored);
  return stored.GetString();
}

std::string StoredPathWithoutExtension(const std::string& text, std::initializer_list<const char*> extensions)
{
  for (const char* extension : extensions)
  {
    // Only the text is lowercased, so extensions must be passed in lower case and without the dot.
    const std::string suffix = std::string(".") + extension;
    const size_t slash = text.find_last_of('/');
    // For ".so", "Sub/a.so" has 8 characters against 4 + 3 and becomes "Sub/a"; "Sub/.so" has 7
    // and stays whole.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A name that is only the extension (".so") is a name, not an extension.
    if (text.size() > nameStart + suffix.size() &&
        CoreUtilities::ToLowerASCII(text.substr(text.size() - suffix.size())) == suffix)
      return text.substr(0, text.size() - suffix.size());
  }
  return text;
}

std::string PluginNameFromPath(const std::string& path)
{
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(path.c_str())));
  return name != nullptr ? name.get() : "";
}

const char* ReferenceName(Plugin::IAudioPlugin* held, const std::string& storedName, const std::string& path,
                          std::string& nameText)
{
  if (held != nullptr)
    return held->GetProductInfo().GetName();
  if (!storedName.empty())
    return storedName.c_str();
  // The caller's string keeps the name alive after return; a local one would leave the pointer
  // dangling.
  nameText = PluginNameFromPath(path);
  return nameText.c_str();
}

bool ReadSavedPluginState(const Serialization::IReadDataStream& stream, const std::string& stateKey,
                          Serialization::IDeSerialize* target)
{
  if (target == nullptr)
    return true;
  return stream.ReadObject(stateKey.c_str(), *target) || stream.ReadObject("plugin", *target);
}

} // namespace Korva::Audio::PluginHost
