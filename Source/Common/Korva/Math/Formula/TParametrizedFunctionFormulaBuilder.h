#pragma once

#include "Korva/Math/Formula/CBinaryFunctionFormulaBuilder.h"
#include "Korva/Math/Formula/CConstantFormulaBuilder.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Math/Functions/TParametrizedFunction.h"

// The builder a parametrised builder of results of kind I extends.
template <class I>
struct TFormulaBuilderOf;
template <>
struct TFormulaBuilderOf<Korva::Math::IConstant>
{
  using Type = CConstantFormulaBuilder;
};
template <>
struct TFormulaBuilderOf<Korva::Math::IFunction>
{
  using Type = CFunctionFormulaBuilder;
};
template <>
struct TFormulaBuilderOf<Korva::Math::IBinaryFunction>
{
  using Type = CBinaryFunctionFormulaBuilder;
};

// Builds a formula whose unknown names become parameters of the
// TParametrizedFunction it fills: what the base builder accepts (built-in
// names, "pi", the variables) keeps its meaning; any other plain name is a
// number parameter, any other name called with one argument a function
// parameter and with two arguments a binary-function parameter.
template <class I>
class TParametrizedFunctionFormulaBuilder : public TFormulaBuilderOf<I>::Type
{
  using Base = typename TFormulaBuilderOf<I>::Type;

public:
  using Base::Base;

  void SetTarget(TParametrizedFunction<I>* target) { m_target = target; }

protected:
  I* BuildParameter(const Korva::Math::CFormulaNode& node) override
  {
    const std::string_view name = Base::ParameterName(node);
    if (this->IsKnownParameter(name))
      return Base::BuildParameter(node);
    if (name.empty() || m_target == nullptr)
      return nullptr;
    auto* parameter = new typename TParametrizedFunction<I>::CNumberNode(0.0);
    m_target->AddNumberNode(name, parameter);
    return parameter;
  }

  I* BuildUnaryCall(const Korva::Math::CFormulaNode& node) override
  {
    const std::string_view name = node.GetText();
    if (FormulaLanguage::FindUnaryFunction(name) != nullptr)
      return Base::BuildUnaryCall(node);
    if (name.empty() || m_target == nullptr || node.GetChildCount() != 1)
      return nullptr;
    std::unique_ptr<I> argument(this->BuildNode(node.GetChild(0)));
    if (argument == nullptr)
      return nullptr;
    auto proxy = std::make_unique<Korva::Math::CFunctionProxy>();
    I* call = this->CreateComposition(proxy.get(), argument.get());
    argument.release();
    m_target->AddFunctionProxy(name, proxy.release());
    return call;
  }

  I* BuildBinaryCall(const Korva::Math::CFormulaNode& node) override
  {
    const std::string_view name = node.GetText();
    if (FormulaLanguage::FindBinaryFunction(name) != nullptr)
      return Base::BuildBinaryCall(node);
    if (name.empty() || m_target == nullptr || node.GetChildCount() != 2)
      return nullptr;
    std::unique_ptr<I> left(this->BuildNode(node.GetChild(0)));
    if (left == nullptr)
      return nullptr;
    std::unique_ptr<I> right(this->BuildNode(node.GetChild(1)));
    if (right == nullptr)
      return nullptr;
    auto proxy = std::make_unique<Korva::Math::CBinaryFunctionProxy>();
    I* call = this->CreateCombination(left.get(), right.get(), proxy.get());
    left.release();
    right.release();
    m_target->AddBinaryFunctionProxy(name, proxy.release());
    return call;
  }

private:
  TParametrizedFunction<I>* m_target = nullptr;
};

using CParametrizedFunctionFormulaBuilder = TParametrizedFunctionFormulaBuilder<Korva::Math::IFunction>;
using CParametrizedBinaryFunctionFormulaBuilder = TParametrizedFunctionFormulaBuilder<Korva::Math::IBinaryFunction>;

// New parametrised functions of a formula, owned by the caller, or null when
// the formula does not parse or build.
Korva::Math::TIParametrizedFunction<Korva::Math::IConstant>* CreateParametrizedConstantFromFormula(const char* formula);
Korva::Math::TIParametrizedFunction<Korva::Math::IFunction>* CreateParametrizedFunctionFromFormula(
    const char* formula, const char* variableName);
Korva::Math::TIParametrizedFunction<Korva::Math::IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(
    const char* formula, const char* firstVariableName, const char* secondVariableName);
