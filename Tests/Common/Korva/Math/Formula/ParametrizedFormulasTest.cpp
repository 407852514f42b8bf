/*
 * Tests formulas whose unknown names become parameters that can be set after the text is parsed. A
 * builder turns the text into an owned object, or null on failure; GetFunction gives the evaluable
 * result, and the setters change what it computes without parsing again. The tests cover the
 * values used before anything is set, the refusal of wrong names, the cloning of functions passed
 * in, and how a name's kind follows from its use.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Math/Formula/TParametrizedFunctionFormulaBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {
using namespace Korva::Math;
namespace FL = FunctionsLibrary;

// Takes ownership of the iterator. The result is a set, so the order of the names and any repeats
// are lost to the comparisons below.
std::set<std::string> Names(Korva::Containers::IConstValueIterator<const char*>* iterator)
{
  std::unique_ptr<Korva::Containers::IConstValueIterator<const char*>> owner(iterator);
  std::set<std::string> names;
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.insert(iterator->GetCurrent());
  return names;
}

// Copies the parameter names of each kind into strings, so they don't depend on the iterators,
// which are deleted during construction.
template <class I>
struct CNames
{
  std::set<std::string> numbers, functions, binaryFunctions;
  explicit CNames(const TIParametrizedFunction<I>& p)
      : numbers(Names(p.CreateParametersIterator())), functions(Names(p.CreateFunctionParametersIterator())),
        binaryFunctions(Names(p.CreateBinaryFunctionParametersIterator()))
  {}
};

using Set = std::set<std::string>;

TEST(ParametrizedFormulas, NumberParametersAreZeroUntilSet)
{
  std::unique_ptr<TIParametrizedFunction<IConstant>> gain(CreateParametrizedConstantFromFormula("gain*2"));
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(CNames<IConstant>(*gain).numbers, Set{"gain"});
  // An unset number counts as 0, giving 0*2 = 0; once gain is 3 the same object gives 3*2 = 6.
  EXPECT_EQ(gain->GetFunction()->GetValue(), 0);
  EXPECT_TRUE(gain->SetParameter("gain", 3));
  EXPECT_EQ(gain->GetFunction()->GetValue(), 6);
  // An unknown name and a null name are both refused with false.
  EXPECT_FALSE(gain->SetParameter("other", 3));
  EXPECT_FALSE(gain->SetParameter(nullptr, 3));

  // Both uses of a name refer to one parameter, so a single call changes both: 2+2 = 4.
  std::unique_ptr<TIParametrizedFunction<IConstant>> twice(CreateParametrizedConstantFromFormula("a+a"));
  EXPECT_TRUE(twice->SetParameter("a", 2));
  EXPECT_EQ(twice->GetFunction()->GetValue(), 4);

  // The built-in constant pi is not reported as a parameter.
  std::unique_ptr<TIParametrizedFunction<IConstant>> area(CreateParametrizedConstantFromFormula("pi*r"));
  EXPECT_EQ(CNames<IConstant>(*area).numbers, Set{"r"});
}

TEST(ParametrizedFormulas, FunctionParametersShareOneCloneOfWhatIsSet)
{
  std::unique_ptr<TIParametrizedFunction<IFunction>> shaped(
      CreateParametrizedFunctionFromFormula("shape(x)*depth", "x"));
  ASSERT_NE(shaped, nullptr);
  const CNames<IFunction> names(*shaped);
  EXPECT_EQ(names.functions, Set{"shape"});
  EXPECT_EQ(names.numbers, Set{"depth"});
  // The 0 comes from the unset depth. With depth 2 the result is 6 = 3*2, which shows that an
  // unset function parameter returns its argument. Square then gives 9*2 = 18.
  EXPECT_EQ(shaped->GetFunction()->Evaluate(3), 0);
  EXPECT_TRUE(shaped->SetParameter("depth", 2));
  EXPECT_EQ(shaped->GetFunction()->Evaluate(3), 6);
  EXPECT_TRUE(shaped->SetFunctionParameter("shape", TFunction<&FL::Square>()));
  EXPECT_EQ(shaped->GetFunction()->Evaluate(3), 18);
  // Each setter serves its own kind: shape is known here, but not as a number.
  EXPECT_FALSE(shaped->SetParameter("shape", 1));

  std::unique_ptr<TIParametrizedFunction<IFunction>> twice(
      CreateParametrizedFunctionFromFormula("shape(x)+shape(2*x)", "x"));
  ASSERT_NE(twice, nullptr);
  // The argument is a temporary that dies at the end of this statement, so later evaluations need
  // the stored clone. Both calls use it: 1 + 2*2 = 5.
  EXPECT_TRUE(twice->SetFunctionParameter("shape", TFunction<&FL::Square>()));
  EXPECT_EQ(twice->GetFunction()->Evaluate(1), 5);
  // Setting again replaces the shared clone (freed once: ASan checks).
  EXPECT_TRUE(twice->SetFunctionParameter("shape", TFunction<&FL::Negate>()));
  EXPECT_EQ(twice->GetFunction()->Evaluate(1), -3);
  // A clone of the whole function keeps working after the original goes.
  std::unique_ptr<IFunction> clone(twice->GetFunction()->Clone());
  twice.reset();
  EXPECT_EQ(clone->Evaluate(1), -3);
}

TEST(ParametrizedFormulas, BinaryFunctionParametersAverageUntilSet)
{
  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> blend(
      CreateParametrizedBinaryFunctionFromFormula("blend(x, y)", "x", "y"));
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(CNames<IBinaryFunction>(*blend).binaryFunctions, Set{"blend"});
  // An unset two-argument parameter yields the mean, (1+3)/2 = 2; with Product set, 2 and 3 give
  // 6.
  EXPECT_EQ(blend->GetFunction()->Evaluate(1, 3), 2);
  EXPECT_TRUE(blend->SetBinaryFunctionParameter("blend", TBinaryFunction<&FL::Product>()));
  EXPECT_EQ(blend->GetFunction()->Evaluate(2, 3), 6);

  std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> curve(
      CreateParametrizedBinaryFunctionFromFormula("f(x + y)", "x", "y"));
  ASSERT_NE(curve, nullptr);
  // A one-argument parameter works inside a two-variable formula too; unset, it passes on 1+2 = 3.
  EXPECT_EQ(curve->GetFunction()->Evaluate(1, 2), 3);
}

TEST(ParametrizedFormulas, NamesAreToldApartByTheirPlace)
{
  // The number of arguments decides the kind. The library's max takes two, so max(a) makes max a
  // function parameter, while min(a, b) uses the library and adds no name. The variable x is never
  // listed as a number.
  struct Case
  {
    const char* formula;
    Set numbers, functions, binaryFunctions;
  } cases[] = {
      {"x + a", {"a"}, {}, {}},
      {"max(a)", {"a"}, {"max"}, {}},
      {"sin(a, b)", {"a", "b"}, {}, {"sin"}},
      {"if(a, b)", {"a", "b"}, {}, {"if"}},
      {"if(a, b, c)", {"a", "b", "c"}, {}, {}},
      {"min(a, b) + sin(c)", {"a", "b", "c"}, {}, {}},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<TIParametrizedFunction<IFunction>> built(CreateParametrizedFunctionFromFormula(c.formula, "x"));
    ASSERT_NE(built, nullptr) << c.formula;
    const CNames<IFunction> names(*built);
    EXPECT_EQ(names.numbers, c.numbers) << c.formula;
    EXPECT_EQ(names.functions, c.functions) << c.formula;
    EXPECT_EQ(names.binaryFunctions, c.binaryFunctions) << c.formula;
  }
  // Each of these must give null rather than a partly built object. An unknown name can take one
  // or two arguments, so f() and g(1, 2, 3) fail.
  const char* failing[] = {"f()", "g(1, 2, 3)", "'text'", "a +", "f(#1#)"};
  for (const char* formula : failing)
    EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IFunction>>(CreateParametrizedFunctionFromFormula(formula, "x")),
              nullptr)
        << formula;
}

} // namespace
