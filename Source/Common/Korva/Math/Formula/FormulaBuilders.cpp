/*
 * Supplies the parts of the formula builders that depend on the language's tables or on the kind
 * of result. The shared recursion in TLocalFormulaBuilder walks the syntax tree, asks the lookups
 * here which operation a token or name means, clones it, and passes the finished operands to the
 * Create overrides, which wrap them in an owning object. The same walk therefore yields constants,
 * functions of one variable or functions of two. A null from a lookup or from BuildParameter
 * travels up and fails the whole formula. The lookups return shared instances, which must be
 * cloned before anything takes ownership of them.
 */
#include "Korva/Core/Text/CCharString.h"
#include "Korva/CoreUtilities/ThreadCLocale.h"
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/CBinaryFunctionComposition.h"
#include "Korva/Math/Formula/CBinaryFunctionFormulaBuilder.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Formula/CConstantFormulaBuilder.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Functions/TIfFunction.h"
#include "Korva/Math/Compositions/TNFunctionsCombination.h"

#include <cstdlib>
#include <string>

using namespace Korva::Math;
namespace FL = Korva::Math::FunctionsLibrary;

namespace FormulaLanguage {

// BuildNode also uses this as its test for a binary operator, so a token added here is at once
// built through BuildOperatorRun. NEGATE and NOT stay out because they take one operand and are
// handled as compositions.
const IBinaryFunction* FindOperator(int tokenType)
{
  switch (static_cast<EFormulaToken>(tokenType))
  {
  case EFormulaToken::kOr: return &FL::OrInstance();
  case EFormulaToken::kAnd: return &FL::AndInstance();
  case EFormulaToken::kEquals: return &FL::EqualityInstance();
  case EFormulaToken::kNotEquals: return &FL::NotEqualInstance();
  case EFormulaToken::kLowerThan: return &FL::LowerThanInstance();
  case EFormulaToken::kLowerThanEqual: return &FL::LowerThanEqualInstance();
  case EFormulaToken::kGreaterThan: return &FL::GreaterThanInstance();
  case EFormulaToken::kGreaterThanEqual: return &FL::GreaterThanEqualInstance();
  case EFormulaToken::kPlus: return &FL::SumInstance();
  case EFormulaToken::kMinus: return &FL::DifferenceInstance();
  case EFormulaToken::kMult: return &FL::ProductInstance();
  case EFormulaToken::kDiv: return &FL::DivisionInstance();
  case EFormulaToken::kMod: return &FL::ModuloInstance();
  case EFormulaToken::kPow: return &FL::PowerInstance();
  default: return nullptr;
  }
}

// The match is exact and case-sensitive, so "Sin" gives null. Only names with one argument arrive
// here: min(x) has one child, is looked up in this table, is not found and fails the formula.
const IFunction* FindUnaryFunction(std::string_view name)
{
  struct Entry
  {
    // The table holds the accessor rather than the instance, so an instance is fetched only once
    // its name has matched.
    std::string_view name;
    const IFunction& (*instance)();
  };
  static const Entry entries[] = {
      {"exp", &FL::ExpInstance},     {"log", &FL::LogInstance},     {"cosh", &FL::CoshInstance},
      {"sinh", &FL::SinhInstance},   {"tanh", &FL::TanhInstance},   {"sqrt", &FL::SquareRootInstance},
      {"cos", &FL::CosInstance},     {"sin", &FL::SinInstance},     {"tan", &FL::TanInstance},
      {"floor", &FL::FloorInstance}, {"ceil", &FL::CeilInstance},   {"round", &FL::RoundInstance},
      {"abs", &FL::AbsInstance},
  };
  for (const Entry& entry : entries)
    if (entry.name == name)
      return &entry.instance();
  return nullptr;
}

// Reached only for calls with two arguments; max(1, 2, 3) has three children, goes to
// BuildTernaryCall instead and is refused there.
const IBinaryFunction* FindBinaryFunction(std::string_view name)
{
  if (name == "min")
    return &FL::MinInstance();
  if (name == "max")
    return &FL::MaxInstance();
  if (name == "bitvalue")
    return &FL::BitValueInstance();
  return nullptr;
}

bool ParseNumber(std::string_view text, double& value)
{
  // A string_view need not end in a terminator, which strtod_l relies on to stop, hence the copy.
  const std::string copy(text);
  char* end = nullptr;
  // With a locale whose decimal separator is a comma, "1.5" would stop at the point and give 1.
  value = strtod_l(copy.c_str(), &end, Korva::CoreUtilities::GetThreadCLocale());
  // Success means that at least one character was converted, not that the whole text was: "2abc"
  // would give 2 and true. A value too large for a double also counts as converted and comes out
  // as infinity.
  return end != copy.c_str();
}

} // namespace FormulaLanguage

