// The interface ids of the function objects and the factory registrations of
// the constants and of the unary family. The ids are defined here, out of line,
// so that every program that creates or loads a function object by interface
// id links this file and with it the registrations.
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Runtime/TObjectFactory.h"

namespace Korva::Math {
const char* IFunction::GetInterfaceId()
{
  return Ids::kIFunction;
}
const char* IBinaryFunction::GetInterfaceId()
{
  return Ids::kIBinaryFunction;
}
const char* IConstant::GetInterfaceId()
{
  return Ids::kIConstant;
}

namespace {
using namespace FunctionsLibrary;

template <UnaryOperation... Ops>
bool RegisterUnaryFamily()
{
  // Every member registers, in order, even after a refusal.
  const bool results[] = {Runtime::RegisterStaticObjectFactory<TFunction<Ops>, IFunction>()...};
  bool all = true;
  for (const bool registered : results)
    all = all && registered;
  return all;
}

bool RegisterConstants()
{
  const bool results[] = {
      Runtime::RegisterStaticObjectFactory<CConstant, IConstant>(),
      Runtime::RegisterStaticObjectFactory<CConstantFunction, IFunction>(),
      Runtime::RegisterStaticObjectFactory<CConstantBinaryFunction, IBinaryFunction>(),
      Runtime::RegisterStaticObjectFactory<CConstantComposition, IConstant>(),
  };
  bool all = true;
  for (const bool registered : results)
    all = all && registered;
  return all;
}

[[maybe_unused]] const bool s_constantsRegistered = RegisterConstants();
[[maybe_unused]] const bool s_unaryFamilyRegistered =
    RegisterUnaryFamily<&Identity, &Negate, &Square, &SquareRoot, &SignedSquare, &SignedSquareRoot, &NormSymSquare,
                        &NormSymSquareRoot, &Exp, &Log, &NormExp, &NormLog, &NormExp1, &NormLog1, &NormExp2, &NormLog2,
                        &NormExp3, &NormLog3, &TodB, &FromdB, &Not, &Cos, &Sin, &Tan, &Cosh, &Sinh, &Tanh, &Floor,
                        &Ceil, &Round, &Abs>();
} // namespace
} // namespace Korva::Math
