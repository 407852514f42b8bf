#pragma once

#include "Platform/AudioUnit/CAUDictionary.h"

#include <cstddef>
#include <string>

namespace Korva::Audio::AUHost {

// Reads an ".aupreset" written as an XML property list into the flat
// dictionary of a unit's class info: a "plist" element holding one "dict",
// whose keys each have one "integer", "string" or "data" value.
//
// The text is read as XML 1.0 by expat, the parser Python's plistlib uses,
// so it is read as other property-list readers read it: white space in a key
// or string is text like any other, also when it is all there is;
// "&#13;" is a carriage return (a raw line break, whatever its form, reads as
// a line feed); comments inside a text are skipped and CDATA sections are
// text; UTF-16 files (with their byte order mark) and files declaring
// another encoding expat knows are read too. Entity declarations are
// refused (nothing in a property list needs them, and they are the road to
// expansion bombs), and so are elements nested deeper than a value: no
// element stack grows with the input.
//
// Threads: any; a reader is used for one text.
class CAUPresetXmlReader
{
public:
  struct SResult
  {
    bool read = false;
    // What is wrong and on which line (empty when read).
    std::string problem;
    explicit operator bool() const { return read; }
  };

  // A refused text leaves the dictionary empty.
  [[nodiscard]] static SResult Read(const char* text, size_t size, AU::CAUDictionary& dictionary);

private:
  CAUPresetXmlReader() = default;

  static void OnStart(void* reader, const char* name, const char** attributes);
  static void OnEnd(void* reader, const char* name);
  static void OnText(void* reader, const char* text, int length);
  static void OnEntityDeclaration(void* reader, const char* name, int isParameterEntity, const char* value,
                                  int valueLength, const char* base, const char* systemId, const char* publicId,
                                  const char* notationName);

  void Start(const char* name);
  void End();
  void StoreValue();
  void Fail(std::string problem);

  void* m_parser = nullptr;
  // 0 outside the document, 1 in "plist", 2 in "dict", 3 in a key or value.
  int m_depth = 0;
  bool m_sawDictionary = false;
  bool m_haveKey = false;
  std::string m_key;
  // The element being read at depth 3, and its text so far.
  std::string m_element;
  std::string m_text;
  AU::CAUDictionary m_dictionary;
  std::string m_problem;
};
} // namespace Korva::Audio::AUHost