// Constants

IConstant* CConstantFormulaBuilder::CreateNumber(double value) const { return new CConstant(value); }
IConstant* CConstantFormulaBuilder::CreateComposition(IFunction* function, IConstant* operand) const
{
  // Owned means that the composition deletes both parts, so they must be heap objects nobody else
  // holds; BuildComposition passes a fresh clone and a freshly built operand, then releases its
  // own pointers.
  return new CConstantComposition(function, operand, /*owned=*/true);
}
IConstant* CConstantFormulaBuilder::CreateCombination(IConstant* left, IConstant* right,
                                                      IBinaryFunction* operation) const
{
  // Operand order matters for operations such as difference: 5 - 2 arrives with 5 as left and 2 as
  // right.
  return new CConstantsCombination(left, right, operation, /*owned=*/true);
}
IConstant* CConstantFormulaBuilder::CreateIf(IConstant* condition, IConstant* thenOperand,
                                             IConstant* elseOperand) const
{
  return new CConstantsIf(condition, thenOperand, elseOperand, /*owned=*/true);
}

IConstant* CreateConstantFromFormula(const char* formula)
{
  CConstantFormulaBuilder builder;
  return builder.BuildFromText(formula);
}

// Functions of one variable

IFunction* CFunctionFormulaBuilder::BuildParameter(const CFormulaNode& node)
{
  // The base goes first, so "pi" is the constant even when the variable itself is named "pi".
  if (IFunction* pi = TLocalFormulaBuilder::BuildParameter(node))
    return pi;
  // Each occurrence gets its own clone because its parent will own and delete it; x * x holds two
  // identities. An unknown name gives null.
  return ParameterName(node) == GetVariableName() ? FL::IdentityInstance().Clone() : nullptr;
}
IFunction* CFunctionFormulaBuilder::CreateNumber(double value) const { return new CConstantFunction(value); }
IFunction* CFunctionFormulaBuilder::CreateComposition(IFunction* function, IFunction* operand) const
{
  // The slots run in order of application: for sin(x), slot 0 holds x and slot 1 holds sin.
  // Swapping them would compute the functions in the wrong order.
  auto* composition = new CFunctionsComposition(2, /*owned=*/true);
  composition->SetFunction(0, operand);
  composition->SetFunction(1, function);
  return composition;
}
IFunction* CFunctionFormulaBuilder::CreateCombination(IFunction* left, IFunction* right,
                                                      IBinaryFunction* operation) const
{
  return new CFunctionsCombination(left, right, operation, /*owned=*/true);
}
IFunction* CFunctionFormulaBuilder::CreateIf(IFunction* condition, IFunction* thenOperand,
                                             IFunction* elseOperand) const
{
  return new CFunctionsIf(condition, thenOperand, elseOperand, /*owned=*/true);
}

IFunction* CreateFunctionFromFormula(const char* formula, const char* variableName)
{
  // Only a null name falls back to "x"; with any other name, "x" in the formula is unknown unless
  // it is that name.
  CFunctionFormulaBuilder builder(variableName != nullptr ? variableName : "x");
  return builder.BuildFromText(formula);
}

// Functions of two variables

IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildParameter(const CFormulaNode& node)
{
  if (IBinaryFunction* pi = TLocalFormulaBuilder::BuildParameter(node))
    return pi;
  // The names are tested in order after "pi", so if both variables share one name it always means
  // the first, and the second cannot be reached.
  const std::string_view name = ParameterName(node);
  if (name == m_firstName.GetString())
    return FL::XInstance().Clone();
  if (name == m_secondName.GetString())
    return FL::YInstance().Clone();
  return nullptr;
}
IBinaryFunction* CBinaryFunctionFormulaBuilder::CreateNumber(double value) const
{
  return new CConstantBinaryFunction(value);
}
IBinaryFunction* CBinaryFunctionFormulaBuilder::CreateComposition(IFunction* function, IBinaryFunction* operand) const
{
  return new CBinaryFunctionComposition(function, operand, /*owned=*/true);
}
IBinaryFunction* CBinaryFunctionFormulaBuilder::CreateCombination(IBinaryFunction* left, IBinaryFunction* right,
                                                                  IBinaryFunction* operation) const
{
  return new CBinaryFunctionsCombination(left, right, operation, /*owned=*/true);
}
IBinaryFunction* CBinaryFunctionFormulaBuilder::CreateIf(IBinaryFunction* condition, IBinaryFunction* thenOperand,
                                                         IBinaryFunction* elseOperand) const
{
  // The parts keep the order of the call's arguments: in if(x > y, x, y) the condition is x > y,
  // followed by the value for true and the value for false.
  return new CBinaryFunctionsIf(condition, thenOperand, elseOperand, /*owned=*/true);
}
