// The binary blob of the in-memory data object: a blob it accepts is written
// back to a blob of the announced size that reads back to the same content.

#include "FuzzCheck.h"
#include "SameDataObject.h"

#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using Korva::Serialization::CMemDataObject;
  CMemDataObject object;
  uint64_t consumed = size;
  if (!object.ReadBinary(data, consumed))
    return 0;
  KORVA_FUZZ_CHECK(consumed <= size);
  std::vector<uint8_t> blob(object.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(object.WriteBinary(blob.data(), written));
  KORVA_FUZZ_CHECK(written == blob.size());
  CMemDataObject again;
  uint64_t againConsumed = blob.size();
  KORVA_FUZZ_CHECK(again.ReadBinary(blob.data(), againConsumed));
  KORVA_FUZZ_CHECK(againConsumed == blob.size());
  KORVA_FUZZ_CHECK(Korva::Fuzzing::SameDataObject(object, again));
  // A copy holds the same values too.
  const CMemDataObject copy(object);
  KORVA_FUZZ_CHECK(Korva::Fuzzing::SameDataObject(object, copy));
  return 0;
}
