// The XML data object reading any document: what it accepts saves to a
// document that loads again and saves to the same text, and every value it
// reads as text reads the same from the reloaded copy.

#include "FuzzCheck.h"

#include <Korva/Serialization/CXmlDataObject.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Korva::Serialization::CXmlDataObject;

std::string Save(const CXmlDataObject& document)
{
  char* text = nullptr;
  KORVA_FUZZ_CHECK(document.SaveToString(text));
  std::unique_ptr<char[]> owner(text);
  return std::string(text);
}

std::string ReadOrMissing(const CXmlDataObject& document, const char* name)
{
  char* text = nullptr;
  if (!document.ReadString(name, text))
    return "<missing>";
  std::unique_ptr<char[]> owner(text);
  return text != nullptr ? std::string(text) : std::string("<null>");
}

} // namespace

// The first byte picks the layout (0, 1 or 2); the rest is the document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const int layout = data[0] % 3;
  const char* text = reinterpret_cast<const char*>(data + 1);
  CXmlDataObject document("Root", layout);
  if (!document.LoadFromString(text, size - 1))
    return 0;
  const std::string saved = Save(document);
  CXmlDataObject reloaded("Root", layout);
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(saved.c_str(), saved.size()));
  KORVA_FUZZ_CHECK(Save(reloaded) == saved);
  for (const char* name : {"a", "b", "value", "type", "x"})
    KORVA_FUZZ_CHECK(ReadOrMissing(document, name) == ReadOrMissing(reloaded, name));
  return 0;
}
