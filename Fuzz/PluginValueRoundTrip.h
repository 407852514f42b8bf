#pragma once

// The round trip of a hosted plug-in value's stored form: the input, a
// binary data object, is read with loading external resources off, so
// nothing is ever opened; what the value writes back reads into a fresh
// value that must write the same data again and keep the same state record.

#include "FuzzCheck.h"
#include "StoredForms.h"

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzPluginValues {

// The read context that turns loading off.
inline const Korva::Containers::CNamedAttributes& NoLoadingContext()
{
  static const Korva::Containers::CNamedAttributes context = [] {
    Korva::Containers::CNamedAttributes made;
    made.SetValue("loadExternalResources", "false");
    return made;
  }();
  return context;
}

// prepare(value) readies a fresh value before it reads; checkRead(value)
// checks what the input made; checkSame(value, copy) what the written form
// read back into.
template <class TValue, class TPrepare, class TCheckRead, class TCheckSame>
void CheckRoundTrip(const uint8_t* data, size_t size, TPrepare prepare, TCheckRead checkRead, TCheckSame checkSame)
{
  Korva::Serialization::CMemDataObject document(&NoLoadingContext());
  uint64_t consumed = size;
  if (!document.ReadBinary(data, consumed))
    return;
  TValue value;
  prepare(value);
  (void)value.DeSerializeFrom(document);
  KORVA_FUZZ_CHECK(value.GetPlugin() == nullptr);
  checkRead(value);

  const std::vector<uint8_t> saved = FuzzStoredForms::Blob(value);
  Korva::Serialization::CMemDataObject reread(&NoLoadingContext());
  uint64_t length = saved.size();
  KORVA_FUZZ_CHECK(reread.ReadBinary(saved.data(), length));
  TValue copy;
  prepare(copy);
  (void)copy.DeSerializeFrom(reread);
  checkSame(value, copy);
  KORVA_FUZZ_CHECK(copy.HasStateData() == value.HasStateData());
  KORVA_FUZZ_CHECK(FuzzStoredForms::Blob(copy) == saved);
}

} // namespace FuzzPluginValues
