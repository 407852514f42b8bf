/*
 * Turns formula text into a syntax tree with the ANTLR 3 C runtime and gives access to its nodes.
 * The constructor checks length and parenthesis depth before the parser runs, then Parse builds
 * the recognizers and measures the finished tree. The root and the valid flag are set only when
 * every step has succeeded. Nodes are plain pointers into memory held by the recognizers, so a
 * CFormulaNode must not be used after its tree is destroyed.
 */
#include "Korva/Math/Formula/CFormulaSyntaxTree.h"

#include "FormulaLexer.h"
#include "FormulaParser.h"

#include <cstring>

namespace Korva::Math {

namespace {

// The generated vocabulary and ours must agree token by token.
static_assert(PARAM == static_cast<int>(EFormulaToken::kParam));
static_assert(NEGATE == static_cast<int>(EFormulaToken::kNegate));
static_assert(STRING == static_cast<int>(EFormulaToken::kString));
static_assert(OR == static_cast<int>(EFormulaToken::kOr));
static_assert(AND == static_cast<int>(EFormulaToken::kAnd));
static_assert(EQUALS == static_cast<int>(EFormulaToken::kEquals));
static_assert(NOTEQUALS == static_cast<int>(EFormulaToken::kNotEquals));
static_assert(LTH == static_cast<int>(EFormulaToken::kLowerThan));
static_assert(LTEQ == static_cast<int>(EFormulaToken::kLowerThanEqual));
static_assert(GT == static_cast<int>(EFormulaToken::kGreaterThan));
static_assert(GTEQ == static_cast<int>(EFormulaToken::kGreaterThanEqual));
static_assert(PLUS == static_cast<int>(EFormulaToken::kPlus));
static_assert(MINUS == static_cast<int>(EFormulaToken::kMinus));
static_assert(MULT == static_cast<int>(EFormulaToken::kMult));
static_assert(DIV == static_cast<int>(EFormulaToken::kDiv));
static_assert(MOD == static_cast<int>(EFormulaToken::kMod));
static_assert(POW == static_cast<int>(EFormulaToken::kPow));
static_assert(NOT == static_cast<int>(EFormulaToken::kNot));
static_assert(INTEGER == static_cast<int>(EFormulaToken::kInteger));
static_assert(FLOAT == static_cast<int>(EFormulaToken::kFloat));
static_assert(DATETIME == static_cast<int>(EFormulaToken::kDateTime));
static_assert(BOOLEAN == static_cast<int>(EFormulaToken::kBoolean));
static_assert(IDENT == static_cast<int>(EFormulaToken::kIdent));
static_assert(EscapeSequence == static_cast<int>(EFormulaToken::kEscapeSequence));
static_assert(UnicodeEscape == static_cast<int>(EFormulaToken::kUnicodeEscape));
static_assert(HexDigit == static_cast<int>(EFormulaToken::kHexDigit));
static_assert(WS == static_cast<int>(EFormulaToken::kWhiteSpace));
static_assert(T__31 == static_cast<int>(EFormulaToken::kOpenParenthesis));
static_assert(T__32 == static_cast<int>(EFormulaToken::kCloseParenthesis));
static_assert(T__33 == static_cast<int>(EFormulaToken::kComma));

// The runtime's own display prints the diagnostics on the process's
// standard error, which in a plug-in is the host's; the callers report an
// invalid formula in their message log instead.
void KeepRecognitionErrorQuiet(pANTLR3_BASE_RECOGNIZER, pANTLR3_UINT8*) {}

pANTLR3_BASE_TREE AsTree(void* node) { return static_cast<pANTLR3_BASE_TREE>(node); }

pANTLR3_BASE_TREE ChildOf(pANTLR3_BASE_TREE node, ANTLR3_UINT32 index)
{
  return AsTree(node->getChild(node, index));
}

// The range test relies on the binary operators having consecutive token values from kOr to kPow.
// The child count is tested too, so that a node of such a type without exactly two operands is
// measured as an ordinary node.
bool IsBinaryOperator(pANTLR3_BASE_TREE node)
{
  const auto type = static_cast<int>(node->getType(node));
  return type >= static_cast<int>(EFormulaToken::kOr) && type <= static_cast<int>(EFormulaToken::kPow) &&
         node->getChildCount(node) == 2;
}

// Depth of the tree under node, counting node as 1 and a run of binary
// operators down the left operands as one level, as the builders make it one
// chain. Stops counting once the limit is passed, so a hostile tree costs no
// deeper recursion than the limit; a run is walked in a loop.
int TreeDepthUpTo(pANTLR3_BASE_TREE node, int limit)
{
  if (node == nullptr)
    return 0;
  // A node found when the limit is used up counts as 1 without a look at its children, so a tree
  // that is too deep measures limit + 1. With limit 2, a nest of three or more levels gives 3,
  // which the caller sees as over the limit.
  if (limit <= 0)
    return 1;
  int deepest = 0;
  const auto measure = [&](pANTLR3_BASE_TREE child) {
    const int depth = TreeDepthUpTo(child, limit - 1);
    if (depth > deepest)
      deepest = depth;
  };
  if (IsBinaryOperator(node))
  {
    pANTLR3_BASE_TREE step = node;
    // Each step measures the right operand and moves to the left one. For a + b + c it measures c,
    // then b, and the loop ends at a, which is measured below; the result is 2, however many terms
    // are added.
    for (; IsBinaryOperator(step) && deepest < limit; step = ChildOf(step, 0))
      measure(ChildOf(step, 1));
    // The run's first operand is not a binary operator, so the loop has not measured it. It is
    // skipped once the limit is reached, as the result is then already limit + 1.
    if (deepest < limit)
      measure(step);
    return deepest + 1;
  }
  const ANTLR3_UINT32 count = node->getChildCount(node);
  for (ANTLR3_UINT32 i = 0; i < count && deepest < limit; ++i)
    measure(ChildOf(node, i));
  return deepest + 1;
}

} // namespace

// A null node answers -1 here, an empty text and no children, so calls chained on a missing child
// need no check of their own.
int CFormulaNode::GetType() const
{
  if (m_node == nullptr)
    return -1;
  return static_cast<int>(AsTree(m_node)->getType(AsTree(m_node)));
}

std::string_view CFormulaNode::GetText() const
{
  if (m_node == nullptr)
    return {};
  pANTLR3_STRING text = AsTree(m_node)->getText(AsTree(m_node));
  if (text == nullptr || text->chars == nullptr)
    return {};
  // The view points to a string held by the runtime and takes its length from there. Copy the text
  // if it must outlive the tree.
  return std::string_view(reinterpret_cast<const char*>(text->chars), text->len);
}

int CFormulaNode::GetChildCount() const
{
  if (m_node == nullptr)
    return 0;
  return static_cast<int>(AsTree(m_node)->getChildCount(AsTree(m_node)));
}

// An index out of range, negative ones included, gives a null node rather than reaching the
// runtime.
CFormulaNode CFormulaNode::GetChild(int index) const
{
  if (m_node == nullptr || index < 0 || index >= GetChildCount())
    return CFormulaNode(nullptr);
  return CFormulaNode(AsTree(m_node)->getChild(AsTree(m_node), static_cast<ANTLR3_UINT32>(index)));
}

// Each object is created from the one before it and keeps using it, so the order of the fields is
// the order of creation, and Release goes the other way. A null field marks where Parse stopped.
struct CFormulaSyntaxTree::Recognizers
{
  pANTLR3_INPUT_STREAM input = nullptr;
  pFormulaLexer lexer = nullptr;
  pANTLR3_COMMON_TOKEN_STREAM tokens = nullptr;
  pFormulaParser parser = nullptr;
};

CFormulaSyntaxTree::CFormulaSyntaxTree(const char* text)
{
  if (text == nullptr)
    return;
  const std::size_t length = std::strlen(text);
  if (!IsWithinLimits(std::string_view(text, length)))
    return;
  Parse(text, length);
}

CFormulaSyntaxTree::~CFormulaSyntaxTree() { Release(); }

bool CFormulaSyntaxTree::IsWithinLimits(std::string_view text)
{
  if (text.size() > kMaxFormulaLength)
    return false;
  // Each parenthesis costs the parser one descent through all its expression
  // rules. Parentheses inside quotes count as well: such formulas never build.
  int depth = 0;
  for (const char c : text)
  {
    // Exactly kMaxFormulaDepth open parentheses still pass; one more fails.
    if (c == '(' && ++depth > kMaxFormulaDepth)
      return false;
    // An unmatched closing parenthesis must not take the depth below 0, or it would hide later
    // nesting: "))((" counts as depth 2, not 0.
    if (c == ')' && depth > 0)
      --depth;
  }
  return true;
}

void CFormulaSyntaxTree::Parse(const char* text, std::size_t length)
{
  // Stored in the member before anything is created, so that after an early return below the
  // destructor still frees whatever exists.
  m_recognizers = new Recognizers;
  Recognizers& r = *m_recognizers;
  auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
  r.input = antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
  if (r.input == nullptr)
    return;
  r.lexer = FormulaLexerNew(r.input);
  if (r.lexer == nullptr)
    return;
  r.lexer->pLexer->rec->displayRecognitionError = KeepRecognitionErrorQuiet;
  r.tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(r.lexer));
  if (r.tokens == nullptr)
    return;
  r.parser = FormulaParserNew(r.tokens);
  if (r.parser == nullptr)
    return;
  r.parser->pParser->rec->displayRecognitionError = KeepRecognitionErrorQuiet;
  FormulaParser_formulaExpression_return result = r.parser->formulaExpression(r.parser);
  // The parser recovers from syntax errors and can still return a tree, so a tree alone does not
  // prove that the formula parsed.
  if (r.parser->pParser->rec->state->errorCount != 0 || result.tree == nullptr)
    return;
  // The check before parsing sees only nesting written with parentheses. This one measures the
  // tree itself, whose depth sets how deep recursion over it goes.
  if (TreeDepthUpTo(result.tree, kMaxFormulaDepth) > kMaxFormulaDepth)
    return;
  m_root = result.tree;
  m_valid = true;
}

void CFormulaSyntaxTree::Release()
{
  if (m_recognizers == nullptr)
    return;
  Recognizers& r = *m_recognizers;
  // Users go before what they use: the parser reads the tokens, the tokens come from the lexer and
  // the lexer reads the input. The tree's nodes go with the parser.
  if (r.parser != nullptr)
    r.parser->free(r.parser);
  if (r.tokens != nullptr)
    r.tokens->free(r.tokens);
  if (r.lexer != nullptr)
    r.lexer->free(r.lexer);
  if (r.input != nullptr)
    r.input->close(r.input);
  delete m_recognizers;
  // Cleared so that a second call returns at once and no root is left pointing to freed nodes.
  m_recognizers = nullptr;
  m_root = nullptr;
  m_valid = false;
}

} // namespace Korva::Math
