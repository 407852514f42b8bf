/*
 * Compares two in-memory data objects by content, whatever order their names come in.
 * SameDataObject collects the names of one side and looks each up in both; SameCell compares the
 * two values found and calls SameDataObject again for nested objects, which is why one of them is
 * declared ahead.
 */
#pragma once

#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <cstring>
#include <string>
#include <vector>

namespace Korva::Fuzzing {

// Whether two in-memory data objects hold the same names with the same
// typed values, nested objects compared the same way (the stored bytes
// decide, so a NaN equals itself).
inline bool SameDataObject(const Serialization::CMemDataObject& a, const Serialization::CMemDataObject& b);

inline bool SameCell(const Serialization::CDataBuffer& a, const Serialization::CDataBuffer& b)
{
  // Types are compared before contents, so an int 1 and a double 1.0 differ.
  if (a.GetType() != b.GetType())
    return false;
  if (a.GetType() == Serialization::CDataBuffer::kTypeObject)
  {
    // Two null objects are equal and a null never equals a real one; past this test both can be
    // dereferenced.
    if (a.GetObject() == nullptr || b.GetObject() == nullptr)
      return a.GetObject() == b.GetObject();
    return SameDataObject(*a.GetObject(), *b.GetObject());
  }
  if (a.GetSize() != b.GetSize())
    return false;
  // With size 0 memcmp is skipped, as it must not be given a null pointer even for zero bytes.
  return a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0;
}

// The names of an object, read through a plain copy of its values.
class CNameCollector : public virtual Serialization::IWriteDataStream
{
public:
  bool WriteBool(const char* name, const bool&) override { return Add(name); }
  bool WriteInt(const char* name, const int&) override { return Add(name); }
  bool WriteInt64(const char* name, const int64_t&) override { return Add(name); }
  bool WriteFloat(const char* name, const float&) override { return Add(name); }
  bool WriteDouble(const char* name, const double&) override { return Add(name); }
  bool WriteString(const char* name, const char*) override { return Add(name); }
  bool WriteData(const char* name, const void*, uint64_t) override { return Add(name); }
  bool WriteObject(const char* name, const Serialization::ISerialize&) override { return Add(name); }
  const void* GetContext() const override { return nullptr; }

  std::vector<std::string> names;

private:
  // Reports success so that the writing object carries on to its next name. A nested object adds
  // just its own name, since WriteObject does not serialize it.
  bool Add(const char* name)
  {
    names.emplace_back(name);
    return true;
  }
};

inline bool SameDataObject(const Serialization::CMemDataObject& a, const Serialization::CMemDataObject& b)
{
  // Equal counts let the loop check one direction only: with distinct names, {x, y} against {x, y,
  // z} already fails here as 2 against 3.
  if (a.GetCount() != b.GetCount())
    return false;
  CNameCollector names;
  a.WriteTo(names);
  for (const std::string& name : names.names)
  {
    const Serialization::CDataBuffer* left = a.GetValue(name.c_str());
    const Serialization::CDataBuffer* right = b.GetValue(name.c_str());
    if (left == nullptr || right == nullptr || !SameCell(*left, *right))
      return false;
  }
  return true;
}

} // namespace Korva::Fuzzing
