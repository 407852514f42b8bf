#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Math/LookupTables/TLUTFunction.h"

#include <cstdint>

namespace Korva::Math {

// A table read as one period of a periodic curve: a ring of count entries in
// which x = min reads at position offset, and whose valid stretch runs from
// currentIndex up to limit (circularly; the whole ring when they are equal).
// Outside the stretch it reads the value at currentIndex. The period is
// count - 1 entries: the last entry and the first stand for the same point.
//
// Whatever the four integers hold (saved data, an owner's writes), reading
// stays within the table.
template <class Table>
class TCircularLUTFunction : public virtual IFunction, public virtual Containers::ICount
{
public:
  using T = typename Table::ValueType;
  static const char* GetClassId() { return TLUTFunctionIds<Table>::kCircular; }

  TCircularLUTFunction() = default;
  TCircularLUTFunction(const TCircularLUTFunction& source) = default;
  ~TCircularLUTFunction() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    bool written = stream.WriteObject("function", m_function);
    written = stream.WriteInt("offset", m_offset) && written;
    written = stream.WriteInt("currentIndex", m_currentIndex) && written;
    written = stream.WriteInt("count", m_count) && written;
    written = stream.WriteInt("limit", m_limit) && written;
    return written;
  }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override;
  IFunction* Clone() const override { return new TCircularLUTFunction(*this); }
  // "function" (a plain nested object holding "table"), then the four
  // integers, each kept when absent. Integers outside the ring fail the load
  // and are reset to an empty stretch over the whole table.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  int GetCount() const override { return m_count; }
  // Resizes the ring and its table; a currentIndex beyond it becomes 0.
  void SetCount(int count) override
  {
    m_count = count;
    m_function.GetTable().SetCount(count);
    if (m_currentIndex >= count)
      m_currentIndex = 0;
  }

  Table& GetTable() { return m_function.GetTable(); }
  const Table& GetTable() const { return m_function.GetTable(); }
  int32_t GetOffset() const { return m_offset; }
  int32_t GetCurrentIndex() const { return m_currentIndex; }
  int32_t GetLimit() const { return m_limit; }
  void SetOffset(int32_t offset) { m_offset = offset; }
  void SetCurrentIndex(int32_t index) { m_currentIndex = index; }
  void SetLimit(int32_t limit) { m_limit = limit; }

private:
  bool HasValidLimits() const
  {
    const int32_t tableCount = GetTable().GetCount();
    return m_count == tableCount && m_count >= 0 && m_offset >= 0 && m_offset <= (m_count > 0 ? m_count - 1 : 0) &&
           m_currentIndex >= 0 && m_currentIndex <= (m_count > 0 ? m_count - 1 : 0) && m_limit >= 0 &&
           m_limit <= m_count;
  }

  TLUTFunction<Table> m_function;
  int32_t m_offset = 0;
  int32_t m_currentIndex = 0;
  int32_t m_count = 0;
  int32_t m_limit = 0;
};

template <class Table>
double TCircularLUTFunction<Table>::Evaluate(double x) const
{
  const Table& table = GetTable();
  T c = static_cast<T>(x);
  if (c != c)
    c = table.GetMin();
  if (c > table.GetMax())
    c = table.GetMax();
  else if (c < table.GetMin())
    c = table.GetMin();
  T p = static_cast<T>(m_offset) + (c - table.GetMin()) * table.GetScale();
  const T period = static_cast<T>(m_count - 1);
  if (p > period)
    p = p - period;
  if (m_currentIndex != m_limit)
  {
    const T first = static_cast<T>(m_currentIndex);
    const T end = static_cast<T>(m_limit);
    const bool inside = m_currentIndex < m_limit ? (p >= first && p < end) : (p >= first || p < end);
    if (!inside)
    {
      const int last = table.GetCount() > 0 ? table.GetCount() - 1 : 0;
      const int index = m_currentIndex < 0 ? 0 : (m_currentIndex > last ? last : m_currentIndex);
      return static_cast<double>(table.GetValues()[index]);
    }
  }
  return static_cast<double>(Table::InterpolatorType::Read(table.GetValues(), table.ClampPosition(p)));
}

template <class Table>
bool TCircularLUTFunction<Table>::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  bool read = stream.ReadObject("function", m_function);
  read = stream.ReadInt("offset", m_offset) && read;
  read = stream.ReadInt("currentIndex", m_currentIndex) && read;
  read = stream.ReadInt("count", m_count) && read;
  read = stream.ReadInt("limit", m_limit) && read;
  if (!HasValidLimits())
  {
    m_count = GetTable().GetCount();
    m_offset = 0;
    m_currentIndex = 0;
    m_limit = 0;
    return false;
  }
  return read || stream.IsIncremental();
}

// The older circular reading of spline tables: x shifted by offsetValue and
// wrapped once by the period max - min. Saved as "table" and "offsetValue".
template <class Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
public:
  static const char* GetClassId() { return TLUTFunctionIds<Table>::kDeprecatedCircular; }

  TDeprecatedCircularLUTFunction() = default;
  TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& source) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    bool written = TLUTFunction<Table>::SerializeTo(stream);
    return stream.WriteFloat("offsetValue", m_offsetValue) && written;
  }
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    const Table& table = this->m_table;
    float c = static_cast<float>(x) + m_offsetValue;
    if (c > table.GetMax())
      c = c + (table.GetMin() - table.GetMax());
    return static_cast<double>(Table::InterpolatorType::Read(table.GetValues(), table.GetPosition(c)));
  }
  IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    const bool tableRead = TLUTFunction<Table>::DeSerializeFrom(stream);
    const bool offsetRead = stream.ReadFloat("offsetValue", m_offsetValue);
    return tableRead && offsetRead;
  }

  float GetOffsetValue() const { return m_offsetValue; }
  void SetOffsetValue(float offsetValue) { m_offsetValue = offsetValue; }

private:
  float m_offsetValue = 0.0f;
};

} // namespace Korva::Math
