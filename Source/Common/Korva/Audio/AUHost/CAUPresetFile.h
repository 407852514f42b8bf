#pragma once

#include "Korva/System/Files/IFileLoader.h"
#include "Korva/System/Files/IFileSaver.h"
#include "Platform/AudioUnit/CAUDictionary.h"

#include <cstddef>
#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::AUHost {
class CAUInstance;

// A hosted unit's ".aupreset" file: the unit's class info as a property list
// (a flat dictionary of integers, strings and data, the kinds a unit's class
// info holds). Saving writes an XML property list; loading reads XML
// (CAUPresetXmlReader) and binary ones (CBinaryPropertyListReader) and
// applies the file to the unit. A file that is no such list, or that the
// unit refuses, changes nothing, and the reason goes to the message log when
// one is given.
//
// Texts are kept to what an XML property list can carry (UTF-8 of the
// characters XML 1.0 allows, so no NUL and no control character but tab,
// line feed and carriage return): a binary file with other texts is
// refused, and so is saving a unit's class info that holds one, rather than
// writing a file that would not load or would read back different.
//
// Threads: the hosting core's, while it does not process the unit.
class CAUPresetFile final : public System::IFileLoader, public System::IFileSaver
{
public:
  struct SReadResult
  {
    bool read = false;
    // Why the list was refused, in a sentence (empty when read).
    std::string problem;
    explicit operator bool() const { return read; }
  };

  explicit CAUPresetFile(CAUInstance& unit, Core::IMessageLog* log = nullptr);

  const char* GetFileFilter() const override { return "*.aupreset"; }
  const char* GetDefaultFolder() const override { return m_defaultFolder.c_str(); }
  bool LoadFile(const char* path) override;
  bool SaveFile(const char* path) override;

  // "<home>/Library/Audio/Presets", or "<home>/Library/Audio" when that
  // folder does not exist.
  static std::string DefaultFolder(const std::string& home);
  // The XML property list of the dictionary; a carriage return is written
  // as "&#13;" so that it reads back as one.
  static std::string ToPropertyList(const AU::CAUDictionary& dictionary);
  // Whether every key and text of the dictionary can be written (see above);
  // problem, when given, says which cannot.
  static bool CanWrite(const AU::CAUDictionary& dictionary, std::string* problem = nullptr);
  // Refused, with the dictionary left empty, for bytes that are not a flat
  // dictionary property list in XML or binary form: nested values or kinds
  // other than integer, string and data, a key without a value, a repeated
  // key, an integer out of range, data that is not base64, or a text that
  // CanWrite would refuse.
  [[nodiscard]] static SReadResult FromPropertyList(const char* text, size_t size, AU::CAUDictionary& dictionary);

private:
  bool Fail(const char* path, const std::string& problem) const;

  CAUInstance& m_unit;
  std::string m_defaultFolder;
  Core::IMessageLog* m_log; // not owned; may be null
};
} // namespace Korva::Audio::AUHost
