// Formula texts from skins and presets: parse, print the tree back as a fully
// parenthesised formula, parse that again. The reprint must give the same
// tree (the language keeps every token's text and the parentheses add
// nothing), and a formula within the limits never exhausts the stack.

#include "FuzzCheck.h"

#include "Korva/Math/CFormulaSyntaxTree.h"

#include <cstddef>
#include <cstdint>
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
  return 0;
}
