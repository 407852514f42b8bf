// The swept values and the swept curves.
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Swept/CSweptCurvesFunction.h"
#include "Korva/Math/Swept/CSweptValues.h"
#include "Korva/Math/Functions/FunctionObjectFields.h"
#include "Korva/Math/Proxies/NestedObjectAdapters.h"
#include "Korva/Serialization/Streams/StreamElementAccess.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Korva::Math {

namespace {

using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
using Serialization::StreamElementAccess::MakeKey;

const std::string kValuePrefix = "value";

} // namespace

// CSweptValues

void CSweptValues::Clear()
{
  m_values.SetSize(0);
  m_ring.Clear();
}

// The ring rounds the capacity up and the values follow its size, so Resize has to run before
// m_values is sized. The two counts must match, because entries from the ring index m_values
// directly. A capacity of 100 gives 128 slots, of which at most 100 are live.
void CSweptValues::SetCapacity(int capacity)
{
  Clear();
  m_ring.Resize(capacity);
  m_values.SetSizeAndFill(m_ring.GetSize(), 0.0);
}

bool CSweptValues::AddValue(double time, double value)
{
  // Advance makes both checks and stores the time itself, so the value has to go to the entry it
  // returns. A negative entry means the ring has not moved and m_values must stay as it is.
  const int32_t entry = m_ring.Advance(time);
  if (entry < 0)
    return false;
  m_values[entry] = value;
  return true;
}

double CSweptValues::Evaluate(double t) const
{
  const CSweptRing::CLocation location = m_ring.Locate(t);
  switch (location.place)
  {
  case CSweptRing::EPlace::kNewest:
    return m_values[m_ring.GetNewest()];
  case CSweptRing::EPlace::kBetween:
    // With values 4 and 8 recorded at times 10 and 12, a moment of 11 gives (4 * 1) / 2 + 4 = 6.
    return m_ring.Interpolate(location, m_values[location.a], m_values[location.b]);
  default:
    return m_defaultValue;
  }
}

bool CSweptValues::SerializeTo(IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("version", 1);
  written = WriteNested(stream, "values",
                        [this](IWriteDataStream& level) {
                          bool ok = level.WriteInt(MakeKey(kValuePrefix, -1).c_str(), m_values.GetCount());
                          for (int i = 0; i < m_values.GetCount(); ++i)
                            ok = level.WriteDouble(MakeKey(kValuePrefix, i).c_str(), m_values[i]) && ok;
                          return ok;
                        }) &&
            written;
  written = m_ring.Write(stream) && written;
  written = stream.WriteDouble("defaultValue", m_defaultValue) && written;
  return written;
}

void CSweptValues::Reset()
{
  m_values.SetSize(0);
  m_ring.Reset();
  m_defaultValue = 0.0;
}

bool CSweptValues::DeSerializeFrom(const IReadDataStream& stream)
{
  int version = 0;
  bool read = stream.ReadInt("version", version);
  // Item by item: a saved count never sizes anything by itself.
  std::vector<double> values;
  const bool valuesRead = ReadNested(stream, "values", [&](const IReadDataStream& level) {
    int count = 0;
    if (!level.ReadInt(MakeKey(kValuePrefix, -1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      double value = 0.0;
      if (!level.ReadDouble(MakeKey(kValuePrefix, i).c_str(), value))
        return false;
      values.push_back(value);
    }
    return true;
  });
  if (valuesRead)
  {
    m_values.SetSize(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), m_values.begin());
  }
  bool timesRead = false;
  read = m_ring.Read(stream, timesRead) && valuesRead && read;
  read = FunctionObjectFields::ReadValue(stream, "defaultValue", m_defaultValue) && read;
  // The ring and the values come from separate parts of the stream, so their sizes may disagree.
  // Resetting both keeps Evaluate from indexing past m_values; an incremental load still returns
  // true.
  if (!m_ring.IsValid(m_values.GetCount()))
  {
    Reset();
    return stream.IsIncremental();
  }
  return read || stream.IsIncremental();
}

// CSweptCurvesFunction

CSweptCurvesFunction::CSweptCurvesFunction() : m_defaultValue(new CConstantFunction(0.0)) {}

// The slots hold owning raw pointers, so each curve is cloned; copying the vector would leave two
// objects deleting the same curves. Empty slots stay null and positions are kept, since the copied
// ring addresses the clones by the same entries.
CSweptCurvesFunction::CSweptCurvesFunction(const CSweptCurvesFunction& source)
    : m_defaultValue(source.m_defaultValue->Clone()), m_ring(source.m_ring)
{
  m_curves.SetSizeAndFill(source.m_curves.GetCount(), nullptr);
  for (int i = 0; i < source.m_curves.GetCount(); ++i)
    m_curves[i] = source.m_curves[i] != nullptr ? source.m_curves[i]->Clone() : nullptr;
}

CSweptCurvesFunction::~CSweptCurvesFunction() { DeleteCurves(); }

// Has to run before any SetSize that drops slots, as the vector does not delete what its pointers
// refer to. The slots stay, but null, so running it again deletes nothing twice.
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
  m_ring.Clear();
}

void CSweptCurvesFunction::SetCapacity(int capacity)
{
  Clear();
  m_ring.Resize(capacity);
  m_curves.SetSizeAndFill(m_ring.GetSize(), nullptr);
}

