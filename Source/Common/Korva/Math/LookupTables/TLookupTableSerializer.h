#pragma once

#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Korva::Serialization {

namespace LookupTableValues {

inline bool Write(IWriteDataStream& stream, const char* name, float value) { return stream.WriteFloat(name, value); }
inline bool Write(IWriteDataStream& stream, const char* name, double value) { return stream.WriteDouble(name, value); }
inline bool Read(const IReadDataStream& stream, const char* name, float& value) { return stream.ReadFloat(name, value); }
inline bool Read(const IReadDataStream& stream, const char* name, double& value) { return stream.ReadDouble(name, value); }

} // namespace LookupTableValues

// Writes a lookup table's own values: "min", "max", "valuesCount" and the
// values as one data block "values" (value 0 first, native little-endian
// IEEE numbers; the guard entries are not written).
template <class Table>
class TLookupTableSerializer : public virtual ISerialize
{
public:
  explicit TLookupTableSerializer(const Table& table) : m_table(table) {}

  bool SerializeTo(IWriteDataStream& stream) const override
  {
    using T = typename Table::ValueType;
    const int count = m_table.GetCount();
    bool written = LookupTableValues::Write(stream, "min", m_table.GetMin());
    written = LookupTableValues::Write(stream, "max", m_table.GetMax()) && written;
    written = stream.WriteInt("valuesCount", count) && written;
    written = stream.WriteData("values", m_table.GetValues(), static_cast<uint64_t>(count) * sizeof(T)) && written;
    return written;
  }

private:
  const Table& m_table;
};

// Reads what TLookupTableSerializer wrote. Saved data cannot make the table
// allocate more than it holds: the count is taken only together with a
// "values" block of exactly count values; a block of another size, a negative
// count or a block without its count fails the load and leaves the values as
// they were.
template <class Table>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
  explicit TLookupTableDeSerializer(Table& table) : m_table(table) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    using T = typename Table::ValueType;
    static_assert(std::is_floating_point_v<T>);
    const bool incremental = stream.IsIncremental();

    T min = m_table.GetMin();
    const bool hasMin = LookupTableValues::Read(stream, "min", min);
    if (!hasMin && !incremental)
      min = T(0);
    m_table.SetRange(min, m_table.GetMax());

    T max = m_table.GetMax();
    const bool hasMax = LookupTableValues::Read(stream, "max", max);
    if (!hasMax && !incremental)
      max = T(0);
    m_table.SetRange(min, max);

    int count = m_table.GetCount();
    const bool hasCount = stream.ReadInt("valuesCount", count);

    void* data = nullptr;
    uint64_t size = 0;
    if (!stream.ReadData("values", data, size))
    {
      // Without values a count describes nothing: a full load empties the
      // table, an incremental one keeps it.
      if (!incremental)
        m_table.SetCount(0);
      return incremental;
    }
    const std::unique_ptr<char[]> block(static_cast<char*>(data));
    if (!hasCount && !incremental)
      count = 0;
    if (count < 0 || size != static_cast<uint64_t>(count) * sizeof(T))
      return false;

    m_table.SetCount(count);
    if (count > 0)
    {
      std::memcpy(m_table.GetValues(), block.get(), static_cast<std::size_t>(size));
      m_table.SetGuards();
    }
    return (hasMin && hasMax) || incremental;
  }

private:
  Table& m_table;
};

} // namespace Korva::Serialization
