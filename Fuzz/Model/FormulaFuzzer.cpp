// Formula texts from skins and presets: parse, print the tree back as a
// formula with parentheses wherever they are needed, parse that again. The
// reprint must give the same tree (the language keeps every token's text and
// the parentheses add nothing), and a formula within the limits never
// exhausts the stack. A formula that builds must build again from its
// reprint, and both, a clone and a copy saved and read back must give the
// same values at a few points.

#include "FuzzCheck.h"

#include "Korva/Math/Formula/CConstantFormulaBuilder.h"
#include "Korva/Math/Formula/CFormulaSyntaxTree.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

using Korva::Math::CFormulaNode;
using Korva::Math::CFormulaSyntaxTree;
using Korva::Math::EFormulaToken;

namespace {

bool IsBinaryOperator(const CFormulaNode& node)
{
  const int type = node.GetType();
  return type >= static_cast<int>(EFormulaToken::kOr) && type <= static_cast<int>(EFormulaToken::kPow) &&
         node.GetChildCount() == 2;
}

// The precedence level of a binary operator, lowest first.
int LevelOf(const CFormulaNode& node)
{
  switch (static_cast<EFormulaToken>(node.GetType()))
  {
  case EFormulaToken::kOr: return 0;
  case EFormulaToken::kAnd: return 1;
  case EFormulaToken::kEquals:
  case EFormulaToken::kNotEquals: return 2;
  case EFormulaToken::kPlus:
  case EFormulaToken::kMinus: return 4;
  case EFormulaToken::kMult:
  case EFormulaToken::kDiv:
  case EFormulaToken::kMod: return 5;
  case EFormulaToken::kPow: return 6;
  default: return 3; // the relations
  }
}

std::string PrintFormula(const CFormulaNode& node);

// A run of binary operators down the left operands, printed in a loop: an
// operator of another level than the one below it gets the text so far in
// parentheses, a right operand that is itself an operator gets its own.
// Words ("or", "and") are set off by blanks, symbols are not, so a long run
// prints about as long as it was written.
std::string PrintRun(const CFormulaNode& last)
{
  std::vector<CFormulaNode> run{last};
  while (IsBinaryOperator(run.back().GetChild(0)))
    run.push_back(run.back().GetChild(0));
  std::string text = PrintFormula(run.back().GetChild(0));
  for (auto step = run.rbegin(); step != run.rend(); ++step)
  {
    if (step != run.rbegin() && LevelOf(*step) != LevelOf(*std::prev(step)))
      text = "(" + text + ")";
    const std::string_view op = step->GetText();
    const bool word = !op.empty() && std::isalpha(static_cast<unsigned char>(op[0])) != 0;
    text.append(word ? " " : "").append(op).append(word ? " " : "");
    const CFormulaNode right = step->GetChild(1);
    text += IsBinaryOperator(right) ? "(" + PrintFormula(right) + ")" : PrintFormula(right);
  }
  return text;
}

// The tree as formula text that parses to the same tree.
std::string PrintFormula(const CFormulaNode& node)
{
  const int children = node.GetChildCount();
  std::string text(node.GetText());
  if (IsBinaryOperator(node))
    return PrintRun(node);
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

// The tree with its token types, to compare two parses; walked with a stack
// of its own, as a run of operators is as deep as it is long.
std::string PrintTree(const CFormulaNode& root)
{
  struct SPending
  {
    CFormulaNode node;
    int next;
  };
  std::string out;
  std::vector<SPending> pending;
  out += "(" + std::to_string(root.GetType()) + ":" + std::string(root.GetText());
  pending.push_back({root, 0});
  while (!pending.empty())
  {
    SPending& top = pending.back();
    if (top.next == top.node.GetChildCount())
    {
      out += ")";
      pending.pop_back();
      continue;
    }
    const CFormulaNode child = top.node.GetChild(top.next++);
    out += " (" + std::to_string(child.GetType()) + ":" + std::string(child.GetText());
    pending.push_back({child, 0});
  }
  return out;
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
    Korva::Serialization::CMemDataObject saved;
    KORVA_FUZZ_CHECK(Korva::Serialization::CTypeSerializer(function.get()).SerializeTo(saved));
    IFunction* loaded = nullptr;
    KORVA_FUZZ_CHECK(Korva::Serialization::TRuntimeDeSerializer<IFunction>(loaded).DeSerializeFrom(saved));
    const std::unique_ptr<IFunction> reloaded(loaded);
    for (const double x : {-1.5, 0.0, 0.25, 1.0, 3.0})
    {
      const double value = function->Evaluate(x);
      KORVA_FUZZ_CHECK(SameValue(value, reprinted->Evaluate(x)));
      KORVA_FUZZ_CHECK(SameValue(value, clone->Evaluate(x)));
      KORVA_FUZZ_CHECK(SameValue(value, reloaded->Evaluate(x)));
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
