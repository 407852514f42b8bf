/*
 * Checks the one-argument math functions in three forms: plain functions called directly, shared
 * instances behind IFunction, and objects the runtime factory makes from a class id. The plain
 * function is the reference for both object forms, so the first two tests pin the numbers and the
 * later ones pin which class id belongs to which function. Those later tests also send objects
 * through the type serializer into XML and back, where the id in the document decides what is
 * created. Results of Clone, CreateObject and the deserializer are owned and deleted by the tests,
 * while shared instances are only referenced.
 */
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Korva::Math {
namespace {
namespace FL = FunctionsLibrary;
// NaN never equals itself, so a row expecting it is judged with isnan and not by comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row of the value table. The function is called directly through op, so no function object,
// registration or cloning takes part in these checks.
struct CValueCase
{
  // Streamed into each failure message, because the loop's assertions would otherwise not show
  // which row failed.
  const char* name;
  UnaryOperation op;
  double x;
  // NaN here accepts any NaN as the result, and the tolerance is then ignored.
  double expected;
  double tolerance; // 0: exact, bit for bit (signed zeros included)
};

TEST(FunctionsLibrary, ValuesOfTheMembers)
{
  // The rows favour edges. SquareRoot gives 0 for negative input and NaN, while Log(-1) stays NaN.
  // Round takes halves away from zero and returns -2147483648 for NaN and for values outside the
  // int range. NormSymSquare bends around 0.5: for 0.25 the distance from the middle, scaled to 1,
  // is 0.5, its square is 0.25, and (1 - 0.25) / 2 gives 0.375.
  const CValueCase cases[] = {
      {"SquareRoot(-4)", &FL::SquareRoot, -4.0, 0.0, 0},
      {"SquareRoot(NaN)", &FL::SquareRoot, kNaN, 0.0, 0},
      {"SquareRoot(9)", &FL::SquareRoot, 9.0, 3.0, 0},
      {"SignedSquare(-3)", &FL::SignedSquare, -3.0, -9.0, 0},
      {"SignedSquareRoot(-4)", &FL::SignedSquareRoot, -4.0, -2.0, 0},
      {"NormSymSquare(0)", &FL::NormSymSquare, 0.0, 0.0, 0},
      {"NormSymSquare(0.25)", &FL::NormSymSquare, 0.25, 0.375, 0},
      {"NormSymSquare(0.5)", &FL::NormSymSquare, 0.5, 0.5, 0},
      {"NormSymSquare(1)", &FL::NormSymSquare, 1.0, 1.0, 0},
      {"NormSymSquareRoot(0.375)", &FL::NormSymSquareRoot, 0.375, 0.25, 0},
      {"NormExp(0.5)", &FL::NormExp, 0.5, std::sqrt(2.0) - 1.0, 1e-15},
      {"NormExp1(0.5)", &FL::NormExp1, 0.5, 0.23166248, 1e-8},
      {"NormExp2(0.5)", &FL::NormExp2, 0.5, 0.09049876, 1e-8},
      {"NormExp3(0.5)", &FL::NormExp3, 0.5, 0.03063858, 1e-8},
      {"NormLog1(0.5)", &FL::NormLog1, 0.5, 0.74722174, 1e-8},
      {"NormLog2(0.5)", &FL::NormLog2, 0.5, 0.85194430, 1e-8},
      {"NormLog3(0.5)", &FL::NormLog3, 0.5, 0.89981571, 1e-8},
      {"TodB(1)", &FL::TodB, 1.0, 0.0, 0},
      {"TodB(0.5)", &FL::TodB, 0.5, -6.0206, 1e-4},
      {"TodB(0)", &FL::TodB, 0.0, -kInf, 0},
      {"FromdB(20)", &FL::FromdB, 20.0, 10.0, 1e-14},
      {"FromdB(-6)", &FL::FromdB, -6.0, 0.50118723, 1e-8},
      {"Not(0)", &FL::Not, 0.0, 1.0, 0},
      {"Not(-0)", &FL::Not, -0.0, 1.0, 0},
      {"Not(2)", &FL::Not, 2.0, 0.0, 0},
      {"Not(NaN)", &FL::Not, kNaN, 0.0, 0},
      {"Negate(0)", &FL::Negate, 0.0, -0.0, 0},
      {"Abs(-0)", &FL::Abs, -0.0, 0.0, 0},
      {"Round(2.5)", &FL::Round, 2.5, 3.0, 0},
      {"Round(-2.5)", &FL::Round, -2.5, -3.0, 0},
      {"Round(0)", &FL::Round, 0.0, 0.0, 0},
      {"Round(0.4)", &FL::Round, 0.4, 0.0, 0},
      {"Round(3e9)", &FL::Round, 3e9, -2147483648.0, 0},
      {"Round(-3e9)", &FL::Round, -3e9, -2147483648.0, 0},
      {"Round(NaN)", &FL::Round, kNaN, -2147483648.0, 0},
      {"Round(2147483646.6)", &FL::Round, 2147483646.6, 2147483647.0, 0},
      {"Log(-1)", &FL::Log, -1.0, kNaN, 0},
      {"Exp(1000)", &FL::Exp, 1000.0, kInf, 0},
  };
  for (const CValueCase& c : cases)
  {
    const double value = c.op(c.x);
    // The NaN test has to come first: the Log(-1) row has tolerance 0 and would otherwise reach
    // EXPECT_EQ, which fails even when both sides are NaN.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(value)) << c.name;
    else if (c.tolerance == 0)
    {
      // Infinite results belong in this exact branch too, since the difference of two equal
      // infinities is NaN and no tolerance would accept it.
      EXPECT_EQ(value, c.expected) << c.name;
      // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately. This is what
      // makes Negate(0) prove -0.0 and Abs(-0) prove +0.0.
      EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.name;
    }
    else
      EXPECT_NEAR(value, c.expected, c.tolerance) << c.name;
  }
}

TEST(FunctionsLibrary, ResponseCurvesUseTheirStoredLogarithms)
{
  // Each pair maps 0 to 0 and 1 to 1 and inverts the other; the stored
  // constants are ln(k + 1) and 1 / ln(k + 1) to the last bit that matters.
  struct CPair
  {
    UnaryOperation exp, log;
    // Strength of the curve ((k + 1)^x - 1) / k. With k = 1 this is 2^x - 1; with k = 10 and x =
    // 0.5 it is (sqrt(11) - 1) / 10, about 0.2317.
    double k;
  };
  const CPair pairs[] = {{&FL::NormExp, &FL::NormLog, 1},
                         {&FL::NormExp1, &FL::NormLog1, 10},
                         {&FL::NormExp2, &FL::NormLog2, 100},
                         {&FL::NormExp3, &FL::NormLog3, 1000}};
  for (const CPair& pair : pairs)
  {
    EXPECT_EQ(pair.exp(0.0), 0.0);
    // Zero must be exact, but one may be off by a rounding step: doubles just above 1 lie about
    // 2.2e-16 apart.
    EXPECT_NEAR(pair.exp(1.0), 1.0, 4e-16);
    EXPECT_EQ(pair.log(0.0), 0.0);
    EXPECT_NEAR(pair.log(1.0), 1.0, 4e-16);
    // 0.125 is exact in binary, so the sum reaches 1.0 without drift and the loop covers nine
    // points, both ends included.
    for (double x = 0.0; x <= 1.0; x += 0.125)
    {
      EXPECT_NEAR(pair.log(pair.exp(x)), x, 1e-14) << "k " << pair.k << " x " << x;
      // The closed forms are needed beside the round trip, because an exp and a log that shared
      // the same wrong k would still invert each other.
      EXPECT_NEAR(pair.exp(x), (std::pow(pair.k + 1, x) - 1) / pair.k, 1e-14) << "k " << pair.k;
      EXPECT_NEAR(pair.log(x), std::log(pair.k * x + 1) / std::log(pair.k + 1), 1e-14) << "k " << pair.k;
    }
  }
  // The stored 1 / ln 11 itself.
  EXPECT_NEAR(FL::NormLog1(1.0), std::log(11.0) * (1.0 / std::log(11.0)), 1e-16);
  EXPECT_NEAR(0.4170323914242463, 1.0 / std::log(11.0), 1e-16);
}

struct CMemberCase
{
  // Held by reference so that the row examines the shared object itself.
  const IFunction& instance;
  const char* classId;
  UnaryOperation op;
};

TEST(FunctionsLibrary, SharedInstancesAreOneObjectEachAndCloneApart)
{
  const IFunction& first = FL::TodBInstance();
  // Address identity is the point here: every call must hand out the same object, not an equal
  // one.
  EXPECT_EQ(&first, &FL::TodBInstance());
  // The caller owns a clone and deletes it, which must never happen to the shared instance.
  const std::unique_ptr<IFunction> clone(first.Clone());
  EXPECT_NE(clone.get(), &first);
  EXPECT_STREQ(clone->GetTypeId(), "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}");
  // The same call through the base interface must reach the same implementation.
  const IBaseFunction& base = first;
  EXPECT_EQ(base.Evaluate(0.5), first.Evaluate(0.5));

  const CMemberCase members[] = {
      {FL::IdentityInstance(), "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", &FL::Identity},
      {FL::SquareRootInstance(), "{9BA5267D-D300-4315-8C25-BDF46423F139}", &FL::SquareRoot},
      {FL::NormLog3Instance(), "{7F4CF089-3DF2-40e4-83F3-736603B40160}", &FL::NormLog3},
      {FL::RoundInstance(), "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", &FL::Round},
      {FL::AbsInstance(), "{7D162F87-5903-4052-9DE6-1A40211A5812}", &FL::Abs},
  };
  for (const CMemberCase& member : members)
  {
    EXPECT_STREQ(member.instance.GetTypeId(), member.classId);
    // Identity and Abs both give 0.3 here, so for those two rows the id check above is what tells
    // them apart.
    EXPECT_EQ(member.instance.Evaluate(0.3), member.op(0.3));
  }
}

// Every member, with the class id it must be created and saved under.
const std::pair<UnaryOperation, const char*> kAllMembers[] = {
    {&FL::Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}"},
    {&FL::Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}"},
    {&FL::Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}"},
    {&FL::SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}"},
    {&FL::SignedSquare, "{9753A270-3E4D-48B8-AA98-37483A960268}"},
    {&FL::SignedSquareRoot, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}"},
    {&FL::NormSymSquare, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}"},
    {&FL::NormSymSquareRoot, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}"},
    {&FL::Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}"},
    {&FL::Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}"},
    {&FL::NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}"},
    {&FL::NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}"},
    {&FL::NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}"},
    {&FL::NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}"},
    {&FL::NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}"},
    {&FL::NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}"},
    {&FL::NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}"},
    {&FL::NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}"},
    {&FL::TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}"},
    {&FL::FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}"},
    {&FL::Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}"},
    {&FL::Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}"},
    {&FL::Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}"},
    {&FL::Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}"},
    {&FL::Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}"},
    {&FL::Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}"},
    {&FL::Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}"},
    {&FL::Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}"},
    {&FL::Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}"},
    {&FL::Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}"},
    {&FL::Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}"},
};

// Coverage comes from kAllMembers alone, so a newly added function is tested here only once it has
// a row there.
TEST(FunctionsLibrary, EveryMemberIsCreatedByIdAndRoundTripsThroughXml)
{
  const char* functionId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
  for (const auto& [op, classId] : kAllMembers)
  {
    // The factory's result carries no static type; the cast is valid only because the interface id
    // passed along is the one for IFunction.
    std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(classId, functionId)));
    ASSERT_NE(made, nullptr) << classId;
    EXPECT_STREQ(made->GetTypeId(), classId);
    EXPECT_EQ(made->Evaluate(0.7), op(0.7)) << classId;
    // Another interface, or the id respelled in capitals, creates nothing.
    EXPECT_EQ(Runtime::CreateObject(classId, "{EAD44198-7EE3-4880-BC12-476597EF40AA}"), nullptr);
    std::string upper = classId;
    // toupper is undefined for negative values other than EOF, hence the detour through unsigned
    // char.
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Some ids contain no lowercase letters. Their capital spelling is the registered id itself,
    // which does create an object, so they are skipped.
    if (upper != classId)
    {
      EXPECT_EQ(Runtime::CreateObject(upper.c_str(), functionId), nullptr) << upper;
    }

    Serialization::CXmlDataObject document("Root", 1);
    ASSERT_TRUE(document.WriteObject("f", Serialization::CTypeSerializer(made.get())));
    IFunction* loaded = nullptr;
    // The reader keeps the address of the pointer and stores the object it creates there during
    // ReadObject.
    Serialization::TRuntimeDeSerializer<IFunction> reader(&loaded);
    ASSERT_TRUE(document.ReadObject("f", reader)) << classId;
    // Ownership is taken before the remaining checks, so the object is freed even if one of them
    // ends the test.
    const std::unique_ptr<IFunction> owner(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetTypeId(), classId);
    EXPECT_EQ(loaded->Evaluate(0.7), op(0.7));
  }
}

