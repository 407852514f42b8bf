/*
 * Builds formulas whose result is wrapped in a parametrized function, for constants and for
 * functions of one or two variables. Each entry point makes a local builder for its interface and
 * hands it to one shared template, which connects builder and wrapper, builds the formula and
 * returns the wrapper, or null on failure.
 */
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

namespace {

template <class I, class Builder>
Korva::Math::TIParametrizedFunction<I>* BuildParametrized(Builder& builder, const char* formula)
{
  // Held by a unique_ptr so that a formula that fails to build takes the wrapper with it.
  auto parametrized = std::make_unique<TParametrizedFunction<I>>();
  // The target has to be set before the build, so that the builder has it while it visits the
  // nodes. The pointer does not own the wrapper, so the builder must not be used again once a
  // failure has destroyed it.
  builder.SetTarget(parametrized.get());
  I* function = builder.BuildFromText(formula);
  if (function == nullptr)
    return nullptr;
  parametrized->SetFunction(function);
  return parametrized.release();
}

} // namespace

Korva::Math::TIParametrizedFunction<Korva::Math::IConstant>* CreateParametrizedConstantFromFormula(const char* formula)
{
  TParametrizedFunctionFormulaBuilder<Korva::Math::IConstant> builder;
  return BuildParametrized<Korva::Math::IConstant>(builder, formula);
}

Korva::Math::TIParametrizedFunction<Korva::Math::IFunction>* CreateParametrizedFunctionFromFormula(
    const char* formula, const char* variableName)
{
  CParametrizedFunctionFormulaBuilder builder(variableName != nullptr ? variableName : "x");
  return BuildParametrized<Korva::Math::IFunction>(builder, formula);
}

Korva::Math::TIParametrizedFunction<Korva::Math::IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(
    const char* formula, const char* firstVariableName, const char* secondVariableName)
{
  // Each name falls back on its own: a null first name with "t" as the second gives the variables
  // x and t.
  CParametrizedBinaryFunctionFormulaBuilder builder(firstVariableName != nullptr ? firstVariableName : "x",
                                                    secondVariableName != nullptr ? secondVariableName : "y");
  return BuildParametrized<Korva::Math::IBinaryFunction>(builder, formula);
}
