/*
 * Exercises the conditional that evaluates one of two operands depending on a third, in its
 * constant, one-argument and two-argument forms. The conditional takes ownership of the operands
 * it is given, so tests pass new objects or clones and never a shared instance. The later tests
 * save the operands as "func1" (condition), "func2" and "func3" (else), then load them from
 * complete, partial, incremental and null-holding data to see which operand fills each gap.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Math/Functions/TIfFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {
using namespace Korva::Math;
namespace FL = FunctionsLibrary;
using Korva::Serialization::CMemDataObject;

// The condition is compared with zero and not tested for being positive: -0.0 equals zero and
// selects the else operand, while NaN and -3 differ from zero and select the first one.
TEST(TIfFunction, ChoosesTheElseOperandOnlyForZero)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double condition, expected;
  } cases[] = {{0, 2}, {-0.0, 2}, {nan, 1}, {0.5, 1}, {-3, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(CConstantsIf(new CConstant(c.condition), new CConstant(1), new CConstant(2)).GetValue(), c.expected)
        << c.condition;

  const CFunctionsIf function(FL::IdentityInstance().Clone(), new CConstantFunction(1), new CConstantFunction(2));
  EXPECT_EQ(function.Evaluate(0), 2);
  EXPECT_EQ(function.Evaluate(3), 1);
  // LowerThan(1, 2) is nonzero and picks X, giving 1; LowerThan(3, 2) is zero and picks Y, giving
  // 2.
  const CBinaryFunctionsIf binary(new TBinaryFunction<&FL::LowerThan>(), new TBinaryFunction<&FL::X>(),
                                  new TBinaryFunction<&FL::Y>());
  EXPECT_EQ(binary.Evaluate(1, 2), 1);
  EXPECT_EQ(binary.Evaluate(3, 2), 2);
  const std::unique_ptr<IBinaryFunction> clone(binary.Clone());
  EXPECT_EQ(clone->Evaluate(3, 2), 2);
}

TEST(TIfFunction, SavesAndReadsBackItsOperandsByClass)
{
  const CFunctionsIf saved(new TFunction<&FL::Sin>(), new TFunction<&FL::Square>(), new CConstantFunction(7));
  CMemDataObject data;
  ASSERT_TRUE(Korva::Serialization::CTypeSerializer(&saved).SerializeTo(data));
  IFunction* loaded = nullptr;
  ASSERT_TRUE(Korva::Serialization::TRuntimeDeSerializer<IFunction>(loaded).DeSerializeFrom(data));
  const std::unique_ptr<IFunction> owner(loaded);
  // Only x = 0 makes the sine zero and yields 7. At 3.14159 the sine is still about 2.7e-6, so the
  // square is used there.
  for (double x : {0.0, 1.0, 3.14159, -2.0})
    EXPECT_EQ(loaded->Evaluate(x), saved.Evaluate(x)) << x;
  const auto* conditional = dynamic_cast<const CFunctionsIf*>(loaded);
  ASSERT_NE(conditional, nullptr);
  EXPECT_STREQ(conditional->GetElse()->GetTypeId(), CConstantFunction::GetClassId());
}

TEST(TIfFunction, LoadsFallBackToDefaultOperands)
{
  CMemDataObject data;
  const CBinaryFunctionsIf saved(new CConstantBinaryFunction(1), new CConstantBinaryFunction(5),
                                 new CConstantBinaryFunction(6));
  ASSERT_TRUE(saved.SerializeTo(data));
  // With the else operand gone the load reports failure, yet the two operands that were present
  // are taken over: the condition 1 selects 5.
  data.RemoveValue("func3");
  CBinaryFunctionsIf complete;
  EXPECT_FALSE(complete.DeSerializeFrom(data));
  // The default has to be a clone, as the conditional owns its operands and the shared instance
  // must outlive it.
  ASSERT_NE(complete.GetElse(), &FL::AverageInstance());
  EXPECT_STREQ(complete.GetElse()->GetTypeId(), FL::AverageInstance().GetTypeId());
  EXPECT_EQ(complete.Evaluate(0, 0), 5);

  // Incremental data holding only "func2": the factory-made object keeps
  // clones of the identity as condition and else-operand.
  Korva::Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  const CConstantFunction four(4);
  changes.WriteObject("func2", Korva::Serialization::CTypeSerializer(&four));
  std::unique_ptr<IFunction> made(
      static_cast<IFunction*>(Korva::Runtime::CreateObject(CFunctionsIf::GetClassId(), IFunction::GetInterfaceId())));
  ASSERT_NE(made, nullptr);
  // Absent operands are no error in incremental data; they mean that nothing changed.
  EXPECT_TRUE(made->DeSerializeFrom(changes));
  const auto& conditional = dynamic_cast<const CFunctionsIf&>(*made);
  EXPECT_NE(conditional.GetCondition(), &FL::IdentityInstance());
  // The identity condition is nonzero at 2 and selects the loaded 4; at 0 it selects the else
  // operand, an identity that returns 0.
  EXPECT_EQ(made->Evaluate(2), 4);
  EXPECT_EQ(made->Evaluate(0), 0);

  // A null operand in saved data never leaves a null operand.
  CMemDataObject nullData;
  ASSERT_TRUE(saved.SerializeTo(nullData));
  nullData.WriteObject("func1", Korva::Serialization::CTypeSerializer(nullptr));
  CBinaryFunctionsIf fromNull;
  EXPECT_TRUE(fromNull.DeSerializeFrom(nullData));
  EXPECT_NE(fromNull.GetCondition(), &FL::AverageInstance());
  // The average of 0 and 0 is 0, so the default condition selects the else operand, 6. Unlike a
  // missing operand, a null one lets the load succeed.
  EXPECT_EQ(fromNull.Evaluate(0, 0), 6);
}

} // namespace
