#pragma once

#include "Korva/Serialization/Serializers/TValueCell.h"

#include <cstdint>

namespace Korva::Serialization {
class CIncrementalMemDataObject;
class ISerialize;

// One typed value of an undo snapshot: the value cell of the in-memory data
// object (TValueCell) holding a nested snapshot level for an object. Reads
// are exact: an Int32 does not read as a float. A snapshot never writes a
// value it shares with another: every write goes to a new cell.
class CIncrementalDataBuffer : public TValueCell<CIncrementalMemDataObject>
{
  using Cell = TValueCell<CIncrementalMemDataObject>;

public:
  CIncrementalDataBuffer(uint64_t size, const void* context);
  ~CIncrementalDataBuffer();

  using Cell::IsEqual;
  // Same tag, same size and the same bytes; two distinct nested objects are
  // never equal here (deltas compare nested objects themselves).
  bool IsEqual(const CIncrementalDataBuffer& other) const { return IsSameValue(other); }

  // Writes a nested snapshot level that shares what it can with the object
  // held by previous (when previous holds one); unchanged tells whether
  // every value written equalled previous's.
  bool WriteObject(const ISerialize& serializer, const CIncrementalDataBuffer* previous, bool& unchanged);

  // The type tag (the cell's type).
  int GetTag() const { return GetType(); }
};
} // namespace Korva::Serialization
