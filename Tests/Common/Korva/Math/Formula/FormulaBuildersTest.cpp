/*
 * Builds constants and functions of one or two variables from formula texts, then checks the class
 * of the objects made, their values and the texts refused. The helpers wrap each result in a
 * unique_ptr, and a null result means that the formula was refused. Short formulas become one
 * object per operator or call, while longer runs of operators become a single chain, which is
 * tested on a thread with a small stack through evaluation, cloning, saving and loading. The
 * remaining tests cover the locale, the limits of depth and length, and evaluation without heap
 * allocation.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Formula/CBinaryFunctionFormulaBuilder.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Formula/CConstantFormulaBuilder.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Formula/CFunctionFormulaBuilder.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TIfFunction.h"
#include "Korva/Math/Compositions/TNFunctionsChain.h"
#include "Korva/Math/Compositions/TNFunctionsCombination.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {
using namespace Korva::Math;
namespace FL = FunctionsLibrary;

// The caller owns the built object, and dereferencing the result is valid only after a check for
// null or for a formula known to build.
std::unique_ptr<IConstant> Constant(const char* formula)
{
  return std::unique_ptr<IConstant>(CreateConstantFromFormula(formula));
}
std::unique_ptr<IFunction> Function(const char* formula, const char* variable = "x")
{
  return std::unique_ptr<IFunction>(CreateFunctionFromFormula(formula, variable));
}

// Adds nothing to the base; the inherited constructor takes the names of the first and second
// variable.
class CTestBinaryBuilder : public CBinaryFunctionFormulaBuilder
{
public:
  using CBinaryFunctionFormulaBuilder::CBinaryFunctionFormulaBuilder;
};

std::unique_ptr<IBinaryFunction> Binary(const char* formula, const char* first = "x", const char* second = "y")
{
  // The builder is gone when this returns, so the function it built must not refer back to it.
  CTestBinaryBuilder builder(first, second);
  return std::unique_ptr<IBinaryFunction>(builder.BuildFromText(formula));
}

// NaN is unequal to itself, so a plain comparison would fail where both sides rightly give NaN, as
// for log(x) at -2.5. Equal infinities already pass through ==.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(FormulaBuilders, ConstantsHaveTheShapeOfTheirTree)
{
  const auto sum = Constant("1+2*3");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->GetValue(), 7);
  const auto* combination = dynamic_cast<const CConstantsCombination*>(sum.get());
  ASSERT_NE(combination, nullptr);
  EXPECT_NE(dynamic_cast<const CConstant*>(combination->GetFunc1()), nullptr);
  // The product is the second operand of the sum, so the objects nest just as the tree does: 1 +
  // (2 * 3).
  EXPECT_NE(dynamic_cast<const CConstantsCombination*>(combination->GetFunc2()), nullptr);
  EXPECT_STREQ(combination->GetCombineFunction()->GetTypeId(), FL::SumInstance().GetTypeId());
  // The operation has the type of the shared sum but is another object, so the combination can own
  // it without touching the shared one.
  EXPECT_NE(combination->GetCombineFunction(), &FL::SumInstance());

  const auto minusPi = Constant("-pi");
  ASSERT_NE(minusPi, nullptr);
  EXPECT_EQ(minusPi->GetValue(), -3.141592653589793);
  // A sign applied to a constant is kept as a composition, not worked out into a plain constant.
  EXPECT_NE(dynamic_cast<const CConstantComposition*>(minusPi.get()), nullptr);

  const auto conditional = Constant("if(0, 1, 2)");
  ASSERT_NE(conditional, nullptr);
  // The condition stays an object of its own even though all three arguments are constants; 0
  // counts as false, so the value is the third argument.
  EXPECT_NE(dynamic_cast<const CConstantsIf*>(conditional.get()), nullptr);
  EXPECT_EQ(conditional->GetValue(), 2);
}

TEST(FormulaBuilders, FunctionsOfOneVariableHaveTheShapeOfTheirTree)
{
  const auto x = Function("x");
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->GetTypeId(), FL::IdentityInstance().GetTypeId());
  // The caller deletes the result, so a bare variable has to yield a copy and not the shared
  // identity.
  EXPECT_NE(x.get(), &FL::IdentityInstance());

  const auto twice = Function("2*x");
  const auto* combination = dynamic_cast<const CFunctionsCombination*>(twice.get());
  ASSERT_NE(combination, nullptr);
  // Beside a variable, a literal becomes a function that ignores its argument, so both operands
  // have the same interface.
  EXPECT_NE(dynamic_cast<const CConstantFunction*>(combination->GetFunc1()), nullptr);
  EXPECT_STREQ(combination->GetFunc2()->GetTypeId(), FL::IdentityInstance().GetTypeId());

  const auto sine = Function("sin(x)");
  const auto* composition = dynamic_cast<const CFunctionsComposition*>(sine.get());
  ASSERT_NE(composition, nullptr);
  ASSERT_EQ(composition->GetCount(), 2);
  // Entries stand in the order they are applied, the inner function first: x, then the sine.
  EXPECT_STREQ(composition->GetFunction(0)->GetTypeId(), FL::IdentityInstance().GetTypeId());
  EXPECT_STREQ(composition->GetFunction(1)->GetTypeId(), FL::SinInstance().GetTypeId());

  const auto t = Function("t", "t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Evaluate(4), 4);
  // The variable's name replaces the default instead of adding to it, so x is unknown once the
  // variable is called t.
  EXPECT_EQ(Function("x", "t"), nullptr);
}

TEST(FormulaBuilders, EveryOperatorAndFunctionNameEvaluatesAsItsOperation)
{
  using Reference = std::function<double(double)>;
  // Each formula is paired with the C++ operation it has to match. Spellings such as "=" and "=="
  // share a reference, and the formulas without x must give the same value at each point.
  struct Case
  {
    const char* formula;
    Reference reference;
  } cases[] = {
      {"x or 0", [](double x) { return FL::Or(x, 0); }},
      {"x || 1", [](double x) { return FL::Or(x, 1); }},
      {"x and 1", [](double x) { return FL::And(x, 1); }},
      {"x && 0", [](double x) { return FL::And(x, 0); }},
      {"x == 1", [](double x) { return FL::Equality(x, 1); }},
      {"x = 1", [](double x) { return FL::Equality(x, 1); }},
      {"x != 1", [](double x) { return FL::NotEqual(x, 1); }},
      {"x <> 1", [](double x) { return FL::NotEqual(x, 1); }},
      {"x < 1", [](double x) { return FL::LowerThan(x, 1); }},
      {"x <= 1", [](double x) { return FL::LowerThanEqual(x, 1); }},
      {"x > 1", [](double x) { return FL::GreaterThan(x, 1); }},
      {"x >= 1", [](double x) { return FL::GreaterThanEqual(x, 1); }},
      {"x + 2", [](double x) { return x + 2; }},
      {"x - 2", [](double x) { return x - 2; }},
      {"x * 2", [](double x) { return x * 2; }},
      {"x / 2", [](double x) { return x / 2; }},
      {"x % 2", [](double x) { return std::fmod(x, 2); }},
      {"x ^ 2", [](double x) { return std::pow(x, 2); }},
      {"-x", [](double x) { return -x; }},
      {"!x", [](double x) { return FL::Not(x); }},
      {"not x", [](double x) { return FL::Not(x); }},
      {"exp(x)", [](double x) { return std::exp(x); }},
      {"log(x)", [](double x) { return std::log(x); }},
      {"cosh(x)", [](double x) { return std::cosh(x); }},
      {"sinh(x)", [](double x) { return std::sinh(x); }},
      {"tanh(x)", [](double x) { return std::tanh(x); }},
      {"sqrt(x)", [](double x) { return FL::SquareRoot(x); }},
      {"cos(x)", [](double x) { return std::cos(x); }},
      {"sin(x)", [](double x) { return std::sin(x); }},
      {"tan(x)", [](double x) { return std::tan(x); }},
      {"floor(x)", [](double x) { return std::floor(x); }},
      {"ceil(x)", [](double x) { return std::ceil(x); }},
      {"round(x)", [](double x) { return FL::Round(x); }},
      {"abs(x)", [](double x) { return std::fabs(x); }},
      {"min(x, 1)", [](double x) { return FL::Min(x, 1); }},
      {"max(x, 1)", [](double x) { return FL::Max(x, 1); }},
      {"bitvalue(x, 1)", [](double x) { return FL::BitValue(x, 1); }},
      {"if(x > 1, x, -x)", [](double x) { return x > 1 ? x : -x; }},
      {"true + false", [](double) { return 1.0; }},
      {"pi", [](double) { return 3.141592653589793; }},
      {"-2^2", [](double) { return 4.0; }},
      {"2^3^2", [](double) { return 64.0; }},
      {"10-4-3", [](double) { return 3.0; }},
      {"1<2<3", [](double) { return 1.0; }},
      {".5 + 12.25", [](double) { return 12.75; }},
  };
  // The points lie on both sides of 0 and of 1, and on both values, so that comparisons with 1
  // change their result and log and the square root also meet arguments outside their domain.
  const double points[] = {-2.5, -1, 0, 0.5, 1, 3, 7.25};
  for (const Case& c : cases)
  {
    const auto function = Function(c.formula);
    ASSERT_NE(function, nullptr) << c.formula;
    for (double x : points)
      EXPECT_TRUE(Same(function->Evaluate(x), c.reference(x))) << c.formula << " at " << x;
  }
}

TEST(FormulaBuilders, RefuseWhatTheyCannotBuild)
{
  // Refusals for several reasons: a variable where none exists, text and date literals, a wrong
  // number of arguments, a constant written as a call and a function name without one, an
  // incomplete formula, and null.
  const char* constantFailures[] = {"x", "pi()", "'a'", "#1#", "f()", "sin(1, 2)", "min(1)", "g(1, 2, 3, 4)",
                                    "if(1, 2)", "exp", "1 +", nullptr};
  for (const char* formula : constantFailures)
    EXPECT_EQ(Constant(formula), nullptr) << (formula != nullptr ? formula : "null");
  // Unlike the names above, true is accepted as a constant and counts as 1.
  EXPECT_EQ(Constant("true")->GetValue(), 1);

  // Names are matched by case and as a whole, so X, Sin(x) and a.sin(x) are unknown. One part that
  // cannot be built, such as 'text' in a sum, refuses the whole formula.
  const char* functionFailures[] = {"y", "X", "sqrt(x, 1)", "min(x)", "if(x, 1)", "x.y", "a.sin(x)", "Sin(x)",
                                    "'text' + x", "x + #2020#", "x(1)", "unknown(x)"};
  for (const char* formula : functionFailures)
    EXPECT_EQ(Function(formula), nullptr) << formula;
}

TEST(FormulaBuilders, FunctionsOfTwoVariablesSelectTheirVariables)
{
  const auto difference = Binary("x-y");
  ASSERT_NE(difference, nullptr);
  // The first name stands for the first argument: 5 - 2 = 3. With the names the wrong way round it
  // would be -3.
  EXPECT_EQ(difference->Evaluate(5, 2), 3);
  const auto sameNames = Binary("x", "x", "x");
  ASSERT_NE(sameNames, nullptr);
  // When both variables have the same name, the first one wins.
  EXPECT_EQ(sameNames->Evaluate(5, 2), 5);
  const auto renamed = Binary("sqrt(a*a + b*b) + if(a > b, 1, 0)", "a", "b");
  ASSERT_NE(renamed, nullptr);
  // sqrt(9 + 16) is 5, and as 3 > 4 is false the condition adds 0.
  EXPECT_EQ(renamed->Evaluate(3, 4), 5);
  EXPECT_EQ(Binary("x + z"), nullptr);
}

TEST(FormulaBuilders, NumbersConvertInTheCLocaleToTheNearestDouble)
{
  EXPECT_EQ(Constant("0.1")->GetValue(), 0.1);
  // 309 nines are about 1e309, beyond the largest double of about 1.8e308; the number becomes
  // infinity and the formula is not refused.
  EXPECT_EQ(Constant(std::string(309, '9').c_str())->GetValue(), std::numeric_limits<double>::infinity());
  // The user's decimal separator never changes a formula.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // The old name was copied into a string first, because a later setlocale call may overwrite the
  // buffer it returns. Where this locale is not installed the call returns null, nothing changes
  // and the check is skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
  {
    EXPECT_EQ(Constant("1.5")->GetValue(), 1.5);
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
}

TEST(FormulaBuilders, RefuseFormulasTooLongOrTooDeepForTheStack)
{
  // The text grows to 1 + 2 * 5000 = 10001 characters. A run of one operator adds no depth, so its
  // length is what counts.
  std::string chain = "x";
  for (int i = 0; i < 5000; ++i)
    chain += "+1";
  EXPECT_EQ(Function(chain.c_str()), nullptr);
  std::string nested;
  for (int i = 0; i < 2000; ++i)
    nested += "sin(";
  nested += "x" + std::string(2000, ')');
  EXPECT_EQ(Function(nested.c_str()), nullptr);

  // Right operands nest: each "+(" is one level, and the tree may be at most
  // kMaxFormulaDepth levels deep whatever the parentheses.
  const auto rightNested = [](int levels) {
    // Two levels give "1+(1+(x))". At x = 0 the value equals the number of levels, which the check
    // below uses.
    std::string text;
    for (int i = 0; i < levels; ++i)
      text += "1+(";
    return text + "x" + std::string(static_cast<std::size_t>(levels), ')');
  };
  // A variable takes two levels of the tree, PARAM and its name, so only kMaxFormulaDepth - 2 sums
  // fit above it. With a literal at the bottom, one more would fit.
  const auto deepest = Function(rightNested(kMaxFormulaDepth - 2).c_str());
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(deepest->Evaluate(0), kMaxFormulaDepth - 2);
  EXPECT_EQ(Function(rightNested(kMaxFormulaDepth - 1).c_str()), nullptr);
}

// Runs work on a thread with a small stack, where a walk that recursed once
// per term of a long formula would overflow.
void RunOnSmallStack(const std::function<void()>& work)
{
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // The size has to be set before the thread is created, since pthread_create reads it from the
  // attributes.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 192 * 1024), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create wants, so the
  // work travels through the argument instead.
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The const_cast is there only because the argument is a void pointer; run casts it back to
  // const and does not change the work.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  // The thread uses the caller's work object and whatever that captured by reference, so this
  // function must not return before it has ended.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// operand op operand op ... with count operands.
std::string RepeatedRun(const char* operand, const char* op, int count)
{
  // With "x", "+" and 3 this gives "x+x+x". The operand is written once before the loop, so a
  // count of 1 or less still yields one operand.
  std::string text = operand;
  for (int i = 1; i < count; ++i)
    text.append(op).append(operand);
  return text;
}

TEST(FormulaBuilders, LongRunsOfOperatorsBuildAsOneChainWalkedInALoop)
{
  // Static, so that the lambda without captures further down can hand it to EXPECT_EQ, which takes
  // its arguments by reference.
  static constexpr int kTerms = 2000;
  struct Case
  {
    const char* op;
    double x;
    // The step is the same library function the formula's operator stands for. With "<" and 0.5
    // the result alternates between 0 and 1, so one operand too many or too few changes it.
    double (*step)(double, double);
  } cases[] = {
      {"+", 0.75, FL::Sum},
      {"*", 1.0005, FL::Product},
      {"-", 3.0, FL::Difference}, // left to right: x - x - x ... = x (2 - kTerms)
      {"/", 1.5, FL::Division},
      {"<", 0.5, FL::LowerThan},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.op);
    const std::string text = RepeatedRun("x", c.op, kTerms);
    // Here 2000 operands and 1999 operators make 3999 characters. Checking the limit first keeps a
    // refusal for length from looking like a fault in the chain.
    ASSERT_LE(text.size(), kMaxFormulaLength);
    // Folding in the chain's own order rounds in the same way, so the results can be compared
    // exactly.
    double expected = c.x;
    for (int i = 1; i < kTerms; ++i)
      expected = c.step(expected, c.x);

    RunOnSmallStack([&] {
      // The function, its clone and the loaded copy are locals of this lambda, so their
      // destruction runs on the small stack too, not just building and evaluating them.
      const auto function = Function(text.c_str());
      ASSERT_NE(function, nullptr);
      const auto* chain = dynamic_cast<const CFunctionsChain*>(function.get());
      ASSERT_NE(chain, nullptr);
      EXPECT_EQ(chain->GetOperandCount(), kTerms);
      EXPECT_EQ(function->Evaluate(c.x), expected);
      const std::unique_ptr<IFunction> clone(function->Clone());
      EXPECT_EQ(clone->Evaluate(c.x), expected);

      Korva::Serialization::CMemDataObject saved;
      ASSERT_TRUE(Korva::Serialization::CTypeSerializer(function.get()).SerializeTo(saved));
      IFunction* loaded = nullptr;
      ASSERT_TRUE(Korva::Serialization::TRuntimeDeSerializer<IFunction>(loaded).DeSerializeFrom(saved));
      // The reader hands over a raw pointer, so it gets an owner at once, and the loaded chain is
      // freed on this thread as well.
      const std::unique_ptr<IFunction> owner(loaded);
      EXPECT_EQ(loaded->Evaluate(c.x), expected);
    });
  }

  // The constant and f(x, y) builders chain the same way.
  RunOnSmallStack([] {
    const auto ones = Constant(RepeatedRun("1", "+", kTerms).c_str());
    ASSERT_NE(ones, nullptr);
    EXPECT_EQ(ones->GetValue(), kTerms);
    EXPECT_NE(dynamic_cast<const CConstantsChain*>(ones.get()), nullptr);
    // Each operand is three characters long, so 1000 of them make 3999 characters, as long as the
    // runs above. The value is 1000 * (2 * 3).
    const auto products = Binary(RepeatedRun("x*y", "+", 1000).c_str());
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(products->Evaluate(2, 3), 6000);
  });

  // Within a run, operands keep their own precedence and parentheses; a run
  // of one operator stays a combination.
  EXPECT_EQ(Constant("1-2*3-4")->GetValue(), -9);
  // Grouped from the left, (2^3)^2 = 64; from the right it would be 512.
  EXPECT_EQ(Constant("2^3^2")->GetValue(), 64);
  // The parentheses keep the second difference whole: 9 - (4 - 5) = 10, where a flat run would
  // give 9 - 4 - 5 = 0.
  EXPECT_EQ(Constant("(1+2)*3-(4-5)")->GetValue(), 10);
  const auto single = Constant("1-2");
  EXPECT_NE(dynamic_cast<const CConstantsCombination*>(single.get()), nullptr);
}

TEST(FormulaBuilders, EvaluationAllocatesNothing)
{
  // The formula mixes a condition, calls, constants and operators, so one evaluation passes
  // through many kinds of object.
  const auto function = Function("if(x > 0.5, sin(2*pi*x) * exp(-x), sqrt(abs(x)) + min(x, 1) ^ 2) % 3");
  const auto constant = Constant("1 + 2 * -pi");
  const auto binary = Binary("x * y - max(x, y) / (1 + abs(y))");
  ASSERT_TRUE(function && constant && binary);
  double sum = 0;
  // Counting starts once the three objects are built, so allocations made while parsing and
  // building stay out of it.
  Korva::Testing::CAllocationCounter counter;
  for (int i = 0; i < 1000; ++i)
  {
    // The argument runs from 0 to 0.999, so both branches of the condition are evaluated.
    sum += function->Evaluate(i * 0.001);
    sum += constant->GetValue();
    sum += binary->Evaluate(i * 0.01, 0.5);
  }
  EXPECT_EQ(counter.GetAllocations(), 0);
  // Reading the sum keeps the evaluations from being dropped as unused, and shows that none of
  // them gave NaN or infinity.
  EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
