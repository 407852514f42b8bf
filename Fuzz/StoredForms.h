#pragma once

// The two stored forms a reader of saved values meets: an XML document
// (input starting with '<') or a binary data object, and the binary form of
// what an object writes back, for write-read-write checks.

#include "FuzzCheck.h"

#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzStoredForms {

// Reads the input into object; false when the input is neither form (the
// object is then untouched).
inline bool ReadEitherForm(const uint8_t* data, size_t size, Korva::Serialization::IDeSerialize& object)
{
  if (size > 0 && data[0] == '<')
  {
    Korva::Serialization::CXmlDataObject input;
    if (!input.LoadFromString(reinterpret_cast<const char*>(data), size))
      return false;
    (void)object.DeSerializeFrom(input);
    return true;
  }
  Korva::Serialization::CMemDataObject input;
  uint64_t consumed = size;
  if (!input.ReadBinary(data, consumed))
    return false;
  (void)object.DeSerializeFrom(input);
  return true;
}

// What object writes, as the bytes of a binary data object.
inline std::vector<uint8_t> Blob(const Korva::Serialization::ISerialize& object)
{
  Korva::Serialization::CMemDataObject stream;
  KORVA_FUZZ_CHECK(object.SerializeTo(stream));
  std::vector<uint8_t> bytes(stream.GetBinarySize());
  uint64_t written = 0;
  KORVA_FUZZ_CHECK(stream.WriteBinary(bytes.data(), written));
  bytes.resize(written);
  return bytes;
}

// Reads bytes written by Blob into object; the read must succeed.
inline void ReadBlob(const std::vector<uint8_t>& bytes, Korva::Serialization::IDeSerialize& object)
{
  Korva::Serialization::CMemDataObject stream;
  uint64_t length = bytes.size();
  KORVA_FUZZ_CHECK(stream.ReadBinary(bytes.data(), length));
  KORVA_FUZZ_CHECK(object.DeSerializeFrom(stream));
}

} // namespace FuzzStoredForms
