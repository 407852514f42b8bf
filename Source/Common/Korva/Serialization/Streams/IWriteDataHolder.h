#pragma once

#include <cstdint>

namespace Korva::Serialization {

class ISerialize;

// One value of a stream, written without a name: the name is fixed by whoever
// made the holder.
class IWriteDataHolder
{
public:
  virtual bool WriteBool(const bool& value) = 0;
  virtual bool WriteInt(const int& value) = 0;
  virtual bool WriteInt64(const int64_t& value) = 0;
  virtual bool WriteFloat(const float& value) = 0;
  virtual bool WriteDouble(const double& value) = 0;
  virtual bool WriteString(const char* value) = 0;
  virtual bool WriteData(const void* data, uint64_t size) = 0;
  virtual bool WriteObject(const ISerialize& object) = 0;
  virtual ~IWriteDataHolder() = default;
};

} // namespace Korva::Serialization
