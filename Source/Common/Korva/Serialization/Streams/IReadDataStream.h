#pragma once

#include <cstdint>

namespace Korva::Serialization {

class IDeSerialize;

// One level of a stream of named, typed values being read.
//
// A read returns true on success; on failure the out-parameter is left as it
// was. Strings and byte blocks come back as new arrays owned by the caller
// (released with delete[]). A null name never matches.
//
// ReadData has three forms. Passing a `void*` variable selects one of the
// allocating forms (the variable receives a new array); passing any other
// pointer (a `char*`, an array, `&value`, `nullptr`) selects the form that
// fills the caller's buffer.
class IReadDataStream
{
public:
  // True when the stream carries only part of the values: an absent value
  // then means "unchanged" rather than "missing".
  virtual bool IsIncremental() const = 0;
  virtual bool ReadBool(const char* name, bool& value) const = 0;
  virtual bool ReadInt(const char* name, int& value) const = 0;
  virtual bool ReadInt64(const char* name, int64_t& value) const = 0;
  virtual bool ReadFloat(const char* name, float& value) const = 0;
  virtual bool ReadDouble(const char* name, double& value) const = 0;
  // A new NUL-terminated copy, or null for a stored null string.
  virtual bool ReadString(const char* name, char*& value) const = 0;
  // The 64-bit form with the size narrowed to int (false when it does not fit).
  virtual bool ReadData(const char* name, void*& data, int& size) const = 0;
  // A new array holding a copy of the bytes, or null with size 0 for an
  // empty block.
  virtual bool ReadData(const char* name, void*& data, uint64_t& size) const = 0;
  // Opens the nested level and returns object.DeSerializeFrom(level); false
  // without calling the object when there is no such level.
  virtual bool ReadObject(const char* name, IDeSerialize& object) const = 0;
  // size holds the buffer's capacity on entry. A null buffer only asks for
  // the byte count (true). When the capacity is enough the bytes are copied
  // and size becomes the count (true); otherwise size becomes the needed
  // count and nothing is copied (false).
  virtual bool ReadData(const char* name, void* const& buffer, uint64_t& size) const = 0;
  // Opaque pointer handed to every nested level: a named-attributes set
  // (IConstNamedAttributes) or null.
  virtual const void* GetContext() const = 0;
  virtual ~IReadDataStream() = default;
};

} // namespace Korva::Serialization
