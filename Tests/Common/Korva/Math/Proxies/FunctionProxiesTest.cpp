/*
 * Exercises objects that wrap or combine functions, taking them through creation by class id,
 * evaluation, cloning, saving and loading. The expected numbers are chosen so that a result tells
 * which members are in place. A plain stream that lacks a value makes the load report false and
 * use a default, while an incremental stream that lacks it reports true. Members passed with true
 * belong to the receiver, and the shared library instances must not end up owned, which is why
 * addresses are compared.
 */
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Compositions/CBinaryFunctionComposition.h"
#include "Korva/Math/Proxies/CBinaryFunctionProxy.h"
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Proxies/CFunctionMTRefCountProxy.h"
#include "Korva/Math/Proxies/CFunctionProxy.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TBinaryFunction.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Math/Compositions/TNFunctionsCombination.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korva::Math {
namespace {
namespace FL = FunctionsLibrary;
using Serialization::CMemDataObject;

template <class I>
std::unique_ptr<I> Make(const char* classId)
{
  return std::unique_ptr<I>(static_cast<I*>(Runtime::CreateObject(classId, I::GetInterfaceId())));
}

Serialization::CIncrementalMemDataObject IncrementalStream()
{
  // The stream holds no data, so a load from it finds nothing to change.
  return Serialization::CIncrementalMemDataObject(nullptr, /*incremental=*/true, nullptr);
}

TEST(FunctionCombinations, FactoryMadeObjectsEvaluateTheirDefaults)
{
  EXPECT_EQ(Make<IFunction>(CFunctionsCombination::GetClassId())->Evaluate(3), 3);
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionsCombination::GetClassId())->Evaluate(1, 2), 1.5);
  // The default function is the identity, so the average of 1 and 2 passes through unchanged.
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionComposition::GetClassId())->Evaluate(1, 2), 1.5);
  EXPECT_EQ(Make<IConstant>(CConstantsCombination::GetClassId())->GetValue(), 0);
  EXPECT_EQ(Make<IFunction>(CFunctionProxy::GetClassId())->Evaluate(3), 3);
  EXPECT_EQ(Make<IBinaryFunction>(CBinaryFunctionProxy::GetClassId())->Evaluate(1, 2), 1.5);
  // With no function this proxy answers 0, unlike CFunctionProxy above, which falls back to the
  // identity and gives 3.
  EXPECT_EQ(Make<IFunction>(CFunctionMTRefCountProxy::GetClassId())->Evaluate(3), 0);
}

TEST(FunctionCombinations, CombineEvaluateCloneAndSurviveTheOriginal)
{
  // Square(3) - 3 = 6. The combination owns its members, so it gets a clone of the identity; the
  // shared instance itself would be deleted along with it.
  auto* combination = new CFunctionsCombination(new TFunction<&FL::Square>(), FL::IdentityInstance().Clone(),
                                                new TBinaryFunction<&FL::Difference>(), true);
  EXPECT_EQ(combination->Evaluate(3), 6);
  const std::unique_ptr<IFunction> clone(combination->Clone());
  delete combination;
  EXPECT_EQ(clone->Evaluate(3), 6);

  // Null members become the defaults: a borrowed shared instance when the
  // combination does not own its members, a clone when it does.
  const CFunctionsCombination borrowed(nullptr, nullptr, nullptr, false);
  EXPECT_EQ(borrowed.GetFunc1(), &FL::IdentityInstance());
  const CConstantsCombination owned(new CConstant(2), nullptr, nullptr, true);
  // The missing second constant counts as 0, so the average is (2 + 0) / 2 = 1.
  EXPECT_EQ(owned.GetValue(), 1);
  EXPECT_NE(owned.GetCombineFunction(), &FL::AverageInstance());
}

TEST(FunctionCombinations, LoadingFallsBackToDefaultsAndNeverChangesSharedMembers)
{
  const CFunctionsCombination saved(new TFunction<&FL::Square>(), new CConstantFunction(1),
                                    new TBinaryFunction<&FL::Sum>(), true);
  CMemDataObject data;
  ASSERT_TRUE(saved.SerializeTo(data));
  data.RemoveValue("func2");
  CFunctionsCombination loaded;
  EXPECT_FALSE(loaded.DeSerializeFrom(data));
  EXPECT_TRUE(loaded.OwnsMembers());
  EXPECT_NE(loaded.GetFunc2(), &FL::IdentityInstance());
  // Square and Sum were loaded and func2 fell back to the identity: 9 + 3 = 12, where the saved
  // constant 1 would give 10.
  EXPECT_EQ(loaded.Evaluate(3), 12);

  CFunctionsCombination factoryMade;
  auto changes = IncrementalStream();
  // Even a load that brings no values leaves the object owning clones, which still average 4 and 4
  // to 4.
  EXPECT_TRUE(factoryMade.DeSerializeFrom(changes));
  EXPECT_TRUE(factoryMade.OwnsMembers());
  EXPECT_NE(factoryMade.GetFunc1(), &FL::IdentityInstance());
  EXPECT_NE(factoryMade.GetCombineFunction(), &FL::AverageInstance());
  EXPECT_EQ(factoryMade.Evaluate(4), 4);

  // A member saved as null keeps the member it had; a borrowed shared member
  // is cloned first, so that owning all three never deletes a shared instance.
  CMemDataObject nullMember;
  ASSERT_TRUE(saved.SerializeTo(nullMember));
  nullMember.WriteObject("func1", Serialization::CTypeSerializer(nullptr));
  CConstantsCombination constants;
  CMemDataObject constantData;
  ASSERT_TRUE(CConstantsCombination(new CConstant(1), new CConstant(2), new TBinaryFunction<&FL::Sum>(), true)
                  .SerializeTo(constantData));
  constantData.WriteObject("func1", Serialization::CTypeSerializer(nullptr));
  EXPECT_TRUE(constants.DeSerializeFrom(constantData));
  EXPECT_TRUE(constants.OwnsMembers());
  EXPECT_NE(constants.GetFunc1(), &CConstantsCombination::SharedDefaultMember());
  // func1 stays at its default 0 and func2 loads as 2, so the sum is 2; the saved 1 would have
  // made it 3.
  EXPECT_EQ(constants.GetValue(), 2);
}

