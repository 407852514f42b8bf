/*
 * Parses formula texts and checks the resulting trees by printing them as nested lists, so that
 * grouping, node texts and refusals can be compared as strings. Parse does this for a whole
 * formula and gives "FAIL" when the tree is not valid, so the root is read from valid trees only.
 * Other tests look at the numeric node types, at what the lexer drops, and at the exact limits of
 * depth and length.
 */
#include "Korva/Math/Formula/CFormulaSyntaxTree.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::Math {
namespace {

// The tree as an S-expression of node texts, "(root child ...)".
std::string Print(const CFormulaNode& node)
{
  std::string out;
  if (node.GetChildCount() > 0)
    out += "(";
  out += node.GetText();
  // For 1+2*3 the root gives "(+", then its children add " 1" and " (* 2 3)". A node without
  // children prints bare, so the call f() shows as "f".
  for (int i = 0; i < node.GetChildCount(); ++i)
    out += " " + Print(node.GetChild(i));
  if (node.GetChildCount() > 0)
    out += ")";
  return out;
}

std::string Parse(const char* text)
{
  CFormulaSyntaxTree tree(text);
  // The nodes are read while the tree is still alive; only the finished string leaves the
  // function.
  return tree.IsValid() ? Print(tree.GetRoot()) : "FAIL";
}

struct ParseCase
{
  const char* text;
  const char* tree;
};

TEST(CFormulaSyntaxTree, GroupsByPrecedenceAndAssociativity)
{
  // Some groupings differ from common mathematical usage: the minus sign binds tighter than ^, so
  // -2^2 is (-2)^2, and ^ groups from the left, so 2^3^2 is (2^3)^2. Node texts keep the spelling
  // of the source, which is why "!" and "not", or "=" and "==", print differently, and strings
  // keep their quotes and escapes.
  const ParseCase cases[] = {
    {"1+2*3", "(+ 1 (* 2 3))"},
    {"-2^2", "(^ (NEGATE 2) 2)"},
    {"2^3^2", "(^ (^ 2 3) 2)"},
    {"a-b-c", "(- (- (PARAM a) (PARAM b)) (PARAM c))"},
    {"1<2<3", "(< (< 1 2) 3)"},
    {"not a and b", "(and (not (PARAM a)) (PARAM b))"},
    {"a or b and c", "(or (PARAM a) (and (PARAM b) (PARAM c)))"},
    {"a == b < c", "(== (PARAM a) (< (PARAM b) (PARAM c)))"},
    {"a < b + c", "(< (PARAM a) (+ (PARAM b) (PARAM c)))"},
    {"a + b % c", "(+ (PARAM a) (% (PARAM b) (PARAM c)))"},
    {"a / b ^ c", "(/ (PARAM a) (^ (PARAM b) (PARAM c)))"},
    {"(1+2)*3", "(* (+ 1 2) 3)"},
    {"1--1", "(- 1 (NEGATE 1))"},
    {"1- -1", "(- 1 (NEGATE 1))"},
    {"2^-1", "(^ 2 (NEGATE 1))"},
    {"!a", "(! (PARAM a))"},
    {"x==1", "(== (PARAM x) 1)"},
    {"x=1", "(= (PARAM x) 1)"},
    {"x == 1", "(== (PARAM x) 1)"},
    {"x<>1", "(<> (PARAM x) 1)"},
    {"x!=1", "(!= (PARAM x) 1)"},
    {"a||b", "(|| (PARAM a) (PARAM b))"},
    {"a&&b", "(&& (PARAM a) (PARAM b))"},
    {"a<=b", "(<= (PARAM a) (PARAM b))"},
    {"a>=b", "(>= (PARAM a) (PARAM b))"},
    {"f()", "f"},
    {"min(1, 2)", "(min 1 2)"},
    {"g(1, 2, 3)", "(g 1 2 3)"},
    {"sin(-x)", "(sin (NEGATE (PARAM x)))"},
    {"a.b + c[1]", "(+ (PARAM a.b) (PARAM c[1]))"},
    {"$x*_x", "(* (PARAM $x) (PARAM _x))"},
    {"orb or or1", "(or (PARAM orb) (PARAM or1))"},
    {"android and note", "(and (PARAM android) (PARAM note))"},
    {"true1 + falsey + true.x", "(+ (+ (PARAM true1) (PARAM falsey)) (PARAM true.x))"},
    {"true", "true"},
    {".5+12.25", "(+ .5 12.25)"},
    {"'a\\'b'", "'a\\'b'"},
    {"'\\u00e9\\n'", "'\\u00e9\\n'"},
    {"#2020-01-01#", "#2020-01-01#"},
    {" 1\t+\r\n2\f", "(+ 1 2)"},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(Parse(c.text), c.tree) << c.text;
}

TEST(CFormulaSyntaxTree, GivesTheGrammarsTokenTypes)
{
  // One formula reaches many node types: "or" at the root, the negated call on its left and !y on
  // its right. The numbers are compared literally, so renumbering the grammar's tokens fails here.
  CFormulaSyntaxTree tree("-f(x, 'a', #d#, 1.5, 2, true) or !y");
  ASSERT_TRUE(tree.IsValid());
  const CFormulaNode root = tree.GetRoot();
  EXPECT_EQ(root.GetType(), 7);
  const CFormulaNode negate = root.GetChild(0);
  EXPECT_EQ(negate.GetType(), 5);
  const CFormulaNode call = negate.GetChild(0);
  EXPECT_EQ(call.GetType(), 26);
  ASSERT_EQ(call.GetChildCount(), 6);
  EXPECT_EQ(call.GetChild(0).GetType(), 4);
  // A variable is two nodes, a PARAM node with the name below it. The name has the same type as
  // the call's node, which stands for the function name itself.
  EXPECT_EQ(call.GetChild(0).GetChild(0).GetType(), 26);
  // In the order of the arguments after x: 'a' is 6, #d# is 24, 1.5 is 23, 2 is 22 and true is 25.
  const int literalTypes[] = {6, 24, 23, 22, 25};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(call.GetChild(i + 1).GetType(), literalTypes[i]);
  EXPECT_EQ(root.GetChild(1).GetType(), 21);
  // The order matters: the expected type is 11 plus the index, from 11 for a<b to 20 for a^b.
  const char* operators[] = {"a<b", "a<=b", "a>b", "a>=b", "a+b", "a-b", "a*b", "a/b", "a%b", "a^b"};
  for (int i = 0; i < 10; ++i)
  {
    CFormulaSyntaxTree op(operators[i]);
    ASSERT_TRUE(op.IsValid());
    EXPECT_EQ(op.GetRoot().GetType(), 11 + i) << operators[i];
  }
}

TEST(CFormulaSyntaxTree, RefusesWhatDoesNotParse)
{
  // Among the rules shown: a sign or "not" cannot be doubled, there is no unary plus, keywords are
  // lower case, numbers have no exponent, and a point needs digits after it.
  const char* failing[] = {
    "", "   ", "1 2", "x y", "x 1", "x not y", "1+", "(1", "1)", "--1", "- -1", "+1", "-!x",
    "not not x", "a OR b", "1x", "1e5", "1.5.3", "1.", "'abc", "#", "f(,)", "f(1,)",
    "x(1)(2)",
  };
  for (const char* text : failing)
    EXPECT_EQ(Parse(text), "FAIL") << text;
}

TEST(CFormulaSyntaxTree, SkipsStrayCharactersAndKeepsWhatRemains)
{
  // The lexer reports a character that starts no token and goes on; only the
  // parse of the remaining tokens decides.
  EXPECT_EQ(Parse("1 + ?2"), "(+ 1 2)");
  EXPECT_EQ(Parse("1+}2"), "(+ 1 2)");
  // The broken number takes the "+" with it. Had the sign stayed, "+2" would be refused, as "+1"
  // is above.
  EXPECT_EQ(Parse("1.+2"), "2");
  // The string breaks off at the unknown escape \q, and the b after it is then read as a variable.
  EXPECT_EQ(Parse("'a\\qb'"), "(PARAM b)");
  // A lone "|" fails inside the "||" match: the runtime skips the character
  // that broke it and the one after.
  EXPECT_EQ(Parse("a | b"), "(PARAM a)");
}

TEST(CFormulaSyntaxTree, PrintsNothingOnStandardErrorForParserAndLexerErrors)
{
  // In a plug-in the process's standard error is the host's terminal.
  for (const char* text : {"1+*", "1 + ?2", "f(,)", "'abc"})
  {
    ::testing::internal::CaptureStderr();
    (void)Parse(text);
    // Reading the capture also ends it, which has to happen in each pass before the next one
    // starts.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << text;
  }
}

TEST(CFormulaSyntaxTree, RefusesFormulasBeyondTheLimits)
{
  std::string nested(kMaxFormulaDepth, '(');
  nested += "1" + std::string(kMaxFormulaDepth, ')');
  // Parentheses count toward the depth although they leave no node in the tree: exactly
  // kMaxFormulaDepth pairs pass, one more fails.
  EXPECT_NE(Parse(nested.c_str()), "FAIL");
  EXPECT_EQ(Parse(("(" + nested + ")").c_str()), "FAIL");

  // A run of operators down the left operands counts as one level however
  // long; operands nested to the right count one level each.
  std::string chain = "1";
  for (int i = 0; i < 2000; ++i)
    chain += i % 2 == 0 ? "+1" : "*1";
  EXPECT_TRUE(CFormulaSyntaxTree(chain.c_str()).IsValid());
  std::string rightNested = "1";
  for (int i = 0; i < kMaxFormulaDepth - 1; ++i)
    rightNested = "1+(" + rightNested + ")";
  // The innermost 1 takes a level as well, so kMaxFormulaDepth - 1 nested sums just fit and the
  // next one does not.
  EXPECT_NE(Parse(rightNested.c_str()), "FAIL");
  EXPECT_EQ(Parse(("1+(" + rightNested + ")").c_str()), "FAIL");

  std::string spaces(kMaxFormulaLength - 1, ' ');
  // Blanks count toward the length: kMaxFormulaLength characters are accepted and one more is
  // refused, though the formula is only "1".
  EXPECT_NE(Parse((spaces + "1").c_str()), "FAIL");
  EXPECT_EQ(Parse((spaces + " 1").c_str()), "FAIL");

  // Far beyond the limits: refused at once, without exhausting the stack.
  EXPECT_EQ(Parse(std::string(1000000, '(').c_str()), "FAIL");
  // Null is refused like a text that does not parse.
  EXPECT_EQ(Parse(nullptr), "FAIL");
}

} // namespace
} // namespace Korva::Math
