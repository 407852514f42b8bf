#pragma once

#include "Korva/Math/Compositions/TNFunctionsAggregate.h"

namespace Korva::Math {

// Applies its functions in order, entry 0 first, each to the result of the one
// before: no entries is the identity, one entry is that entry.
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
  static const char* GetClassId() { return "{C6B18AB7-10C4-46c3-975E-91255060ECA9}"; }

  explicit CFunctionsComposition(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
  CFunctionsComposition(const CFunctionsComposition& source) = default;
  ~CFunctionsComposition() override = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    double value = x;
    const int count = m_functions.GetCount();
    for (int i = 0; i < count; ++i)
      if (const IFunction* function = m_functions[i])
        value = function->Evaluate(value);
    return value;
  }
  CFunctionsComposition* CreateCopy() const override { return new CFunctionsComposition(*this); }
};

} // namespace Korva::Math
