/*
 * Provides an IFunction that answers every argument with one stored number, which SetValue or a
 * load can replace.
 */
#pragma once

#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {
// The function that is its value everywhere, saved as the double "value".
class CConstantFunction : public virtual IFunction
{
public:
  static const char* GetClassId() { return Ids::kCConstantFunction; }

  // Explicit, so a bare double does not silently turn into a function object; without an argument
  // the function is 0 everywhere.
  explicit CConstantFunction(double value = 0.0) : m_value(value) {}
  CConstantFunction(const CConstantFunction& source) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  ~CConstantFunction() override = default;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double) const override { return m_value; }
  IFunction* Clone() const override { return new CConstantFunction(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetValue(double value) { m_value = value; }
  double GetValue() const { return m_value; }

private:
  double m_value;
};
} // namespace Korva::Math
