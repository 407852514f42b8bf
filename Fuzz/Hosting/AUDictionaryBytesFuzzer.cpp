// A unit's class info as a host stores it in a document: any bytes.
// Oracles: bytes that read as a dictionary write back to exactly the same
// bytes (the form has one spelling per dictionary), and a refused read
// leaves the dictionary empty.
#include "FuzzCheck.h"
#include "Platform/AudioUnit/CAUDictionary.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  AU::CAUDictionary dictionary;
  dictionary.SetNumber("stale", 1);
  if (!dictionary.FromBytes(data, size))
  {
    KORVA_FUZZ_CHECK(dictionary.GetValues().empty());
    return 0;
  }
  const AU::CAUDictionary::CData again = dictionary.ToBytes();
  KORVA_FUZZ_CHECK(again.size() == size);
  KORVA_FUZZ_CHECK(size == 0 || std::memcmp(again.data(), data, size) == 0);
  AU::CAUDictionary copy;
  KORVA_FUZZ_CHECK(copy.FromBytes(again.data(), again.size()));
  KORVA_FUZZ_CHECK(copy == dictionary);
  return 0;
}
