#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Math/Functions/IBinaryFunction.h"

namespace Korva::Math {

// Forwards to a replaceable function of two variables; never null: the shared
// average stands in for a missing target. Saved as "value".
class CBinaryFunctionProxy : public virtual IBinaryFunction
{
public:
  static const char* GetClassId() { return "{3F409A8F-20F5-4531-80DA-99441215C125}"; }

  explicit CBinaryFunctionProxy(const IBinaryFunction* function = nullptr, bool owned = false);
  CBinaryFunctionProxy(const CBinaryFunctionProxy& source) = default;
  ~CBinaryFunctionProxy() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override { return m_target->Evaluate(x, y); }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionProxy(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  void SetFunction(const IBinaryFunction* function, bool owned);
  const IBinaryFunction* GetFunction() const { return m_target.Get(); }
  bool OwnsFunction() const { return m_target.IsOwned(); }

private:
  Core::TOwnershipWithClone<const IBinaryFunction> m_target;
};

} // namespace Korva::Math
