// The swept values and the swept curves.
#include "Korva/Math/CConstantFunction.h"
#include "Korva/Math/CSweptCurvesFunction.h"
#include "Korva/Math/CSweptValues.h"
#include "Korva/Math/FunctionObjectFields.h"
#include "Korva/Math/NestedObjectAdapters.h"
#include "Korva/Math/SweptRing.h"
#include "Korva/Serialization/StreamElementAccess.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::Math {

namespace {

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
using Serialization::StreamElementAccess::MakeKey;

// Writes the count under index -1 and the items from index 0 inside a nested level, the layout
// ReadDoubles expects. A failed item makes the result false but does not stop the later ones,
// because the write stands left of the &&.
template <class Vector>
bool WriteDoubles(IWriteDataStream& stream, const char* name, const char* item, const Vector& values)
{
  return WriteNested(stream, name, [&](IWriteDataStream& level) {
    const std::string prefix(item);
    bool written = level.WriteInt(MakeKey(prefix, -1).c_str(), values.GetCount());
    for (int i = 0; i < values.GetCount(); ++i)
      written = level.WriteDouble(MakeKey(prefix, i).c_str(), values[i]) && written;
    return written;
  });
}

// Reads item by item; a missing item ends the read, so a saved count never
// sizes anything by itself.
bool ReadDoubles(const IReadDataStream& stream, const char* name, const char* item, std::vector<double>& values)
{
  return ReadNested(stream, name, [&](const IReadDataStream& level) {
    const std::string prefix(item);
    int count = 0;
    if (!level.ReadInt(MakeKey(prefix, -1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      double value = 0.0;
      if (!level.ReadDouble(MakeKey(prefix, i).c_str(), value))
        return false;
      values.push_back(value);
    }
    return true;
  });
}

template <class Vector>
void Assign(Vector& target, const std::vector<double>& values)
{
  target.SetSize(static_cast<int>(values.size()));
  std::copy(values.begin(), values.end(), target.begin());
}

// An absent value is normal in an incremental load and keeps what the object has; in a full load
// it becomes 0 and the false result ends up in the caller's read flag.
bool ReadInt(const IReadDataStream& stream, const char* name, int32_t& value)
{
  if (stream.ReadInt(name, value))
    return true;
  if (!stream.IsIncremental())
    value = 0;
  return stream.IsIncremental();
}

bool ReadDouble(const IReadDataStream& stream, const char* name, double& value)
{
  return FunctionObjectFields::ReadValue(stream, name, value);
}

// The recording rate of the live points after a point at time was added.
double RateAfter(const double* times, int32_t mask, int32_t current, int32_t pointsCount, double time)
{
  // Five points span four gaps, hence the minus one. With mask 7, current 1 and 5 points, the
  // oldest sits at (1 - 5 + 1) & 7 = 5; if its time is 10 and the new time is 12, the rate is 4 /
  // 2 = 2. Callers need at least two points, as a single one would make the divisor zero.
  return (pointsCount - 1) / (time - times[(current - pointsCount + 1) & mask]);
}

} // namespace

// CSweptValues

void CSweptValues::Clear()
{
  m_values.SetSize(0);
  m_times.SetSize(0);
}

void CSweptValues::SetCapacity(int capacity)
{
  Clear();
  const int32_t size = SweptRing::RingSizeFor(capacity);
  m_values.SetSizeAndFill(size, 0.0);
  m_times.SetSizeAndFill(size, 0.0);
  // Masking picks the right entry only when size is a power of two, as size - 1 then has all its
  // lower bits set. m_capacity may be smaller than size: with capacity 5 in a ring of 8, only 5
  // points are live while all 8 slots take turns.
  m_mask = size - 1;
  m_capacity = std::clamp(capacity, 2, size);
  m_currentIndex = -1;
  m_pointsCount = 0;
}

bool CSweptValues::AddValue(double time, double value)
{
  if (m_times.GetCount() == 0)
    return false;
  // Times must rise strictly, because Evaluate divides by the difference of two neighbouring ones
  // and an equal time would make it zero. The negated comparison refuses a NaN here as well.
  if (m_currentIndex != -1 && !(m_times[m_currentIndex & m_mask] < time))
    return false;
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = std::min(m_capacity, m_pointsCount + 1);
  m_values[m_currentIndex] = value;
  m_times[m_currentIndex] = time;
  if (m_pointsCount >= 2)
    m_pointsPerSecond = RateAfter(m_times.GetBuffer(), m_mask, m_currentIndex, m_pointsCount, time);
  return true;
}

double CSweptValues::Evaluate(double t) const
{
  if (m_pointsCount == 0)
    return m_defaultValue;
  if (t >= 0.0)
    return m_values[m_currentIndex & m_mask];
  if (m_pointsCount == 1)
    return m_defaultValue;
  const int32_t i =
      SweptRing::FindPoint(m_times.GetBuffer(), m_mask, m_currentIndex, m_pointsCount, m_pointsPerSecond, t);
  // The live indices run unmasked from m_currentIndex - m_pointsCount + 1 to m_currentIndex, so an
  // index at or below this bound lies before the oldest point. The test has to use i before
  // masking, which loses the order of old and new entries.
  if (i <= m_currentIndex - m_pointsCount)
    return m_defaultValue;
  const int32_t a = i & m_mask;
  const int32_t b = (i + 1) & m_mask;
  // t counts from the newest point, while m_times holds the times as recorded. With the newest at
  // 12 and t = -1 the moment is 11; between values 4 and 8 at times 10 and 12 the result is (4 *
  // 1) / 2 + 4 = 6.
  const double moment = t + m_times[m_currentIndex & m_mask];
  return ((m_values[b] - m_values[a]) * (moment - m_times[a])) / (m_times[b] - m_times[a]) + m_values[a];
}

bool CSweptValues::SerializeTo(IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("version", 1);
  written = WriteDoubles(stream, "values", "value", m_values) && written;
  written = WriteDoubles(stream, "times", "time", m_times) && written;
  written = stream.WriteInt("currentIndex", m_currentIndex) && written;
  written = stream.WriteInt("mask", m_mask) && written;
  written = stream.WriteInt("pointsCount", m_pointsCount) && written;
  written = stream.WriteDouble("duration", m_duration) && written;
  written = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && written;
  written = stream.WriteDouble("defaultValue", m_defaultValue) && written;
  return written;
}

void CSweptValues::Reset()
{
  Clear();
  m_currentIndex = 0;
  m_mask = 0;
  m_pointsCount = 0;
  m_capacity = 0;
  m_defaultValue = 0.0;
}

bool CSweptValues::DeSerializeFrom(const IReadDataStream& stream)
{
  int version = 0;
  bool read = stream.ReadInt("version", version);
  std::vector<double> values;
  std::vector<double> times;
  const bool valuesRead = ReadDoubles(stream, "values", "value", values);
  const bool timesRead = ReadDoubles(stream, "times", "time", times);
  if (valuesRead)
    Assign(m_values, values);
  if (timesRead)
    Assign(m_times, times);
  read = valuesRead && timesRead && read;
  read = ReadInt(stream, "currentIndex", m_currentIndex) && read;
  read = ReadInt(stream, "mask", m_mask) && read;
  read = ReadInt(stream, "pointsCount", m_pointsCount) && read;
  read = ReadDouble(stream, "duration", m_duration) && read;
  read = ReadDouble(stream, "pointsPerSecond", m_pointsPerSecond) && read;
  read = ReadDouble(stream, "defaultValue", m_defaultValue) && read;
  // Equal sizes alone are not enough: the mask, index and count come from the stream too, and
  // Evaluate uses them without bounds checks. On failure the object goes back to having no points,
  // so Evaluate returns the default.
  if (m_values.GetCount() != m_times.GetCount() ||
      !SweptRing::IsValidRing(m_times.GetCount(), m_mask, m_currentIndex, m_pointsCount))
  {
    Reset();
    return stream.IsIncremental();
  }
  // The requested capacity is not among the saved fields, so a loaded ring may fill all its slots:
  // one set up for 5 points in 8 slots holds up to 8 after loading.
  m_capacity = m_mask + 1;
  return read || stream.IsIncremental();
}

// CSweptCurvesFunction

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(new CConstantFunction(0.0)) {}

// The times and indices can be copied as they are, but the curve slots hold owning pointers, so
// each curve is cloned into the same position; sharing them would delete each curve twice.
CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& source)
    : m_defaultValue(source.m_defaultValue->Clone()), m_times(source.m_times), m_currentIndex(source.m_currentIndex),
      m_mask(source.m_mask), m_pointsCount(source.m_pointsCount), m_capacity(source.m_capacity),
      m_duration(source.m_duration), m_pointsPerSecond(source.m_pointsPerSecond)
{
  m_curves.SetSizeAndFill(source.m_curves.GetCount(), nullptr);
  for (int i = 0; i < source.m_curves.GetCount(); ++i)
    m_curves[i] = source.m_curves[i] != nullptr ? source.m_curves[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction() { DeleteCurves(); }

// Needed before m_curves shrinks or goes away, since dropping a slot does not delete its curve.
// The nulls make a second run harmless.
void CSweptCurvesFunction::DeleteCurves()
{
  for (IFunction*& curve : m_curves)
  {
    delete curve;
    curve = nullptr;
  }
}

void CSweptCurvesFunction::Clear()
{
  DeleteCurves();
  m_curves.SetSize(0);
  m_times.SetSize(0);
}

void CSweptCurvesFunction::SetCapacity(int capacity)
{
  Clear();
  const int32_t size = SweptRing::RingSizeFor(capacity);
  m_curves.SetSizeAndFill(size, nullptr);
  m_times.SetSizeAndFill(size, 0.0);
  m_mask = size - 1;
  m_capacity = std::clamp(capacity, 2, size);
  m_currentIndex = -1;
  m_pointsCount = 0;
}

bool CSweptCurvesFunction::AddCurve(const IFunction& function, double time)
{
  if (m_times.GetCount() == 0)
    return false;
  if (m_currentIndex != -1 && !(m_times[m_currentIndex & m_mask] < time))
    return false;
  // Cloning waits until the time is accepted, so a refused point costs no copy. It still comes
  // before the indices move and the old curve is deleted, so a throwing Clone changes nothing and
  // function may be the very curve being replaced.
  IFunction* clone = function.Clone();
  m_currentIndex = (m_currentIndex + 1) & m_mask;
  m_pointsCount = std::min(m_capacity, m_pointsCount + 1);
  delete m_curves[m_currentIndex];
  m_curves[m_currentIndex] = clone;
  m_times[m_currentIndex] = time;
  if (m_pointsCount >= 2)
    m_pointsPerSecond = RateAfter(m_times.GetBuffer(), m_mask, m_currentIndex, m_pointsCount, time);
  return true;
}

double CSweptCurvesFunction::ValueAt(int32_t entry, double x) const
{
  const IFunction* curve = m_curves[entry];
  return (curve != nullptr ? curve : m_defaultValue.get())->Evaluate(x);
}

double CSweptCurvesFunction::Evaluate(double t, double x) const
{
  if (m_pointsCount == 0)
    return m_defaultValue->Evaluate(x);
  if (t >= 0.0)
    return ValueAt(m_currentIndex & m_mask, x);
  if (m_pointsCount == 1)
    return m_defaultValue->Evaluate(x);
  const int32_t i =
      SweptRing::FindPoint(m_times.GetBuffer(), m_mask, m_currentIndex, m_pointsCount, m_pointsPerSecond, t);
  if (i <= m_currentIndex - m_pointsCount)
    return m_defaultValue->Evaluate(x);
  const int32_t a = i & m_mask;
  const int32_t b = (i + 1) & m_mask;
  const double moment = t + m_times[m_currentIndex & m_mask];
  // Only the two results at x are blended, not the curves themselves: 10 and 20 a quarter of the
  // way from a to b give 12.5.
  const double va = ValueAt(a, x);
  const double vb = ValueAt(b, x);
  return ((vb - va) * (moment - m_times[a])) / (m_times[b] - m_times[a]) + va;
}

bool CSweptCurvesFunction::SerializeTo(IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("version", 1);
  written = WriteNested(stream, "values",
                        [this](IWriteDataStream& level) {
                          const std::string prefix("value");
                          bool ok = level.WriteInt(MakeKey(prefix, -1).c_str(), m_curves.GetCount());
                          for (int i = 0; i < m_curves.GetCount(); ++i)
                            ok = FunctionObjectFields::WriteField(level, MakeKey(prefix, i).c_str(), m_curves[i]) &&
                                 ok;
                          return ok;
                        }) &&
            written;
  written = WriteDoubles(stream, "times", "time", m_times) && written;
  written = stream.WriteInt("currentIndex", m_currentIndex) && written;
  written = stream.WriteInt("mask", m_mask) && written;
  written = stream.WriteInt("pointsCount", m_pointsCount) && written;
  written = stream.WriteDouble("duration", m_duration) && written;
  written = stream.WriteDouble("pointsPerSecond", m_pointsPerSecond) && written;
  written = FunctionObjectFields::WriteField(stream, "defaultValue", m_defaultValue.get()) && written;
  return written;
}

void CSweptCurvesFunction::Reset()
{
  Clear();
  m_currentIndex = 0;
  m_mask = 0;
  m_pointsCount = 0;
  m_capacity = 0;
  m_defaultValue.reset(new CConstantFunction(0.0));
}

bool CSweptCurvesFunction::DeSerializeFrom(const IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  int version = 0;
  stream.ReadInt("version", version);

  // One result per saved slot, read in place into the current curve.
  std::vector<IFunction*> results;
  const bool curvesRead = ReadNested(stream, "values", [&](const IReadDataStream& level) {
    const std::string prefix("value");
    int count = 0;
    if (!level.ReadInt(MakeKey(prefix, -1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      IFunction* result = i < m_curves.GetCount() ? m_curves[i] : nullptr;
      const bool itemRead = ReadPointerField(level, MakeKey(prefix, i).c_str(), result);
      // Recorded before the failure check, so that the cleanup after the read also sees an object
      // left by a failed item.
      results.push_back(result);
      if (!itemRead)
        return false;
    }
    return true;
  });
  const auto isCurrent = [this](int i, const IFunction* result) {
    return i < m_curves.GetCount() && m_curves[i] == result;
  };
  if (curvesRead)
  {
    const int count = static_cast<int>(results.size());
    // The order protects ownership: surplus curves are deleted while their slots still exist, then
    // the size changes, then new slots are nulled so that the last loop can compare and delete
    // them. With 6 curves held and 4 saved, the curves in slots 4 and 5 are deleted and kept is 4.
    for (int i = count; i < m_curves.GetCount(); ++i)
      delete m_curves[i];
    const int kept = std::min(count, m_curves.GetCount());
    m_curves.SetSize(count);
    for (int i = kept; i < count; ++i)
      m_curves[i] = nullptr;
    // A null result keeps the curve in the slot, and an unchanged pointer was updated in place.
    // Only a different object replaces the old curve, which is deleted here.
    for (int i = 0; i < count; ++i)
      if (results[i] != nullptr && m_curves[i] != results[i])
      {
        delete m_curves[i];
        m_curves[i] = results[i];
      }
  }
  else
  {
    // No result was taken over, so objects made by the read are deleted here. Those still sitting
    // in their slot are spared, or m_curves would keep dangling pointers.
    for (int i = 0; i < static_cast<int>(results.size()); ++i)
      if (results[i] != nullptr && !isCurrent(i, results[i]))
        delete results[i];
  }

  std::vector<double> times;
  const bool timesRead = ReadDoubles(stream, "times", "time", times);
  if (timesRead)
    Assign(m_times, times);
  else if (!incremental)
    m_times.SetSize(0);

  bool read = curvesRead && timesRead;
  read = ReadInt(stream, "currentIndex", m_currentIndex) && read;
  read = ReadInt(stream, "mask", m_mask) && read;
  read = ReadInt(stream, "pointsCount", m_pointsCount) && read;
  read = ReadDouble(stream, "duration", m_duration) && read;
  read = ReadDouble(stream, "pointsPerSecond", m_pointsPerSecond) && read;
  IFunction* defaultValue = m_defaultValue.get();
  const bool defaultRead = ReadPointerField(stream, "defaultValue", defaultValue);
  // A reset with the pointer it already holds would destroy the default that was just read in
  // place.
  if (defaultValue != m_defaultValue.get())
    m_defaultValue.reset(defaultValue);
  if (m_defaultValue == nullptr || (!defaultRead && !incremental))
    m_defaultValue.reset(new CConstantFunction(0.0));
  read = defaultRead && read;

  // Every live point needs its curve; the ring must address only its entries.
  bool valid = m_curves.GetCount() == m_times.GetCount() &&
               SweptRing::IsValidRing(m_times.GetCount(), m_mask, m_currentIndex, m_pointsCount);
  // Walks back from the newest point: with index 1, 3 points and mask 7 it checks entries 1, 0 and
  // 7. The leading test of valid keeps an unchecked mask or count from addressing m_curves.
  for (int32_t k = 0; valid && k < m_pointsCount; ++k)
    valid = m_curves[(m_currentIndex - k) & m_mask] != nullptr;
  if (!valid)
  {
    Reset();
    return incremental;
  }
  m_capacity = m_mask + 1;
  return read || incremental;
}

} // namespace Korva::Math
