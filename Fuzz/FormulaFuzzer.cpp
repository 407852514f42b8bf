// Formula texts from skins and presets: parse, print the tree back as a fully
// parenthesised formula, parse that again. The reprint must give the same
// tree (the language keeps every token's text and the parentheses add
// nothing), and a formula within the limits never exhausts the stack. A
// formula that builds must build again from its reprint, and both, and a
// clone, must give the same values at a few points.

#include "FuzzCheck.h"

#include "Korva/Math/CConstantFormulaBuilder.h"
#include "Korva/Math/CFormulaSyntaxTree.h"
#include "Korva/Math/CFunctionFormulaBuilder.h"

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using Korva::Math::CFormulaNode;
using Korva::Math::CFormulaSyntaxTree;
using Korva::Math::EFormulaToken;

namespace {

bool IsBinaryOperator(int type)
{
  return type >= static_cast<int>(EFormulaToken::kOr) && type <= static_cast<int>(EFormulaToken::kPow);
}

// The tree as formula text that parses to the same tree.
std::string PrintFormula(const CFormulaNode& node)
{
  const int type = node.GetType();
  const int children = node.GetChildCount();
  std::string text(node.GetText());
  if (IsBinaryOperator(type) && children == 2)
    return "(" + PrintFormula(node.GetChild(0)) + " " + text + " " + PrintFormula(node.GetChild(1)) + ")";
  if (node.IsType(EFormulaToken::kNegate) && children == 1)
    return "-(" + PrintFormula(node.GetChild(0)) + ")";
  if (node.IsType(EFormulaToken::kNot) && children == 1)
    return text + "(" + PrintFormula(node.GetChild(0)) + ")";
  if (node.IsType(EFormulaToken::kParam) && children == 1)
    return std::string(node.GetChild(0).GetText());
  if (node.IsType(EFormulaToken::kIdent))
  {
    std::string call = text + "(";
    for (int i = 0; i < children; ++i)
      call += (i > 0 ? ", " : "") + PrintFormula(node.GetChild(i));
    return call + ")";
  }
  KORVA_FUZZ_CHECK(children == 0);
  return text;
}

// The tree with its token types, to compare two parses.
std::string PrintTree(const CFormulaNode& node)
{
  std::string out = "(" + std::to_string(node.GetType()) + ":" + std::string(node.GetText());
  for (int i = 0; i < node.GetChildCount(); ++i)
    out += " " + PrintTree(node.GetChild(i));
  return out + ")";
}

bool SameValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckBuildsAlike(const std::string& text, const std::string& printed)
{
  using namespace Korva::Math;
  const std::unique_ptr<IFunction> function(CreateFunctionFromFormula(text.c_str(), "x"));
  const std::unique_ptr<IFunction> reprinted(CreateFunctionFromFormula(printed.c_str(), "x"));
  KORVA_FUZZ_CHECK((function == nullptr) == (reprinted == nullptr));
  if (function != nullptr)
  {
    const std::unique_ptr<IFunction> clone(function->Clone());
    for (const double x : {-1.5, 0.0, 0.25, 1.0, 3.0})
    {
      const double value = function->Evaluate(x);
      KORVA_FUZZ_CHECK(SameValue(value, reprinted->Evaluate(x)));
      KORVA_FUZZ_CHECK(SameValue(value, clone->Evaluate(x)));
    }
  }
  const std::unique_ptr<IConstant> constant(CreateConstantFromFormula(text.c_str()));
  const std::unique_ptr<IConstant> reprintedConstant(CreateConstantFromFormula(printed.c_str()));
  KORVA_FUZZ_CHECK((constant == nullptr) == (reprintedConstant == nullptr));
  if (constant != nullptr)
    KORVA_FUZZ_CHECK(SameValue(constant->GetValue(), reprintedConstant->GetValue()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  CFormulaSyntaxTree tree(text.c_str());
  if (!tree.IsValid())
    return 0;
  const std::string printed = PrintFormula(tree.GetRoot());
  // Printing adds parentheses and blanks; a formula near the limits may pass
  // them only before printing.
  if (!CFormulaSyntaxTree::IsWithinLimits(printed))
    return 0;
  CFormulaSyntaxTree reparsed(printed.c_str());
  KORVA_FUZZ_CHECK(reparsed.IsValid());
  KORVA_FUZZ_CHECK(PrintTree(reparsed.GetRoot()) == PrintTree(tree.GetRoot()));
  KORVA_FUZZ_CHECK(PrintFormula(reparsed.GetRoot()) == printed);
  CheckBuildsAlike(text, printed);
  return 0;
}
