#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Formula/TLocalFormulaBuilder.h"

// Builds a formula of two variables ("x" and "y" unless told otherwise) as a
// function of two variables: the first variable selects x, the second y (when
// both names are equal, the first wins).
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Korva::Math::IBinaryFunction>
{
public:
  CBinaryFunctionFormulaBuilder(const char* firstName = "x", const char* secondName = "y")
      : m_firstName(firstName), m_secondName(secondName)
  {}
  void SetVariableNames(const char* firstName, const char* secondName)
  {
    m_firstName = firstName;
    m_secondName = secondName;
  }

protected:
  Korva::Math::IBinaryFunction* BuildParameter(const Korva::Math::CFormulaNode& node) override;
  Korva::Math::IBinaryFunction* CreateNumber(double value) const override;
  Korva::Math::IBinaryFunction* CreateComposition(Korva::Math::IFunction* function,
                                                  Korva::Math::IBinaryFunction* operand) const override;
  Korva::Math::IBinaryFunction* CreateCombination(Korva::Math::IBinaryFunction* left,
                                                  Korva::Math::IBinaryFunction* right,
                                                  Korva::Math::IBinaryFunction* operation) const override;
  Korva::Math::IBinaryFunction* CreateIf(Korva::Math::IBinaryFunction* condition,
                                         Korva::Math::IBinaryFunction* thenOperand,
                                         Korva::Math::IBinaryFunction* elseOperand) const override;

  bool IsKnownParameter(std::string_view name) const
  {
    return name == "pi" || name == m_firstName.GetString() || name == m_secondName.GetString();
  }

private:
  Korva::Core::CCharString m_firstName;
  Korva::Core::CCharString m_secondName;
};
