#pragma once

#include "Korva/Math/Formula/CFormulaSyntaxTree.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Math/Compositions/TNFunctionsChain.h"

#include <memory>
#include <string_view>
#include <vector>

// What the builders share: the tables of the language's operators and
// function names, the conversion of number literals.
namespace FormulaLanguage {

// The operation of a binary operator node (OR ... POW), or null.
const Korva::Math::IBinaryFunction* FindOperator(int tokenType);
// The operation of a one-argument function name ("exp" ... "abs"), or null.
const Korva::Math::IFunction* FindUnaryFunction(std::string_view name);
// The operation of a two-argument function name ("min", "max", "bitvalue").
const Korva::Math::IBinaryFunction* FindBinaryFunction(std::string_view name);
// The nearest double of an INTEGER or FLOAT text, in the "C" locale whatever
// the user's; false when nothing of the text converts.
bool ParseNumber(std::string_view text, double& value);

inline constexpr double kPi = 3.141592653589793;

} // namespace FormulaLanguage

// Turns a formula text into one function object of the interface I that the
// caller owns: parses it, then makes one object per node of the syntax tree,
// owned by the object of its parent, except that a run of binary operators
// down the left operands (a + b - c ...) becomes one chain, so that the
// object tree stays as shallow as the parentheses however long the formula.
// Nothing is folded or simplified; a failure anywhere fails the whole formula
// and leaves nothing behind.
template <class I>
class TLocalFormulaBuilder
{
public:
  virtual ~TLocalFormulaBuilder() = default;

  // Null for a null text, a text the parser refuses (its recognizers report
  // why on the standard error stream) or a tree the builder does not accept.
  I* BuildFromText(const char* text);
  I* BuildNode(const Korva::Math::CFormulaNode& node);
  // A node with exactly two children combined by (a clone of) operation.
  I* BuildCombination(const Korva::Math::CFormulaNode& node, const Korva::Math::IBinaryFunction& operation);
  // A binary operator node: a combination when its left operand is no binary
  // operator node, else the chain of the whole run, built in a loop.
  I* BuildOperatorRun(const Korva::Math::CFormulaNode& node);

protected:
  // A PARAM node: "pi" here; builders with variables add theirs.
  virtual I* BuildParameter(const Korva::Math::CFormulaNode& node);
  // A node with exactly one child to which (a clone of) function is applied.
  virtual I* BuildComposition(const Korva::Math::CFormulaNode& node, const Korva::Math::IFunction& function);
  virtual I* BuildUnaryCall(const Korva::Math::CFormulaNode& node);
  virtual I* BuildBinaryCall(const Korva::Math::CFormulaNode& node);
  // "if" only.
  virtual I* BuildTernaryCall(const Korva::Math::CFormulaNode& node);

  // The objects of this builder's kind; each takes ownership of its parts.
  virtual I* CreateNumber(double value) const = 0;
  virtual I* CreateComposition(Korva::Math::IFunction* function, I* operand) const = 0;
  virtual I* CreateCombination(I* left, I* right, Korva::Math::IBinaryFunction* operation) const = 0;
  virtual I* CreateIf(I* condition, I* thenOperand, I* elseOperand) const = 0;

  // The name of a PARAM node.
  static std::string_view ParameterName(const Korva::Math::CFormulaNode& node)
  {
    return node.GetChildCount() == 1 ? node.GetChild(0).GetText() : std::string_view();
  }
};