bool CSweptCurvesFunction::AddCurve(const IFunction& function, double time)
{
  if (m_ring.GetSize() == 0)
    return false;
  // The clone is made before the ring moves, so a throwing Clone changes nothing, and before the
  // delete below, so function may even be the curve being replaced. The unique_ptr frees it when
  // Advance refuses the time.
  std::unique_ptr<IFunction> clone(function.Clone());
  const int32_t entry = m_ring.Advance(time);
  if (entry < 0)
    return false;
  // After the ring has wrapped, the slot still holds the curve of an older point; a slot not yet
  // used is null.
  delete m_curves[entry];
  m_curves[entry] = clone.release();
  return true;
}

double CSweptCurvesFunction::ValueAt(int32_t entry, double x) const
{
  const IFunction* curve = m_curves[entry];
  return (curve != nullptr ? curve : m_defaultValue.get())->Evaluate(x);
}

double CSweptCurvesFunction::Evaluate(double t, double x) const
{
  const CSweptRing::CLocation location = m_ring.Locate(t);
  switch (location.place)
  {
  case CSweptRing::EPlace::kNewest:
    return ValueAt(m_ring.GetNewest(), x);
  case CSweptRing::EPlace::kBetween:
  {
    const double va = ValueAt(location.a, x);
    const double vb = ValueAt(location.b, x);
    return m_ring.Interpolate(location, va, vb);
  }
  default:
    return m_defaultValue->Evaluate(x);
  }
}

bool CSweptCurvesFunction::SerializeTo(IWriteDataStream& stream) const
{
  bool written = stream.WriteInt("version", 1);
  written = WriteNested(stream, "values",
                        [this](IWriteDataStream& level) {
                          bool ok = level.WriteInt(MakeKey(kValuePrefix, -1).c_str(), m_curves.GetCount());
                          for (int i = 0; i < m_curves.GetCount(); ++i)
                            ok = FunctionObjectFields::WriteField(level, MakeKey(kValuePrefix, i).c_str(),
                                                                  m_curves[i]) &&
                                 ok;
                          return ok;
                        }) &&
            written;
  written = m_ring.Write(stream) && written;
  written = FunctionObjectFields::WriteField(stream, "defaultValue", m_defaultValue.get()) && written;
  return written;
}

void CSweptCurvesFunction::Reset()
{
  DeleteCurves();
  m_curves.SetSize(0);
  m_ring.Reset();
  m_defaultValue.reset(new CConstantFunction(0.0));
}

bool CSweptCurvesFunction::DeSerializeFrom(const IReadDataStream& stream)
{
  const bool incremental = stream.IsIncremental();
  int version = 0;
  stream.ReadInt("version", version);

  // One result per saved slot, read in place into the current curve; the
  // first slot that cannot be read ends the read.
  std::vector<IFunction*> results;
  const bool curvesRead = ReadNested(stream, "values", [&](const IReadDataStream& level) {
    int count = 0;
    if (!level.ReadInt(MakeKey(kValuePrefix, -1).c_str(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      IFunction* result = i < m_curves.GetCount() ? m_curves[i] : nullptr;
      const bool itemRead = ReadPointerField(level, MakeKey(kValuePrefix, i).c_str(), result);
      // Stored before the check, so an object left by a failed read is still found and deleted
      // below.
      results.push_back(result);
      if (!itemRead)
        return false;
    }
    return true;
  });
  const int count = static_cast<int>(results.size());
  if (curvesRead)
  {
    // Surplus curves are deleted before SetSize cuts off their slots, and added slots are nulled
    // before anything compares or deletes them. With 4 curves held and 6 saved, kept is 4 and
    // slots 4 and 5 become null.
    for (int i = count; i < m_curves.GetCount(); ++i)
      delete m_curves[i];
    const int kept = std::min(count, m_curves.GetCount());
    m_curves.SetSize(count);
    for (int i = kept; i < count; ++i)
      m_curves[i] = nullptr;
    // A result equal to the slot's pointer was read in place and needs nothing more. A different
    // object replaces the old curve, which is deleted here; a null result leaves the slot's curve
    // alone.
    for (int i = 0; i < count; ++i)
      if (results[i] != nullptr && m_curves[i] != results[i])
      {
        delete m_curves[i];
        m_curves[i] = results[i];
      }
  }
  else
  {
    for (int i = 0; i < count; ++i)
      if (results[i] != nullptr && !(i < m_curves.GetCount() && m_curves[i] == results[i]))
        delete results[i];
  }

  bool timesRead = false;
  bool read = m_ring.Read(stream, timesRead) && curvesRead;
  IFunction* defaultValue = m_defaultValue.get();
  const bool defaultRead = ReadPointerField(stream, "defaultValue", defaultValue);
  // Calling reset with the pointer already held would delete the object and keep its address,
  // hence the comparison.
  if (defaultValue != m_defaultValue.get())
    m_defaultValue.reset(defaultValue);
  // Evaluate, ValueAt and the copy constructor use the default without a null check, so it must
  // not stay null.
  if (m_defaultValue == nullptr || (!defaultRead && !incremental))
    m_defaultValue.reset(new CConstantFunction(0.0));
  read = defaultRead && read;

  // Every live point needs its curve.
  bool valid = m_ring.IsValid(m_curves.GetCount());
  // valid is tested first because GetLiveEntry gives usable entries only for a ring that has
  // passed IsValid.
  for (int32_t k = 0; valid && k < m_ring.GetPointsCount(); ++k)
    valid = m_curves[m_ring.GetLiveEntry(k)] != nullptr;
  if (!valid)
  {
    Reset();
    return incremental;
  }
  return read || incremental;
}

} // namespace Korva::Math
