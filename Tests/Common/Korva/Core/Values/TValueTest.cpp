/*
 * Checks when a value holder raises its changed event and who owns what it stores, for plain
 * values, text and cloned objects. A counting command is attached to the value's event while the
 * observing object lives, so the tests compare the number of notifications with the sets they
 * made. An equality functor given as a template argument can decide which sets count as changes.
 */
#include "Korva/Core/Values/TValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Korva::Core;

struct CCounter : ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

// Listens to a value's changed event for the lifetime of the test.
template <typename Value>
struct CObserved
{
  CObserved() { value.GetValueChangedEvent().AddListener(changes); }
  ~CObserved() { value.GetValueChangedEvent().RemoveListener(&changes); }
  Value value;
  CCounter changes;
};

enum class EMode
{
  Off,
  On
};

TEST(TValueTest, FirstSetAlwaysNotifiesLaterOnlyChanges)
{
  CObserved<TValue<double>> number;
  number.value.SetValue(0.0); // the default value, but the first set
  EXPECT_EQ(number.changes.count, 1);
  number.value.SetValue(0.0);
  EXPECT_EQ(number.changes.count, 1);
  number.value.SetValue(1.0);
  EXPECT_EQ(number.changes.count, 2);
  EXPECT_EQ(number.value.GetValue(), 1.0);
  EXPECT_TRUE(number.value.IsEqual(1.0));

  CObserved<TValue<bool>> flag;
  flag.value.SetValue(false);
  flag.value.SetValue(false);
  flag.value.SetValue(true);
  // The first false counts because it is the first set, the repeat does not, and true does: 1 + 0
  // + 1 = 2.
  EXPECT_EQ(flag.changes.count, 2);

  CObserved<TValue<EMode>> mode;
  mode.value.SetValue(EMode::Off);
  mode.value.SetValue(EMode::On);
  mode.value.SetValue(EMode::On);
  EXPECT_EQ(mode.changes.count, 2);
}

// Treats values within 0.5 of each other as equal.
struct CoarseEquals
{
  // Both differences are tested so that the order does not matter: 1.0 and 1.2 give -0.2 and 0.2,
  // both below 0.5, while 1.0 and 2.0 give -1.0 and 1.0 and so differ.
  bool operator()(double stored, double value) const { return stored - value < 0.5 && value - stored < 0.5; }
};

TEST(TValueTest, EqualityFunctorDecidesWhatIsAChange)
{
  CObserved<TValue<double, CEventProvider, const CoarseEquals>> coarse;
  coarse.value.SetValue(1.0);
  coarse.value.SetValue(1.2);
  EXPECT_EQ(coarse.changes.count, 1);
  // A set judged equal also leaves the stored value alone, so the next one is compared with 1.0
  // and not with 1.2.
  EXPECT_EQ(coarse.value.GetValue(), 1.0);
  coarse.value.SetValue(2.0);
  EXPECT_EQ(coarse.changes.count, 2);
}

TEST(TValueTest, TextValueKeepsItsOwnCopy)
{
  CObserved<TValue<const char*>> text;
  text.value.SetValue(nullptr); // null on a new value is no change
  EXPECT_EQ(text.changes.count, 0);
  EXPECT_EQ(text.value.GetValue(), nullptr);

  char buffer[] = "gain";
  text.value.SetValue(buffer);
  EXPECT_EQ(text.changes.count, 1);
  EXPECT_NE(text.value.GetValue(), buffer);
  buffer[0] = 'r';
  EXPECT_STREQ(text.value.GetValue(), "gain");

  text.value.SetValue("gain"); // the same text at another address
  EXPECT_EQ(text.changes.count, 1);
  text.value.SetValue(nullptr);
  EXPECT_EQ(text.changes.count, 2);
  EXPECT_EQ(text.value.GetValue(), nullptr);

  // StoreValue replaces the text without notifying, so the count stays at 2.
  text.value.StoreValue("quiet");
  EXPECT_EQ(text.changes.count, 2);
  EXPECT_STREQ(text.value.GetValue(), "quiet");
}

class IFunction
{
public:
  virtual IFunction* Clone() const = 0;
  virtual int Evaluate() const = 0;
  virtual ~IFunction() = default;
};

class CConstantFunction : public IFunction
{
public:
  // Clones must be built through this constructor: the implicit copy constructor would not count
  // them, and the destructor would then take off one too many.
  CConstantFunction(int value, int* alive) : m_value(value), m_alive(alive) { ++*m_alive; }
  ~CConstantFunction() override { --*m_alive; }
  IFunction* Clone() const override { return new CConstantFunction(m_value, m_alive); }
  int Evaluate() const override { return m_value; }

private:
  int m_value;
  int* m_alive;
};

// Equal when both compute the same result; an empty value is never equal.
struct SameResultEquals
{
  bool operator()(const IFunction* stored, const IFunction& value) const
  {
    return stored != nullptr && stored->Evaluate() == value.Evaluate();
  }
};

TEST(TValueTest, ObjectValueStoresAndOwnsAClone)
{
  int alive = 0;
  CConstantFunction three(3, &alive);
  CConstantFunction alsoThree(3, &alive);
  {
    CObserved<TValue<const IFunction&>> byIdentity;
    EXPECT_EQ(byIdentity.value.GetValuePointer(), nullptr);
    byIdentity.value.SetValue(three);
    byIdentity.value.SetValue(three); // a clone is stored, so this is another object
    EXPECT_EQ(byIdentity.changes.count, 2);
    EXPECT_NE(&byIdentity.value.GetValue(), &three);
    EXPECT_EQ(byIdentity.value.GetValue().Evaluate(), 3);

    CObserved<TValue<const IFunction&, CEventProvider, SameResultEquals>> byResult;
    byResult.value.SetValue(three);
    byResult.value.SetValue(alsoThree);
    EXPECT_EQ(byResult.changes.count, 1);
    // The clone from the first set of byIdentity must be gone by now; if it were kept, the count
    // would be 5.
    EXPECT_EQ(alive, 4); // two originals and one clone in each value
  }
  // Both values are destroyed and their clones with them, which leaves the two local originals.
  EXPECT_EQ(alive, 2);
}

} // namespace
