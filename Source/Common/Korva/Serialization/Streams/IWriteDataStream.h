#pragma once

#include <cstdint>

namespace Korva::Serialization {

class ISerialize;

// One level of a stream of named, typed values being written.
//
// Writes copy what they are given. Writing a name that already holds a value
// replaces it, whatever its kind. Every write returns true on success; a null
// name is a failure.
class IWriteDataStream
{
public:
  virtual bool WriteBool(const char* name, const bool& value) = 0;
  virtual bool WriteInt(const char* name, const int& value) = 0;
  virtual bool WriteInt64(const char* name, const int64_t& value) = 0;
  virtual bool WriteFloat(const char* name, const float& value) = 0;
  virtual bool WriteDouble(const char* name, const double& value) = 0;
  virtual bool WriteString(const char* name, const char* value) = 0;
  virtual bool WriteData(const char* name, const void* data, uint64_t size) = 0;
  // Creates the nested level and returns object.SerializeTo(level).
  virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
  virtual const void* GetContext() const = 0;
  virtual ~IWriteDataStream() = default;
};

} // namespace Korva::Serialization
