#pragma once

#include "Korva/System/IFileLoader.h"
#include "Korva/System/IFileSaver.h"
#include "Platform/AudioUnit/CAUDictionary.h"

#include <string>

namespace Korva::Audio::AUHost {
class CAUInstance;

// A hosted unit's ".aupreset" file: the unit's class info as an XML property
// list (a flat dictionary of integers, strings and data, the kinds a unit's
// class info holds). Loading applies the file to the unit; a file that is no
// such list, or that the unit refuses, changes nothing.
//
// Threads: the hosting core's, while it does not process the unit.
class CAUPresetFile final : public System::IFileLoader, public System::IFileSaver
{
public:
  explicit CAUPresetFile(CAUInstance& unit);

  const char* GetFileFilter() const override { return "*.aupreset"; }
  const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }
  bool LoadFile(const char* path) override;
  bool SaveFile(const char* path) override;

  // "<home>/Library/Audio/Presets", or "<home>/Library/Audio" when that
  // folder does not exist.
  static std::string DefaultFolder(const std::string& home);
  static std::string ToPropertyList(const AU::CAUDictionary& dictionary);
  // False, with the dictionary left empty, for text that is not a flat
  // dictionary property list: nested values, a key without a value, a
  // repeated key, an integer out of range or data that is not base64.
  static bool FromPropertyList(const char* text, size_t size, AU::CAUDictionary& dictionary);

private:
  CAUInstance& m_unit;
  std::string m_defaultFolder;
};
} // namespace Korva::Audio::AUHost
