/*
 * Checks function objects that merge several entries into one value, and the mux functions that do
 * the same for a sequence of linked values. A composition passes the argument through its entries
 * in turn, while an operation evaluates its entries at the same argument and folds the results
 * from left to right. The tests follow both through empty slots, cloning, creation by class id,
 * and saving and loading. Ownership is chosen by the constructor's flag: owning aggregates get
 * fresh heap objects, borrowing ones get the address of an object the test keeps.
 */
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Math/Functions/BinaryFunctionsLibrary.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Compositions/CFunctionsComposition.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TFunction.h"
#include "Korva/Math/Compositions/TFunctionsOperation.h"
#include "Korva/Math/Compositions/ValuesMuxFunctions.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Common/Korva/Math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Korva::Math {
namespace {
namespace FL = FunctionsLibrary;
using Serialization::CMemDataObject;

// These helpers return a new object on each call, so the result must go to an owner, here an
// aggregate built with true.
IFunction* Square() { return new TFunction<&FL::Square>(); }
IFunction* Identity() { return new TFunction<&FL::Identity>(); }
IFunction* Constant(double value) { return new CConstantFunction(value); }

// x + 1 as a sum of the identity and the constant 1.
IFunction* PlusOne()
{
  auto* sum = new TFunctionsOperation<&FL::Sum>(2, true);
  sum->SetFunction(0, Identity());
  sum->SetFunction(1, Constant(1));
  return sum;
}

TEST(TNFunctionsAggregate, EvaluatesItsEntriesSkippingNullOnes)
{
  CFunctionsComposition composition(3, true);
  composition.SetFunction(0, Square());
  composition.SetFunction(2, PlusOne());
  // Slot 1 stays null and is passed over: 2 is squared to 4, then PlusOne gives 5.
  EXPECT_EQ(composition.Evaluate(2), 5);
  // Shrinking drops the entries from the end, so only the square is left.
  composition.SetCount(1);
  EXPECT_EQ(composition.GetCount(), 1);
  EXPECT_EQ(composition.Evaluate(2), 4);

  TFunctionsOperation<&FL::Difference> difference(3, true);
  difference.SetFunction(0, Square());
  difference.SetFunction(1, Identity());
  difference.SetFunction(2, Constant(1));
  EXPECT_EQ(difference.Evaluate(3), 5);
  difference.SetFunction(0, nullptr);
  // An empty first slot does not make the next entry the starting value: the result is 0 - 3 - 1 =
  // -4, not 3 - 1 = 2.
  EXPECT_EQ(difference.Evaluate(3), -4);

  TFunctionsOperation<&FL::Division> division(2, true);
  division.SetFunction(0, Constant(1));
  division.SetFunction(1, Identity());
  EXPECT_EQ(division.Evaluate(0), std::numeric_limits<double>::infinity());

  // The clone is taken after slot 0 was emptied, so it must carry the empty slot over as well to
  // give -4.
  const std::unique_ptr<IFunction> clone(difference.Clone());
  EXPECT_EQ(clone->Evaluate(3), -4);
}

TEST(TNFunctionsAggregate, FactoryMadeAggregatesAreEmpty)
{
  const char* ids[] = {CFunctionsComposition::GetClassId(), TFunctionsOperation<&FL::Sum>::GetClassId(),
                       TFunctionsOperation<&FL::Difference>::GetClassId(),
                       TFunctionsOperation<&FL::Product>::GetClassId(),
                       TFunctionsOperation<&FL::Division>::GetClassId()};
  for (const char* id : ids)
  {
    // CreateObject's result is cast to the same interface whose id was asked for; the two must
    // agree, since static_cast checks nothing.
    std::unique_ptr<IFunction> made(static_cast<IFunction*>(Runtime::CreateObject(id, IFunction::GetInterfaceId())));
    ASSERT_NE(made, nullptr) << id;
    // With no entries a composition returns its argument, 7, while the operations return 0, the
    // product and the quotient included.
    EXPECT_EQ(made->Evaluate(7), id == ids[0] ? 7 : 0) << id;
  }
}

TEST(TNFunctionsAggregate, SavesAndLoadsItsEntries)
{
  CFunctionsComposition composition(2, true);
  composition.SetFunction(0, Square());
  composition.SetFunction(1, PlusOne());
  CMemDataObject data;
  ASSERT_TRUE(composition.SerializeTo(data));
  int count = 0;
  // The count lies one level down, inside the "functions" object, so it takes a reader of its own.
  // The reader holds a reference and so fills the count declared above.
  struct CountReader : Serialization::IDeSerialize
  {
    int& count;
    explicit CountReader(int& c) : count(c) {}
    bool DeSerializeFrom(const Serialization::IReadDataStream& s) override { return s.ReadInt("itemCount", count); }
  } countReader(count);
  ASSERT_TRUE(data.ReadObject("functions", countReader));
  EXPECT_EQ(count, 2);

  CFunctionsComposition loaded;
  ASSERT_TRUE(loaded.DeSerializeFrom(data));
  // The loaded entries were created by the load itself, so the aggregate has to own them.
  EXPECT_TRUE(loaded.OwnsFunctions());
  EXPECT_EQ(loaded.GetCount(), 2);
  EXPECT_EQ(loaded.Evaluate(3), 10);

  // A second load of the same data updates the entries in place.
  const IFunction* first = loaded.GetFunction(0);
  ASSERT_TRUE(loaded.DeSerializeFrom(data));
  // An unchanged address shows that the entry was reused, not deleted and made again.
  EXPECT_EQ(loaded.GetFunction(0), first);

  CMemDataObject empty;
  // Complete data without the "functions" object fails the load and also clears the old entries,
  // after which the composition returns its argument.
  EXPECT_FALSE(loaded.DeSerializeFrom(empty));
  EXPECT_EQ(loaded.GetCount(), 0);
  EXPECT_EQ(loaded.Evaluate(3), 3);
}

TEST(TNFunctionsAggregate, RefusesHostileCountsAndKeepsBorrowedEntries)
{
  // A count far beyond the saved items: nothing is sized by it, the load fails.
  CMemDataObject level;
  level.WriteInt("itemCount", 0x7fffffff);
  level.WriteObject("item0", Serialization::CTypeSerializer(nullptr));
  CMemDataObject data;
  data.WriteObject("functions", Testing::CPlainLevel(level));
  TFunctionsOperation<&FL::Sum> sum(1, true);
  sum.SetFunction(0, Constant(2));
  EXPECT_FALSE(sum.DeSerializeFrom(data));
  // The constant set before the load is gone too: a failed load leaves no entries, neither old nor
  // half read.
  EXPECT_EQ(sum.GetCount(), 0);

  // An incremental load into borrowed entries works on private clones.
  CConstantFunction shared(4);
  // The flag false means borrowed entries. Both slots hold the address of one stack object, which
  // the aggregate must neither delete nor change.
  TFunctionsOperation<&FL::Product> product(2, false);
  product.SetFunction(0, &shared);
  product.SetFunction(1, &shared);
  Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  // Incremental data may be empty and still load, unlike the complete data above, since what is
  // absent counts as unchanged.
  EXPECT_TRUE(product.DeSerializeFrom(changes));
  EXPECT_TRUE(product.OwnsFunctions());
  EXPECT_NE(product.GetFunction(0), &shared);
  // Both clones keep the value 4, so the product is 4 * 4 = 16.
  EXPECT_EQ(product.Evaluate(0), 16);
  EXPECT_EQ(shared.GetValue(), 4);
}

// A linked value that stays as constructed. The event has to exist for the interface, but nothing
// here raises it.
class CValue : public Core::TIConstValue<double>
{
public:
  explicit CValue(double value) : m_value(value) {}
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  double GetValue() const override { return m_value; }

private:
  double m_value;
  Core::CEventProvider m_changed;
};

// Iterates over values it owns, so a pointer from GetCurrent is good only while this object lives.
// It stands on the first value from construction on, and Start goes back there even after Close.
class CValues : public ValuesIterator
{
public:
  explicit CValues(std::initializer_list<double> values)
  {
    for (double v : values)
      m_values.push_back(std::make_unique<CValue>(v));
  }
  // Next has no bound of its own, so the test is >= rather than ==: an index moved past the end
  // still counts as done, and GetCurrent then returns null instead of reading outside the vector.
  bool IsDone() const override { return m_index >= m_values.size(); }
  void Close() override { m_index = m_values.size(); }
  void Start() override { m_index = 0; }
  void Next() override { ++m_index; }
  const Core::TIConstValue<double>* GetCurrent() const override
  {
    return IsDone() ? nullptr : m_values[m_index].get();
  }

private:
  std::vector<std::unique_ptr<CValue>> m_values;
  std::size_t m_index = 0;
};

TEST(ValuesMuxFunctions, CombineTheLinkedValues)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    const char* name;
    ValuesMuxFunction mux;
    // The array behind each braced list lives as long as cases, because the list initializes a
    // member of it directly; copying a Case would not extend that lifetime.
    std::initializer_list<double> values;
    // Ordering and equality tests give 1 or 0, and 1 when there is no pair to compare. NaN is left
    // out of the maximum, but makes an ordering false: 1, NaN, 3 is not increasing.
    double expected;
  } cases[] = {
      {"mean 1 2 6", &FL::MuxMean, {1, 2, 6}, 3},
      {"mean none", &FL::MuxMean, {}, 0},
      {"-max 1 5", &FL::MuxNegatedMax, {1, 5}, -5},
      {"max NaN kept out", &FL::MuxMax, {1, nan, 3}, 3},
      {"min", &FL::MuxMin, {4, -2, 3}, -2},
      {"-min", &FL::MuxNegatedMin, {4, -2, 3}, 2},
      {"-mean", &FL::MuxNegatedMean, {1, 3}, -2},
      {"< 1 2 2", &FL::MuxIncreasing, {1, 2, 2}, 0},
      {"<= 1 2 2", &FL::MuxNonDecreasing, {1, 2, 2}, 1},
      {"< 7", &FL::MuxIncreasing, {7}, 1},
      {"<= 7", &FL::MuxNonDecreasing, {7}, 1},
      {"< none", &FL::MuxIncreasing, {}, 1},
      {"= 4 4 4", &FL::MuxEqual, {4, 4, 4}, 1},
      {"= 4 4 5", &FL::MuxEqual, {4, 4, 5}, 0},
      {"> 3 2 1", &FL::MuxDecreasing, {3, 2, 1}, 1},
      {">= 3 3 4", &FL::MuxNonIncreasing, {3, 3, 4}, 0},
      {"< with NaN", &FL::MuxIncreasing, {1, nan, 3}, 0},
  };
  for (const Case& c : cases)
  {
    CValues values(c.values);
    EXPECT_EQ(c.mux(values), c.expected) << c.name;
  }
  // The sign is read with signbit because -0.0 == 0.0 holds, so a comparison with 0 could not tell
  // them apart.
  CValues none({});
  EXPECT_TRUE(std::signbit(FL::MuxNegatedMax(none)));
}

} // namespace
} // namespace Korva::Math