template <class I>
I* TLocalFormulaBuilder<I>::BuildFromText(const char* text)
{
  if (text == nullptr)
    return nullptr;
  try
  {
    const Korva::Math::CFormulaSyntaxTree tree(text);
    if (!tree.IsValid())
      return nullptr;
    return BuildNode(tree.GetRoot());
  }
  catch (...)
  {
    return nullptr;
  }
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildNode(const Korva::Math::CFormulaNode& node)
{
  using Korva::Math::EFormulaToken;
  const int type = node.GetType();
  if (node.IsType(EFormulaToken::kParam))
    return BuildParameter(node);
  if (node.IsType(EFormulaToken::kNegate))
    return BuildComposition(node, Korva::Math::FunctionsLibrary::NegateInstance());
  if (FormulaLanguage::FindOperator(type) != nullptr)
    return BuildOperatorRun(node);
  if (node.IsType(EFormulaToken::kNot))
    return BuildComposition(node, Korva::Math::FunctionsLibrary::NotInstance());
  if (node.IsType(EFormulaToken::kInteger) || node.IsType(EFormulaToken::kFloat))
  {
    double value = 0.0;
    return FormulaLanguage::ParseNumber(node.GetText(), value) ? CreateNumber(value) : nullptr;
  }
  if (node.IsType(EFormulaToken::kBoolean))
    return CreateNumber(node.GetText() == "true" ? 1.0 : 0.0);
  if (node.IsType(EFormulaToken::kIdent))
  {
    switch (node.GetChildCount())
    {
    case 1:
      return BuildUnaryCall(node);
    case 2:
      return BuildBinaryCall(node);
    case 3:
      return BuildTernaryCall(node);
    default:
      return nullptr;
    }
  }
  return nullptr;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildCombination(const Korva::Math::CFormulaNode& node,
                                             const Korva::Math::IBinaryFunction& operation)
{
  if (node.GetChildCount() != 2)
    return nullptr;
  std::unique_ptr<I> left(BuildNode(node.GetChild(0)));
  if (left == nullptr)
    return nullptr;
  std::unique_ptr<I> right(BuildNode(node.GetChild(1)));
  if (right == nullptr)
    return nullptr;
  std::unique_ptr<Korva::Math::IBinaryFunction> op(operation.Clone());
  I* combination = CreateCombination(left.get(), right.get(), op.get());
  left.release();
  right.release();
  op.release();
  return combination;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildOperatorRun(const Korva::Math::CFormulaNode& node)
{
  using Korva::Math::CFormulaNode;
  const auto isOperator = [](const CFormulaNode& n) {
    return FormulaLanguage::FindOperator(n.GetType()) != nullptr && n.GetChildCount() == 2;
  };
  // The run's operator nodes from the last applied (node) to the first.
  std::vector<CFormulaNode> run{node};
  while (isOperator(run.back()) && isOperator(run.back().GetChild(0)))
    run.push_back(run.back().GetChild(0));
  if (run.size() == 1)
    return BuildCombination(node, *FormulaLanguage::FindOperator(node.GetType()));

  I* first = BuildNode(run.back().GetChild(0));
  if (first == nullptr)
    return nullptr;
  auto chain = std::make_unique<typename Korva::Math::TFunctionsChainOf<I>::Type>(first);
  for (auto step = run.rbegin(); step != run.rend(); ++step)
  {
    std::unique_ptr<I> operand(BuildNode(step->GetChild(1)));
    if (operand == nullptr)
      return nullptr;
    std::unique_ptr<Korva::Math::IBinaryFunction> operation(FormulaLanguage::FindOperator(step->GetType())->Clone());
    chain->Append(operation.release(), operand.release());
  }
  return chain.release();
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildParameter(const Korva::Math::CFormulaNode& node)
{
  return ParameterName(node) == "pi" ? CreateNumber(FormulaLanguage::kPi) : nullptr;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildComposition(const Korva::Math::CFormulaNode& node,
                                             const Korva::Math::IFunction& function)
{
  if (node.GetChildCount() != 1)
    return nullptr;
  std::unique_ptr<I> operand(BuildNode(node.GetChild(0)));
  if (operand == nullptr)
    return nullptr;
  std::unique_ptr<Korva::Math::IFunction> applied(function.Clone());
  I* composition = CreateComposition(applied.get(), operand.get());
  applied.release();
  operand.release();
  return composition;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildUnaryCall(const Korva::Math::CFormulaNode& node)
{
  const Korva::Math::IFunction* function = FormulaLanguage::FindUnaryFunction(node.GetText());
  return function != nullptr ? BuildComposition(node, *function) : nullptr;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildBinaryCall(const Korva::Math::CFormulaNode& node)
{
  const Korva::Math::IBinaryFunction* function = FormulaLanguage::FindBinaryFunction(node.GetText());
  return function != nullptr ? BuildCombination(node, *function) : nullptr;
}

template <class I>
I* TLocalFormulaBuilder<I>::BuildTernaryCall(const Korva::Math::CFormulaNode& node)
{
  if (node.GetText() != "if" || node.GetChildCount() != 3)
    return nullptr;
  std::unique_ptr<I> parts[3];
  for (int i = 0; i < 3; ++i)
  {
    parts[i].reset(BuildNode(node.GetChild(i)));
    if (parts[i] == nullptr)
      return nullptr;
  }
  I* conditional = CreateIf(parts[0].get(), parts[1].get(), parts[2].get());
  for (auto& part : parts)
    part.release();
  return conditional;
}
