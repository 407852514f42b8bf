#pragma once

#include "Korva/Math/Functions/IConstant.h"
#include "Korva/Math/Formula/TLocalFormulaBuilder.h"

// Builds a formula without variables as a constant: numbers are
// CConstant objects, one-argument operations constant compositions, binary
// ones constant combinations.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<Korva::Math::IConstant>
{
protected:
  // The only name a constant knows.
  bool IsKnownParameter(std::string_view name) const { return name == "pi"; }

  Korva::Math::IConstant* CreateNumber(double value) const override;
  Korva::Math::IConstant* CreateComposition(Korva::Math::IFunction* function,
                                            Korva::Math::IConstant* operand) const override;
  Korva::Math::IConstant* CreateCombination(Korva::Math::IConstant* left, Korva::Math::IConstant* right,
                                            Korva::Math::IBinaryFunction* operation) const override;
  Korva::Math::IConstant* CreateIf(Korva::Math::IConstant* condition, Korva::Math::IConstant* thenOperand,
                                   Korva::Math::IConstant* elseOperand) const override;
};

// A new constant of the formula that the caller owns, or null.
Korva::Math::IConstant* CreateConstantFromFormula(const char* formula);
