#pragma once

#include "Korva/Serialization/Streams/IReadWriteDataStream.h"

#include <cstdint>

namespace Korva::Serialization {

// The named reads of an in-memory data object, forwarded to the value cell
// stored under the name: a missing name reads as nothing. The object only
// says how to find a cell.
template <class TCell>
class TValueCellReader : public virtual IReadWriteDataStream
{
public:
  bool ReadBool(const char* name, bool& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadBool(value);
  }
  bool ReadInt(const char* name, int& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadInt(value);
  }
  bool ReadInt64(const char* name, int64_t& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadInt64(value);
  }
  bool ReadFloat(const char* name, float& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadFloat(value);
  }
  bool ReadDouble(const char* name, double& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadDouble(value);
  }
  bool ReadString(const char* name, char*& value) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadString(value);
  }
  bool ReadData(const char* name, void*& data, int& size) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadData(data, size);
  }
  bool ReadData(const char* name, void*& data, uint64_t& size) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadData(data, size);
  }
  bool ReadObject(const char* name, IDeSerialize& object) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadObject(object);
  }
  bool ReadData(const char* name, void* const& buffer, uint64_t& size) const override
  {
    const TCell* cell = FindCell(name);
    return cell != nullptr && cell->ReadData(buffer, size);
  }

protected:
  // The cell stored under name, or null (also for a null name).
  virtual const TCell* FindCell(const char* name) const = 0;
};

} // namespace Korva::Serialization
