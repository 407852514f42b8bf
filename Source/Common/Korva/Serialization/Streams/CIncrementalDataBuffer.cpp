/*
 * Builds an object's nested snapshot level against the one in the previous cell, and reports
 * whether the two came out the same.
 */
#include "Korva/Serialization/Streams/CIncrementalDataBuffer.h"

#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

namespace Korva::Serialization {
CIncrementalDataBuffer::CIncrementalDataBuffer(uint64_t size, const void* context) : Cell(size, context) {}

CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

bool CIncrementalDataBuffer::WriteObject(const ISerialize& serializer, const CIncrementalDataBuffer* previous,
                                         bool& unchanged)
{
  // A previous cell of another type gives no reference level.
  const CIncrementalMemDataObject* reference =
      previous != nullptr && previous->GetType() == kTypeObject ? previous->GetObject() : nullptr;
  auto* nested = new CIncrementalMemDataObject(reference, false, GetContext());
  // The cell holds the level before the serializer runs, so it stays there even when SerializeTo
  // returns false.
  SetObject(nested);
  const bool written = serializer.SerializeTo(*nested);
  unchanged = nested->IsUnchanged();
  if (!unchanged) // an unchanged level is dropped for the previous one
    nested->Compact();
  return written;
}
} // namespace Korva::Serialization