TEST(FunctionProxies, ForwardAndFallBackToTheSharedDefaults)
{
  CFunctionProxy proxy(new TFunction<&FL::Square>(), true);
  EXPECT_EQ(proxy.Evaluate(3), 9);
  // The true passed with null is dropped: owning the shared identity would lead to its deletion.
  proxy.SetFunction(nullptr, true);
  EXPECT_EQ(proxy.GetFunction(), &FL::IdentityInstance());
  EXPECT_FALSE(proxy.OwnsFunction());

  proxy.SetFunction(new TFunction<&FL::Square>(), true);
  auto changes = IncrementalStream();
  EXPECT_TRUE(proxy.DeSerializeFrom(changes));
  EXPECT_EQ(proxy.Evaluate(3), 9);
  // Unlike the incremental stream, a plain one without the value replaces the function: Square
  // gives way to the shared identity.
  CMemDataObject empty;
  EXPECT_FALSE(proxy.DeSerializeFrom(empty));
  EXPECT_EQ(proxy.GetFunction(), &FL::IdentityInstance());

  CMemDataObject nullValue;
  nullValue.WriteObject("value", Serialization::CTypeSerializer(nullptr));
  CBinaryFunctionProxy binary(new TBinaryFunction<&FL::Product>(), true);
  EXPECT_FALSE(binary.DeSerializeFrom(nullValue));
  EXPECT_EQ(binary.GetFunction(), &FL::AverageInstance());
  EXPECT_EQ(binary.Evaluate(2, 4), 3);

  CBinaryFunctionComposition composition(new TFunction<&FL::Square>(), new TBinaryFunction<&FL::Sum>(), true);
  // The binary function runs first and its result goes through the other: (1 + 2) squared is 9.
  EXPECT_EQ(composition.Evaluate(1, 2), 9);
  CMemDataObject saved;
  ASSERT_TRUE(composition.SerializeTo(saved));
  CBinaryFunctionComposition loaded;
  EXPECT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_EQ(loaded.Evaluate(1, 2), 9);
  saved.WriteObject("function", Serialization::CTypeSerializer(nullptr));
  EXPECT_FALSE(loaded.DeSerializeFrom(saved));
  // Sum still loads while the function becomes the identity, so the result is 1 + 2 = 3, written
  // here as 1.5 * 2.
  EXPECT_EQ(loaded.Evaluate(1, 2), 1.5 * 2);
}

// Counts its own destruction in a variable of the caller, which must outlive the last proxy
// sharing the function.
class CCountedFunction : public CConstantFunction
{
public:
  explicit CCountedFunction(double value, int& deletions) : CConstantFunction(value), m_deletions(deletions) {}
  ~CCountedFunction() override { ++m_deletions; }

private:
  int& m_deletions;
};

TEST(CFunctionMTRefCountProxy, CopiesShareOneFunctionDeletedOnce)
{
  int deletions = 0;
  // Three proxies hold one function. The one that received it goes first, so the function's life
  // hangs on the number of holders left and not on that proxy.
  auto* proxy = new CFunctionMTRefCountProxy(new CCountedFunction(5, deletions));
  IFunction* first = proxy->Clone();
  IFunction* second = proxy->Clone();
  EXPECT_EQ(dynamic_cast<CFunctionMTRefCountProxy*>(second)->GetFunction(), proxy->GetFunction());
  delete proxy;
  delete first;
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(second->Evaluate(0), 5);
  delete second;
  EXPECT_EQ(deletions, 1);

  CFunctionMTRefCountProxy empty;
  EXPECT_EQ(empty.Evaluate(1), 0);
  CMemDataObject saved;
  ASSERT_TRUE(empty.SerializeTo(saved));
  EXPECT_FALSE(empty.DeSerializeFrom(CMemDataObject()));
}

TEST(CFunctionMTRefCountProxy, LoadingDetachesFromEarlierCopies)
{
  CFunctionMTRefCountProxy proxy(new CConstantFunction(1));
  const std::unique_ptr<IFunction> earlier(proxy.Clone());
  CMemDataObject data;
  ASSERT_TRUE(CFunctionMTRefCountProxy(new CConstantFunction(7)).SerializeTo(data));
  // The load gives this proxy a new function instead of changing the shared one, so the earlier
  // copy goes on answering 1.
  EXPECT_TRUE(proxy.DeSerializeFrom(data));
  EXPECT_EQ(proxy.Evaluate(0), 7);
  EXPECT_EQ(earlier->Evaluate(0), 1);

  // An incremental stream without "value" keeps the shared function.
  auto changes = IncrementalStream();
  EXPECT_TRUE(proxy.DeSerializeFrom(changes));
  EXPECT_EQ(proxy.Evaluate(0), 7);
}

} // namespace
} // namespace Korva::Math
