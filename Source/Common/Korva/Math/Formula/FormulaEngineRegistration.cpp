// The factories of the formula engine's operators, aggregates, proxies,
// combinations, conditionals, lookup-table and swept functions. Every program
// that links the engine links this file (the library's link options name its
// anchor), so any of these classes can be created from saved data by class id.
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/CBinaryFunctionComposition.h"
#include "Korva/Math/Proxies/CBinaryFunctionProxy.h"
#include "Korva/Math/Proxies/CFunctionMTRefCountProxy.h"
#include "Korva/Math/Proxies/CFunctionProxy.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Swept/CSweptCurvesFunction.h"
#include "Korva/Math/Swept/CSweptValues.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/LookupTables/TCircularLUTFunction.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"
#include "Korva/Math/Functions/TIfFunction.h"
#include "Korva/Math/Compositions/TNFunctionsChain.h"
#include "Korva/Math/Compositions/TNFunctionsCombination.h"
#include "Korva/Runtime/TObjectFactory.h"

namespace Korva::Math {
namespace {

using namespace FunctionsLibrary;

// Registers one factory per pair and tells whether all were accepted. The pack must not be empty,
// since the array below would then have no elements.
template <class... Pairs>
bool RegisterAll()
{
  // Every class registers, in order, even after a refusal.
  const bool results[] = {Runtime::RegisterStaticObjectFactory<typename Pairs::Class, typename Pairs::Interface>()...};
  // The results are combined only after the array is complete. Joining the calls themselves with
  // && would stop at the first refusal and leave the later classes unregistered.
  bool all = true;
  for (const bool registered : results)
    all = all && registered;
  return all;
}

// A compile-time pair of a class and the interface it is registered under, which lets one
// parameter pack carry both. No object of it is made.
template <class C, class I>
struct R
{
  using Class = C;
  using Interface = I;
};
// The operation is a template argument, so each one is a distinct class needing its own entry:
// B<&Sum> stands for TBinaryFunction<&Sum> registered as an IBinaryFunction.
template <BinaryOperation Op>
using B = R<TBinaryFunction<Op>, IBinaryFunction>;
template <class C>
using F = R<C, IFunction>;

// Runs while the anchor below is initialized, during static initialization. Each group is stored
// in its own variable before the results are joined, so a refusal in one group does not keep the
// next from registering.
bool RegisterFormulaEngine()
{
  const bool binaryFamily =
      RegisterAll<B<&Average>, B<&Max>, B<&Min>, B<&Sum>, B<&Difference>, B<&Product>, B<&Power>, B<&Division>,
                  B<&Module>, B<&Distance>, B<&Equality>, B<&NotEqual>, B<&LowerThan>, B<&LowerThanEqual>,
                  B<&GreaterThan>, B<&GreaterThanEqual>, B<&And>, B<&Or>, B<&Modulo>, B<&X>, B<&Y>, B<&BitValue>>();
  // The combinations and chains come in three forms, one per interface, and each must be paired
  // with the interface it implements; F fits only those that are an IFunction.
  const bool proxies = RegisterAll<F<CFunctionProxy>, R<CBinaryFunctionProxy, IBinaryFunction>,
                                   F<CFunctionMTRefCountProxy>, R<CBinaryFunctionComposition, IBinaryFunction>,
                                   F<CFunctionsCombination>, R<CBinaryFunctionsCombination, IBinaryFunction>,
                                   R<CConstantsCombination, IConstant>, F<CFunctionsChain>,
                                   R<CBinaryFunctionsChain, IBinaryFunction>, R<CConstantsChain, IConstant>>();
  // The sample type and the table kind are both part of the class, so float and double tables need
  // separate entries. The float tables have all three circular forms here, the double ones only
  // the spline form.
  const bool lookupTables =
      RegisterAll<F<TLUTFunction<TNearestTable<float>>>, F<TLUTFunction<TLinearTable<float>>>,
                  F<TLUTFunction<TSplineTable<float>>>, F<TCircularLUTFunction<TNearestTable<float>>>,
                  F<TCircularLUTFunction<TLinearTable<float>>>, F<TCircularLUTFunction<TSplineTable<float>>>,
                  F<TDeprecatedCircularLUTFunction<TSplineTable<float>>>, F<TLUTFunction<TNearestTable<double>>>,
                  F<TLUTFunction<TLinearTable<double>>>, F<TLUTFunction<TSplineTable<double>>>,
                  F<TCircularLUTFunction<TSplineTable<double>>>>();
  // As with B, every operation makes a separate class, so another TFunctionsOperation needs its
  // own entry here.
  const bool aggregates =
      RegisterAll<F<CFunctionsComposition>, F<TFunctionsOperation<&Sum>>, F<TFunctionsOperation<&Difference>>,
                  F<TFunctionsOperation<&Product>>, F<TFunctionsOperation<&Division>>>();
  const bool conditionals =
      RegisterAll<R<CConstantsIf, IConstant>, F<CFunctionsIf>, R<CBinaryFunctionsIf, IBinaryFunction>>();
  const bool swept = RegisterAll<R<CSweptCurvesFunction, IBinaryFunction>, F<CSweptValues>>();
  // Short-circuiting does no harm at this point, because all the registrations have already run;
  // one refusal anywhere makes the anchor false.
  return binaryFamily && proxies && lookupTables && aggregates && conditionals && swept;
}

} // namespace
} // namespace Korva::Math

// The anchor the library's link options name.
extern "C" const bool korva_math_formula_engine_registered = Korva::Math::RegisterFormulaEngine();
