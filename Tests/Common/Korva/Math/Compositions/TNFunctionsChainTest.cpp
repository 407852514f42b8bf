/*
 * Checks chains, which keep a run of operands and the operations between them in one object and
 * evaluate them strictly from left to right. One sample chain with three classes of operand is
 * saved, loaded, cloned and changed, and its values are compared with the same arithmetic written
 * out in SampleAt. Loads through the type serializer create the object from the data, while a
 * direct DeSerializeFrom works on an existing chain, whose earlier content matters only for
 * incremental data.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Math/Compositions/TNFunctionsChain.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
using namespace Korva::Math;
namespace FL = FunctionsLibrary;
using Korva::Serialization::CMemDataObject;

// sin(x) - x^2 * 3: a chain of three operands of three classes.
std::unique_ptr<CFunctionsChain> SampleChain()
{
  auto chain = std::make_unique<CFunctionsChain>(new TFunction<&FL::Sin>());
  // The Instance() objects are shared, so the chain is given a clone it can own.
  chain->Append(FL::DifferenceInstance().Clone(), new TFunction<&FL::Square>());
  chain->Append(FL::ProductInstance().Clone(), new CConstantFunction(3));
  return chain;
}

// The chain knows no precedence, so the difference is taken before the product: at x = 2 this is
// (sin 2 - 4) * 3, not sin 2 - 12.
double SampleAt(double x) { return (std::sin(x) - x * x) * 3; }

TEST(TNFunctionsChain, FactoryMadeChainsHoldOneDefaultOperand)
{
  const std::unique_ptr<IFunction> function(
      static_cast<IFunction*>(Korva::Runtime::CreateObject(CFunctionsChain::GetClassId(), IFunction::GetInterfaceId())));
  ASSERT_NE(function, nullptr);
  // The default operand of each kind shows in its result: the argument itself for one variable,
  // the mean (1 + 2) / 2 for two, and 0 for a constant.
  EXPECT_EQ(function->Evaluate(2.5), 2.5);
  const std::unique_ptr<IBinaryFunction> binary(static_cast<IBinaryFunction*>(
      Korva::Runtime::CreateObject(CBinaryFunctionsChain::GetClassId(), IBinaryFunction::GetInterfaceId())));
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(binary->Evaluate(1, 2), 1.5);
  const std::unique_ptr<IConstant> constant(
      static_cast<IConstant*>(Korva::Runtime::CreateObject(CConstantsChain::GetClassId(), IConstant::GetInterfaceId())));
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetValue(), 0);
}

TEST(TNFunctionsChain, SavesAndReadsBackItsMembersByClass)
{
  const auto saved = SampleChain();
  CMemDataObject data;
  // The type serializer stores the class along with the content, which lets the reader below
  // create the right object from an interface pointer that is still null.
  ASSERT_TRUE(Korva::Serialization::CTypeSerializer(saved.get()).SerializeTo(data));
  IFunction* loaded = nullptr;
  ASSERT_TRUE(Korva::Serialization::TRuntimeDeSerializer<IFunction>(loaded).DeSerializeFrom(data));
  const std::unique_ptr<IFunction> owner(loaded);
  const auto* chain = dynamic_cast<const CFunctionsChain*>(loaded);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->GetOperandCount(), 3);
  EXPECT_STREQ(chain->GetOperand(2)->GetTypeId(), CConstantFunction::GetClassId());
  // Operations are numbered by the operand they bring in, so they start at 1: operation 1 joins
  // operand 1 to operand 0.
  EXPECT_STREQ(chain->GetOperation(1)->GetTypeId(), FL::DifferenceInstance().GetTypeId());
  // Exact equality is fair here, as both sides do the same operations in the same order.
  for (double x : {-1.0, 0.0, 0.5, 2.0})
    EXPECT_EQ(loaded->Evaluate(x), SampleAt(x)) << x;

  // A clone is independent of its source.
  const std::unique_ptr<IFunction> clone(saved->Clone());
  EXPECT_EQ(clone->Evaluate(0.5), SampleAt(0.5));
}

TEST(TNFunctionsChain, FailedAndIncrementalLoads)
{
  const auto saved = SampleChain();
  CMemDataObject data;
  ASSERT_TRUE(saved->SerializeTo(data));

  // Complete data missing a member: the read fails and leaves the default.
  CMemDataObject broken;
  ASSERT_TRUE(saved->SerializeTo(broken));
  // Without the product that joins the third operand, the two operands before it are not kept
  // either: the chain falls back to one operand that returns its argument.
  broken.RemoveValue("operation2");
  auto target = SampleChain();
  EXPECT_FALSE(target->DeSerializeFrom(broken));
  EXPECT_EQ(target->GetOperandCount(), 1);
  EXPECT_EQ(target->Evaluate(4), 4);
  CMemDataObject noCount;
  ASSERT_TRUE(saved->SerializeTo(noCount));
  noCount.RemoveValue("itemCount");
  EXPECT_FALSE(target->DeSerializeFrom(noCount));

  // A shorter saved chain replaces a longer one.
  CFunctionsChain shorter(new CConstantFunction(7));
  CMemDataObject shortData;
  ASSERT_TRUE(shorter.SerializeTo(shortData));
  auto longer = SampleChain();
  EXPECT_TRUE(longer->DeSerializeFrom(shortData));
  EXPECT_EQ(longer->GetOperandCount(), 1);
  EXPECT_EQ(longer->Evaluate(1), 7);

  // Incremental data holding one operand changes that one only.
  Korva::Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  const CConstantFunction five(5);
  // Only the second operand, the square, is replaced, giving (sin x - 5) * 3. The data has no item
  // count, which incremental loads accept though complete data without one was refused above.
  changes.WriteObject("item1", Korva::Serialization::CTypeSerializer(&five));
  auto changed = SampleChain();
  EXPECT_TRUE(changed->DeSerializeFrom(changes));
  ASSERT_EQ(changed->GetOperandCount(), 3);
  EXPECT_EQ(changed->Evaluate(0.5), (std::sin(0.5) - 5) * 3);
}

} // namespace
