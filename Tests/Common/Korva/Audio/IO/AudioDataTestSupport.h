/*
 * Typed writes pass through overrides that first append the key to one shared list, then hand the
 * value to the in-memory base object, whose result they return.
 */
#pragma once

#include <Korva/Serialization/DataObjects/CMemDataObject.h>

#include <string>
#include <vector>

namespace Korva::Testing {

// A data object that also records its keys in the order they are written.
class CKeyRecorder : public Serialization::CMemDataObject
{
public:
  // The key is noted before the base write runs, so it stays listed even if that write returns
  // false.
  bool WriteBool(const char* name, const bool& value) override { return Note(name) && CMemDataObject::WriteBool(name, value); }
  bool WriteInt(const char* name, const int& value) override { return Note(name) && CMemDataObject::WriteInt(name, value); }
  bool WriteInt64(const char* name, const int64_t& value) override { return Note(name) && CMemDataObject::WriteInt64(name, value); }
  bool WriteDouble(const char* name, const double& value) override { return Note(name) && CMemDataObject::WriteDouble(name, value); }
  bool WriteData(const char* name, const void* data, uint64_t size) override
  {
    return Note(name) && CMemDataObject::WriteData(name, data, size);
  }

  // Repeats are kept: writing "a", "b", "a" leaves three entries.
  std::vector<std::string> keys;

private:
  // Always true, so that && goes on to the base write. The name must not be null, as a std::string
  // is built from it.
  bool Note(const char* name)
  {
    keys.emplace_back(name);
    return true;
  }
};

} // namespace Korva::Testing