TEST(FunctionsLibrary, SavedMemberHoldsOnlyItsIdAndAnEmptyContent)
{
  Serialization::CXmlDataObject document("Root", 1);
  ASSERT_TRUE(document.WriteObject("curve", Serialization::CTypeSerializer(&FL::TodBInstance())));
  // SaveToString allocates the text as a char array and leaves it to the caller, which is why the
  // owner below uses the array form of unique_ptr.
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  const std::unique_ptr<char[]> owner(text);
  const std::string xml = text;
  EXPECT_NE(xml.find("{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}"), std::string::npos) << xml;
  EXPECT_NE(xml.find(Serialization::CTypeSerializer::ContentName("{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}")),
            std::string::npos)
      << xml;

  Serialization::CXmlDataObject reloaded("Root", 1);
  // The length passed excludes the terminating null.
  ASSERT_TRUE(reloaded.LoadFromString(text, xml.size()));
  IFunction* loaded = nullptr;
  Serialization::TRuntimeDeSerializer<IFunction> reader(&loaded);
  ASSERT_TRUE(reloaded.ReadObject("curve", reader));
  const std::unique_ptr<IFunction> loadedOwner(loaded);
  // 20 * log10(100) is 40, whereas an identity curve would give 100, so the value proves that the
  // right function came back.
  EXPECT_DOUBLE_EQ(loaded->Evaluate(100.0), 40.0);
}
} // namespace
} // namespace Korva::Math
