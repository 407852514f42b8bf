#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"

namespace Korva::Math {

// function(binaryFunction(x, y)). A missing member is the shared identity
// (function) or average (binaryFunction), borrowed, also after a load that
// marks it null. Saved as "function", then "binaryFunction".
class CBinaryFunctionComposition : public virtual IBinaryFunction
{
public:
  static const char* GetClassId() { return "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}"; }

  // Both members take the one flag; afterwards each has its own.
  explicit CBinaryFunctionComposition(const IFunction* function = nullptr,
                                      const IBinaryFunction* binaryFunction = nullptr, bool owned = false);
  CBinaryFunctionComposition(const CBinaryFunctionComposition& source) = default;
  ~CBinaryFunctionComposition() override = default;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override { return m_function->Evaluate(m_binaryFunction->Evaluate(x, y)); }
  IBinaryFunction* Clone() const override { return new CBinaryFunctionComposition(*this); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  const IFunction* GetFunction() const { return m_function.Get(); }
  const IBinaryFunction* GetBinaryFunction() const { return m_binaryFunction.Get(); }

private:
  Core::TOwnershipWithClone<const IFunction> m_function;
  Core::TOwnershipWithClone<const IBinaryFunction> m_binaryFunction;
};

} // namespace Korva::Math
