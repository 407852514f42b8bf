#pragma once

#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Swept/SweptRing.h"

#include <cstdint>

namespace Korva::Math {

// The recent history of one number: evaluated at t <= 0 it gives the value t
// seconds before the newest point, interpolated between the recorded points;
// before the oldest point (and with fewer than two points) the default value.
// Points live in a ring of a power-of-two size that holds at most the
// capacity asked for: the oldest point goes when a new one would exceed it.
//
// No lock: AddValue, SetCapacity, SetDefaultValue and loading need exclusive
// use; Evaluate may run on several threads while nothing changes the object.
class CSweptValues : public virtual IFunction
{
public:
  static const char* GetClassId() { return "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}"; }

  CSweptValues() = default;
  CSweptValues(const CSweptValues& source) = default;
  CSweptValues& operator=(const CSweptValues&) = delete;
  ~CSweptValues() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double t) const override;
  IFunction* Clone() const override { return new CSweptValues(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Empties the ring and sizes it for capacity points (see SweptRing).
  void SetCapacity(int capacity);
  void SetDuration(double seconds) { m_ring.SetDuration(seconds); }
  double GetDuration() const { return m_ring.GetDuration(); }
  void SetDefaultValue(double value) { m_defaultValue = value; }
  // False, changing nothing, before SetCapacity or when time is not after the
  // newest point.
  bool AddValue(double time, double value);
  void Clear();

  int GetCapacity() const { return m_ring.GetCapacity(); }
  int GetRingSize() const { return m_ring.GetSize(); }
  int GetPointsCount() const { return m_ring.GetPointsCount(); }
  double GetPointsPerSecond() const { return m_ring.GetPointsPerSecond(); }

private:
  using CDoubles = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;
  void Reset();

  double m_defaultValue = 0.0;
  CDoubles m_values;
  CSweptRing m_ring;
};

} // namespace Korva::Math
