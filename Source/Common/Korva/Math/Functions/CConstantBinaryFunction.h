/*
 * Provides an IBinaryFunction that answers every pair of arguments with one stored number, which
 * SetValue or a load can replace.
 */
#pragma once

#include "Korva/Math/Functions/IBinaryFunction.h"

namespace Korva::Math {
// The function of two variables that is its value everywhere, saved as the
// double "value".
class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
  static const char* GetClassId() { return Ids::kCConstantBinaryFunction; }

  explicit CConstantBinaryFunction(double value = 0.0) : m_value(value) {}
  CConstantBinaryFunction(const CConstantBinaryFunction& source) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  ~CConstantBinaryFunction() override = default;
  const char* GetTypeId() const override { return GetClassId(); }
  // The arguments are not looked at, so even NaN inputs give the stored value.
  double Evaluate(double, double) const override { return m_value; }
  // The caller receives a separate heap object with the value held at this moment.
  IBinaryFunction* Clone() const override { return new CConstantBinaryFunction(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetValue(double value) { m_value = value; }
  double GetValue() const { return m_value; }

private:
  double m_value;
};
} // namespace Korva::Math
