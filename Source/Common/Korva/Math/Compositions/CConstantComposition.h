#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {
// The constant function(constant), computed afresh on every GetValue. Saved as
// the typed-object fields "function" and "constFunction".
class CConstantComposition : public virtual IConstant
{
public:
  static const char* GetClassId() { return Ids::kCConstantComposition; }

  // The factory's default: an owned clone of the identity and an owned
  // constant 0, so the value is 0.
  CConstantComposition();
  // Takes both objects with one ownership flag for the two.
  CConstantComposition(const IFunction* function, const IConstant* constant, bool owned);
  // Clones both members; each clone is owned.
  CConstantComposition(const CConstantComposition& source) = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  ~CConstantComposition() override;
  const char* GetTypeId() const override { return GetClassId(); }
  // 0 while a member is missing (a composition built with a null member).
  double GetValue() const override;
  IConstant* Clone() const override { return new CConstantComposition(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const IFunction* GetFunction() const { return m_function.Get(); }
  const IConstant* GetConstant() const { return m_constant.Get(); }
  bool OwnsFunction() const { return m_function.IsOwned(); }

private:
  Core::TOwnershipWithClone<const IFunction> m_function;
  Core::TOwnershipWithClone<const IConstant> m_constant;
};
} // namespace Korva::Math
