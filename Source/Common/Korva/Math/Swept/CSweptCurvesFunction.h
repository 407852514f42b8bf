#pragma once

#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Swept/SweptRing.h"

#include <cstdint>
#include <memory>

namespace Korva::Math {

// The recent history of a curve, read as a surface: Evaluate(t, x) is the
// value at x of the curve as it was t seconds before the newest one, linear
// between the recorded curves; the default curve before the oldest. The ring
// works as in CSweptValues; each point keeps its own clone of the curve.
class CSweptCurvesFunction : public virtual IBinaryFunction
{
public:
  static const char* GetClassId() { return "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}"; }

  CSweptCurvesFunction();
  CSweptCurvesFunction(const CSweptCurvesFunction& source);
  CSweptCurvesFunction& operator=(const CSweptCurvesFunction&) = delete;
  ~CSweptCurvesFunction() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double t, double x) const override;
  IBinaryFunction* Clone() const override { return new CSweptCurvesFunction(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetCapacity(int capacity);
  void SetDuration(double seconds) { m_ring.SetDuration(seconds); }
  double GetDuration() const { return m_ring.GetDuration(); }
  // The default becomes a clone of function.
  void SetDefaultValue(const IFunction& function) { m_defaultValue.reset(function.Clone()); }
  // Keeps a clone of function; false as for CSweptValues::AddValue.
  bool AddCurve(const IFunction& function, double time);
  void Clear();

  int GetCapacity() const { return m_ring.GetCapacity(); }
  int GetRingSize() const { return m_ring.GetSize(); }
  int GetPointsCount() const { return m_ring.GetPointsCount(); }

private:
  using CCurves = Core::TDynamicVector<IFunction*, Core::CStepGrowthStrategy, Core::TMemoryCopier>;
  double ValueAt(int32_t entry, double x) const;
  void DeleteCurves();
  void Reset();

  std::unique_ptr<IFunction> m_defaultValue;
  CCurves m_curves;
  CSweptRing m_ring;
};

} // namespace Korva::Math
