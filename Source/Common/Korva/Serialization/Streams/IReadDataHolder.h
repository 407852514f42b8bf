#pragma once

#include <cstdint>

namespace Korva::Serialization {

class IDeSerialize;

// One value of a stream, read without a name: the name is fixed by whoever
// made the holder. Same ownership rules as IReadDataStream.
class IReadDataHolder
{
public:
  virtual bool IsIncremental() const = 0;
  virtual bool ReadBool(bool& value) const = 0;
  virtual bool ReadInt(int& value) const = 0;
  virtual bool ReadInt64(int64_t& value) const = 0;
  virtual bool ReadFloat(float& value) const = 0;
  virtual bool ReadDouble(double& value) const = 0;
  virtual bool ReadString(char*& value) const = 0;
  virtual bool ReadData(void*& data, int& size) const = 0;
  virtual bool ReadData(void*& data, uint64_t& size) const = 0;
  virtual bool ReadObject(IDeSerialize& object) const = 0;
  virtual const void* GetContext() const = 0;
  virtual ~IReadDataHolder() = default;
};

} // namespace Korva::Serialization
