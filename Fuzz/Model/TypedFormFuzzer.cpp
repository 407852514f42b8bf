// The typed text form of the in-memory data object, read from any XML
// document: what it reads is written into a new document that reloads to
// the same typed values.

#include "FuzzCheck.h"
#include "SameDataObject.h"

#include <Korva/Serialization/DataObjects/CMemDataObject.h>
#include <Korva/Serialization/Xml/CXmlDataObject.h>

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using Korva::Serialization::CMemDataObject;
  using Korva::Serialization::CXmlDataObject;
  if (size < 1)
    return 0;
  const int layout = data[0] % 3;
  CXmlDataObject document("Root", layout);
  if (!document.LoadFromString(reinterpret_cast<const char*>(data + 1), size - 1))
    return 0;
  CMemDataObject object;
  if (!object.DeSerializeFrom(document))
    return 0;
  CXmlDataObject written("Root", layout);
  if (!object.SerializeTo(written))
    return 0; // a level this form cannot hold is refused, not lost
  char* text = nullptr;
  KORVA_FUZZ_CHECK(written.SaveToString(text));
  std::unique_ptr<char[]> owner(text);
  CXmlDataObject reloaded("Root", layout);
  KORVA_FUZZ_CHECK(reloaded.LoadFromString(text, std::strlen(text)));
  CMemDataObject again;
  KORVA_FUZZ_CHECK(again.DeSerializeFrom(reloaded));
  KORVA_FUZZ_CHECK(Korva::Fuzzing::SameDataObject(object, again));
  return 0;
}
