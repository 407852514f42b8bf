/*
 * Provides an IConstant whose value lives in the object itself, can be changed through SetValue,
 * and is saved and loaded by the stream methods defined in CConstants.cpp.
 */
#pragma once

#include "Korva/Math/Functions/IConstant.h"

namespace Korva::Math {
// A constant that holds its value, saved as the double "value".
class CConstant : public virtual IConstant
{
public:
  static const char* GetClassId() { return Ids::kCConstant; }

  explicit CConstant(double value = 0.0) : m_value(value) {}
  CConstant(const CConstant& source) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  ~CConstant() override = default;
  const char* GetTypeId() const override { return GetClassId(); }
  double GetValue() const override { return m_value; }
  // The copy is a new heap object; a later SetValue on either one leaves the other unchanged.
  IConstant* Clone() const override { return new CConstant(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetValue(double value) { m_value = value; }

private:
  double m_value;
};
} // namespace Korva::Math
