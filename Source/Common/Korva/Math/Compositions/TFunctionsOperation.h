#pragma once

#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/TNFunctionsAggregate.h"

namespace Korva::Math {

template <double (*Op)(double, double)>
struct TFunctionsOperationClassId;
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Sum>
{
  static constexpr const char* kId = "{B8280134-87FF-44ae-809E-1B645160B214}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Difference>
{
  static constexpr const char* kId = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Product>
{
  static constexpr const char* kId = "{3D5E106B-C306-476c-8817-24E755168A5C}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Division>
{
  static constexpr const char* kId = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";
};

// Folds the values of its functions at x with Op: entry 0 (0 when null), then
// Op(result, entry i) for every further non-null entry; 0 without entries. So
// a difference is the first minus all the others, a division the first
// divided by each of the others.
template <double (*Op)(double, double)>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
  static const char* GetClassId() { return TFunctionsOperationClassId<Op>::kId; }

  explicit TFunctionsOperation(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
  TFunctionsOperation(const TFunctionsOperation& source) = default;
  ~TFunctionsOperation() override = default;

  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override
  {
    const int count = m_functions.GetCount();
    if (count == 0)
      return 0.0;
    double result = m_functions[0] != nullptr ? m_functions[0]->Evaluate(x) : 0.0;
    for (int i = 1; i < count; ++i)
      if (const IFunction* function = m_functions[i])
        result = Op(result, function->Evaluate(x));
    return result;
  }
  TFunctionsOperation* CreateCopy() const override { return new TFunctionsOperation(*this); }
};

} // namespace Korva::Math
