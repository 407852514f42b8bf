/*
 * Turns plain functions of two doubles into objects that can be held, cloned and saved as
 * IBinaryFunction. The function's address is the template argument, so each wrapped member yields
 * its own class, and the object needs no field to remember it. TBinaryFunctionClassId maps that
 * address to an id text, which GetClassId gives without an object and GetTypeId gives through the
 * interface. Since the id already determines the function, saving and loading have no content to
 * handle.
 */
#pragma once

#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/IBinaryFunction.h"

namespace Korva::Math {

using BinaryOperation = double (*)(double, double);

// The class id of the function object of one binary FunctionsLibrary member.
template <BinaryOperation Op>
struct TBinaryFunctionClassId;

// The primary template is only declared, so a member with no line below has no kId and its
// TBinaryFunction does not compile.
#define KORVA_MATH_BINARY_CLASS_ID(Member, Id)                                                                         \
  template <>                                                                                                          \
  struct TBinaryFunctionClassId<&FunctionsLibrary::Member>                                                            \
  {                                                                                                                    \
    static constexpr const char* kId = Id;                                                                             \
  };

// Each line pairs one address with one id; exchanging two ids would still compile, but each of the
// two classes would then report the other's id.
KORVA_MATH_BINARY_CLASS_ID(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}")
KORVA_MATH_BINARY_CLASS_ID(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}")
KORVA_MATH_BINARY_CLASS_ID(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}")
KORVA_MATH_BINARY_CLASS_ID(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}")
KORVA_MATH_BINARY_CLASS_ID(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}")
KORVA_MATH_BINARY_CLASS_ID(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}")
KORVA_MATH_BINARY_CLASS_ID(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}")
KORVA_MATH_BINARY_CLASS_ID(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}")
KORVA_MATH_BINARY_CLASS_ID(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}")
KORVA_MATH_BINARY_CLASS_ID(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}")
KORVA_MATH_BINARY_CLASS_ID(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}")
KORVA_MATH_BINARY_CLASS_ID(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}")
KORVA_MATH_BINARY_CLASS_ID(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}")
KORVA_MATH_BINARY_CLASS_ID(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}")
KORVA_MATH_BINARY_CLASS_ID(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}")
KORVA_MATH_BINARY_CLASS_ID(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}")
KORVA_MATH_BINARY_CLASS_ID(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}")
KORVA_MATH_BINARY_CLASS_ID(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}")
KORVA_MATH_BINARY_CLASS_ID(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}")
KORVA_MATH_BINARY_CLASS_ID(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}")
KORVA_MATH_BINARY_CLASS_ID(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}")
KORVA_MATH_BINARY_CLASS_ID(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}")

#undef KORVA_MATH_BINARY_CLASS_ID

// A stateless function object of two variables over one FunctionsLibrary
// member: it saves an empty content and evaluates Op.
template <BinaryOperation Op>
class TBinaryFunction : public virtual IBinaryFunction
{
public:
  static const char* GetClassId() { return TBinaryFunctionClassId<Op>::kId; }

  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  ~TBinaryFunction() override = default;
  const char* GetTypeId() const override { return GetClassId(); }
  double Evaluate(double x, double y) const override { return Op(x, y); }
  // Makes a new object even though there is no state to copy: holders such as TIfFunction delete
  // each owned operand, so two of them must not be given the same one.
  IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
  // Reads nothing and reports success, so full and incremental loads both leave the object as it
  // was.
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

} // namespace Korva::Math
