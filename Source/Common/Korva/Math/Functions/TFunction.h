/*
 * Wraps plain functions of one double as IFunction objects, one class for each function address
 * given as template argument. The address picks both the call in Evaluate and, through
 * TUnaryFunctionClassId, the id that a saved object carries. The id texts come from the Ids
 * namespace and are bound to the addresses by the macro lines ahead of the class.
 */
#pragma once

#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Functions/MathIds.h"

namespace Korva::Math {
using UnaryOperation = double (*)(double);

// The class id of the function object of one FunctionsLibrary member; every
// member that TFunction wraps has a specialisation below.
template <UnaryOperation Op>
struct TUnaryFunctionClassId;

// For Identity the pasted name is Ids::kIdentity and the specialised argument is
// &FunctionsLibrary::Identity, so one word fixes both. A member without such a constant fails to
// compile.
#define KORVA_MATH_UNARY_CLASS_ID(Member)                                                                              \
  template <>                                                                                                          \
  struct TUnaryFunctionClassId<&FunctionsLibrary::Member>                                                              \
  {                                                                                                                    \
    static constexpr const char* kId = Ids::k##Member;                                                                 \
  };

KORVA_MATH_UNARY_CLASS_ID(Identity)
KORVA_MATH_UNARY_CLASS_ID(Negate)
KORVA_MATH_UNARY_CLASS_ID(Square)
KORVA_MATH_UNARY_CLASS_ID(SquareRoot)
KORVA_MATH_UNARY_CLASS_ID(SignedSquare)
KORVA_MATH_UNARY_CLASS_ID(SignedSquareRoot)
KORVA_MATH_UNARY_CLASS_ID(NormSymSquare)
KORVA_MATH_UNARY_CLASS_ID(NormSymSquareRoot)
KORVA_MATH_UNARY_CLASS_ID(Exp)
KORVA_MATH_UNARY_CLASS_ID(Log)
KORVA_MATH_UNARY_CLASS_ID(NormExp)
KORVA_MATH_UNARY_CLASS_ID(NormLog)
KORVA_MATH_UNARY_CLASS_ID(NormExp1)
KORVA_MATH_UNARY_CLASS_ID(NormLog1)
KORVA_MATH_UNARY_CLASS_ID(NormExp2)
KORVA_MATH_UNARY_CLASS_ID(NormLog2)
KORVA_MATH_UNARY_CLASS_ID(NormExp3)
KORVA_MATH_UNARY_CLASS_ID(NormLog3)
KORVA_MATH_UNARY_CLASS_ID(TodB)
KORVA_MATH_UNARY_CLASS_ID(FromdB)
KORVA_MATH_UNARY_CLASS_ID(Not)
KORVA_MATH_UNARY_CLASS_ID(Cos)
KORVA_MATH_UNARY_CLASS_ID(Sin)
KORVA_MATH_UNARY_CLASS_ID(Tan)
KORVA_MATH_UNARY_CLASS_ID(Cosh)
KORVA_MATH_UNARY_CLASS_ID(Sinh)
KORVA_MATH_UNARY_CLASS_ID(Tanh)
KORVA_MATH_UNARY_CLASS_ID(Floor)
KORVA_MATH_UNARY_CLASS_ID(Ceil)
KORVA_MATH_UNARY_CLASS_ID(Round)
KORVA_MATH_UNARY_CLASS_ID(Abs)

#undef KORVA_MATH_UNARY_CLASS_ID

// A stateless function object over one FunctionsLibrary member: it saves an
// empty content and evaluates Op. Two instances of one member are
// indistinguishable.
template <UnaryOperation Op>
class TFunction : public virtual IFunction
{
public:
  static const char* GetClassId() { return TUnaryFunctionClassId<Op>::kId; }

  // Writing nothing is a complete save here, because the class id alone tells which Op to
  // evaluate.
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  ~TFunction() override = default;
  // Gives the id of the actual class to code that holds only an interface pointer, where the
  // static GetClassId cannot be reached.
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x) const override { return Op(x); }
  // The caller can delete the result on its own, whatever happens to this object.
  IFunction* Clone() const override { return new TFunction(); }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Korva::Math
