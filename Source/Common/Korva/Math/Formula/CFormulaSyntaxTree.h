#pragma once

#include "Korva/Math/Formula/EFormulaToken.h"

#include <cstddef>
#include <string_view>

namespace Korva::Math {

// Formulas come from skins and presets. The parser, the builders, evaluation,
// cloning and destruction all recurse along the syntax tree, so a formula is
// refused before it can exhaust a thread's stack: its text may hold at most
// kMaxFormulaLength bytes, its parentheses may nest at most kMaxFormulaDepth
// deep, and its syntax tree may be at most kMaxFormulaDepth levels deep. A run
// of binary operators down the left operands (1 + 1 + ... + 1) counts as one
// level: the parser makes it in a loop and the builders one chain of it, so a
// formula's length alone never makes it too deep.
inline constexpr std::size_t kMaxFormulaLength = 4096;
inline constexpr int kMaxFormulaDepth = 128;

// One node of a parsed formula: a token type, its text and its children. A
// node belongs to the syntax tree it came from and is valid while it lives.
class CFormulaNode
{
public:
  explicit CFormulaNode(void* node) : m_node(node) {}

  // The token type; kOpenParenthesis ... are never tree nodes, -1 for none.
  int GetType() const;
  bool IsType(EFormulaToken type) const { return GetType() == static_cast<int>(type); }
  // The token's text as written (a STRING keeps its quotes and escapes,
  // imaginary nodes give their token name). Valid while the tree lives.
  std::string_view GetText() const;
  int GetChildCount() const;
  CFormulaNode GetChild(int index) const;

private:
  void* m_node;
};

// Parses one formula text with the generated recognizers: an in-place 8-bit
// input stream named by the text, the lexer, a token stream and the parser's
// entry rule. The recognizers report lexical and syntax errors on the standard
// error stream and recover; the parse is valid only when the parser counted no
// syntax error. The tree is released with this object.
class CFormulaSyntaxTree
{
public:
  // text must stay unchanged while this object lives; null parses nothing.
  explicit CFormulaSyntaxTree(const char* text);
  ~CFormulaSyntaxTree();
  CFormulaSyntaxTree(const CFormulaSyntaxTree&) = delete;
  CFormulaSyntaxTree& operator=(const CFormulaSyntaxTree&) = delete;

  // True when the text was parsed without a syntax error and lies within the
  // limits above.
  bool IsValid() const { return m_valid; }
  // The root of the tree; only meaningful when IsValid.
  CFormulaNode GetRoot() const { return CFormulaNode(m_root); }

  // True when the text is short enough and its parentheses nest shallowly
  // enough to be parsed.
  static bool IsWithinLimits(std::string_view text);

private:
  void Parse(const char* text, std::size_t length);
  void Release();

  struct Recognizers;
  Recognizers* m_recognizers = nullptr;
  void* m_root = nullptr;
  bool m_valid = false;
};

} // namespace Korva::Math
