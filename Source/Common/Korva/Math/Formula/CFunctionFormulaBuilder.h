#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Formula/TLocalFormulaBuilder.h"

// Builds a formula of one variable (named "x" unless told otherwise) as a
// function: the variable is a clone of the identity, numbers constant
// functions, one-argument operations two-slot compositions (argument first),
// binary ones function combinations.
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Korva::Math::IFunction>
{
public:
  explicit CFunctionFormulaBuilder(const char* variableName = "x") : m_variableName(variableName) {}
  void SetVariableName(const char* name) { m_variableName = name; }
  const char* GetVariableName() const { return m_variableName.GetString(); }

protected:
  Korva::Math::IFunction* BuildParameter(const Korva::Math::CFormulaNode& node) override;
  Korva::Math::IFunction* CreateNumber(double value) const override;
  Korva::Math::IFunction* CreateComposition(Korva::Math::IFunction* function,
                                            Korva::Math::IFunction* operand) const override;
  Korva::Math::IFunction* CreateCombination(Korva::Math::IFunction* left, Korva::Math::IFunction* right,
                                            Korva::Math::IBinaryFunction* operation) const override;
  Korva::Math::IFunction* CreateIf(Korva::Math::IFunction* condition, Korva::Math::IFunction* thenOperand,
                                   Korva::Math::IFunction* elseOperand) const override;

  // True for the names the base accepts as parameters: "pi" and the variable.
  bool IsKnownParameter(std::string_view name) const { return name == "pi" || name == GetVariableName(); }

private:
  Korva::Core::CCharString m_variableName;
};

// A new function of the formula that the caller owns, or null. variableName
// is the name the formula uses for its variable ("x" when null).
Korva::Math::IFunction* CreateFunctionFromFormula(const char* formula, const char* variableName);
