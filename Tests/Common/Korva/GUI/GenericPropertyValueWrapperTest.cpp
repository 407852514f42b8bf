/*
 * Checks how a property value holds a math function of one or two variables: it shares the
 * function with its clones, writes it to a data object and builds it again from there. The tests
 * reach the function through GetInterface with an interface id, or through GetFunction where the
 * object itself matters. What a read does depends on the data object: a plain one replaces or
 * empties the value, while an incremental one changes only what it contains.
 */
#include "Korva/GUI/GenericPropertyValueWrapper.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"

#include "Support/IncrementalStreamView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Korva::DataModel::Objects {
namespace {
using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;

// The cast fits only because the same interface id is passed to the factory, so the two must
// change together. The caller owns the result and has to test it for null before use.
std::unique_ptr<IDynamicPropertyValue> Created(const char* classId)
{
  return std::unique_ptr<IDynamicPropertyValue>(
    static_cast<IDynamicPropertyValue*>(Runtime::CreateObject(classId, IDynamicPropertyValue::GetInterfaceId())));
}

// Gives -1.0 when the value holds no function, so a test that expects a constant such as 2.5 fails
// instead of dereferencing null.
double ValueOf(const IDynamicPropertyValue& value, double x)
{
  const auto* function = static_cast<const Math::IFunction*>(value.GetInterface(Math::IFunction::GetInterfaceId()));
  return function != nullptr ? function->Evaluate(x) : -1.0;
}

TEST(GenericPropertyValueWrapper, ClonesShareTheFunctionAndCompareEqual)
{
  CFunctionPropertyValue value;
  // The value takes over the raw pointer; the deletion-counting test below shows that its last
  // holder deletes it.
  value.SetFunction(new Math::CConstantFunction(3));
  const std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
  EXPECT_TRUE(clone->IsEqual(value));
  // Compares addresses: the clone hands out the very object the value holds, not an equal copy.
  EXPECT_EQ(clone->GetInterface(Math::IFunction::GetInterfaceId()), value.GetFunction());
  EXPECT_TRUE(CFunctionPropertyValue().IsEqual(CFunctionPropertyValue()));
  EXPECT_FALSE(value.IsEqual(CBinaryFunctionPropertyValue()));
  CBinaryFunctionPropertyValue surface;
  // No function has been set, so even the matching id gives null. A null id is accepted and gives
  // null too.
  EXPECT_EQ(surface.GetInterface(Math::IBinaryFunction::GetInterfaceId()), nullptr);
  EXPECT_EQ(surface.GetInterface(nullptr), nullptr);
}

// Both saved forms: the binary memory object and the XML document.
TEST(GenericPropertyValueWrapper, SavesAndReadsBackThroughBothDataObjects)
{
  CFunctionPropertyValue curve;
  curve.SetFunction(new Math::CConstantFunction(2.5));
  {
    CMemDataObject data;
    ASSERT_TRUE(curve.SerializeTo(data));
    const std::unique_ptr<IDynamicPropertyValue> read = Created(CFunctionPropertyValue::GetClassId());
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->DeSerializeFrom(data));
    // The function read back gives the same 2.5, yet IsEqual is false below: equality follows the
    // shared function object, not the numbers it yields.
    EXPECT_EQ(ValueOf(*read, 0), 2.5);
    EXPECT_FALSE(read->IsEqual(curve)); // a new function object
  }
  {
    CXmlDataObject document("Root", 0);
    ASSERT_TRUE(curve.SerializeTo(document));
    char* text = nullptr;
    ASSERT_TRUE(document.SaveToString(text));
    // SaveToString hands over an array that the caller must release with delete[]. The owner is
    // made before the next assertion, which could leave the test early.
    const std::unique_ptr<char[]> owner(text);
    CXmlDataObject loaded("Root", 0);
    ASSERT_TRUE(loaded.LoadFromString(text, std::string(text).size()));
    CFunctionPropertyValue read;
    ASSERT_TRUE(read.DeSerializeFrom(loaded));
    EXPECT_EQ(ValueOf(read, 1), 2.5);
  }
  CBinaryFunctionPropertyValue surface;
  surface.SetFunction(new Math::CConstantBinaryFunction(4));
  CMemDataObject data;
  ASSERT_TRUE(surface.SerializeTo(data));
  const std::unique_ptr<IDynamicPropertyValue> read = Created(CBinaryFunctionPropertyValue::GetClassId());
  ASSERT_NE(read, nullptr);
  ASSERT_TRUE(read->DeSerializeFrom(data));
  const auto* function =
    static_cast<const Math::IBinaryFunction*>(read->GetInterface(Math::IBinaryFunction::GetInterfaceId()));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->Evaluate(1, 2), 4);
}

TEST(GenericPropertyValueWrapper, MissingObjectEmptiesUnlessIncremental)
{
  CFunctionPropertyValue value;
  value.SetFunction(new Math::CConstantFunction(1));
  Serialization::CIncrementalMemDataObject changes(nullptr, /*incremental=*/true, nullptr);
  // False reports that no object was found. In an incremental read that means nothing changed, so
  // the constant 1 stays.
  EXPECT_FALSE(value.DeSerializeFrom(changes));
  EXPECT_EQ(ValueOf(value, 0), 1.0); // an unchanged copy
  CMemDataObject empty;
  // Here the data stands for the whole state, so the same absence drops the function, although the
  // result is false again.
  EXPECT_FALSE(value.DeSerializeFrom(empty));
  EXPECT_EQ(value.GetFunction(), nullptr);
  // A saved empty value reads back empty.
  CMemDataObject saved;
  ASSERT_TRUE(value.SerializeTo(saved));
  CFunctionPropertyValue other;
  other.SetFunction(new Math::CConstantFunction(5));
  // True this time, unlike the read from the empty object: the data states that there is no
  // function, so the constant 5 gives way to null.
  EXPECT_TRUE(other.DeSerializeFrom(saved));
  EXPECT_EQ(other.GetFunction(), nullptr);
}

// A constant curve that counts its deletions.
class CCountedFunction : public Math::CConstantFunction
{
public:
  explicit CCountedFunction(int& deletions) : Math::CConstantFunction(4), m_deletions(deletions) {}
  ~CCountedFunction() override { ++m_deletions; }

private:
  // Refers to the test's counter, which must outlive the function. The test declares it before the
  // holders, so it is destroyed after them.
  int& m_deletions;
};

TEST(GenericPropertyValueWrapper, TheLastOfAValueAndItsClonesDeletesTheFunctionOnce)
{
  int deletions = 0;
  auto value = std::make_unique<CFunctionPropertyValue>();
  value->SetFunction(new CCountedFunction(deletions));
  std::unique_ptr<IDynamicPropertyValue> first(value->Clone());
  // Cloned from a clone, so three holders share one function and the count must stay at 0 until
  // the third is gone.
  std::unique_ptr<IDynamicPropertyValue> second(first->Clone());
  value.reset();
  first.reset();
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(ValueOf(*second, 0), 4.0);
  second.reset();
  EXPECT_EQ(deletions, 1);
}

// Incremental content without a type updates a copy of the current
// function: its class stays, its content changes, and the holder the value
// shared with a clone is left as it was.
TEST(GenericPropertyValueWrapper, IncrementalContentUpdatesACopyOfTheFunction)
{
  class CContentOnly : public Serialization::ISerialize
  {
  public:
    // Writes the not-null flag and the content 9 but no type entry. The content's name is derived
    // from the type id of the same class as the function being updated, so the reader can find it.
    bool SerializeTo(Serialization::IWriteDataStream& level) const override
    {
      const Math::CConstantFunction content(9);
      return level.WriteBool("isNull", false) &&
             level.WriteObject(Serialization::CTypeSerializer::ContentName(content.GetTypeId()).c_str(), content);
    }
  };
  CFunctionPropertyValue value;
  value.SetFunction(new Math::CConstantFunction(1));
  const std::unique_ptr<IDynamicPropertyValue> clone(value.Clone());
  CMemDataObject changes;
  ASSERT_TRUE(changes.WriteObject("object", CContentOnly()));
  EXPECT_TRUE(value.DeSerializeFrom(Testing::CIncrementalStreamView(changes)));
  EXPECT_EQ(ValueOf(value, 0), 9.0);
  EXPECT_NE(dynamic_cast<const Math::CConstantFunction*>(value.GetFunction()), nullptr);
  // Had the shared function been changed in place, the clone would give 9 as well.
  EXPECT_EQ(ValueOf(*clone, 0), 1.0);
  EXPECT_FALSE(value.IsEqual(*clone));
}

} // namespace
} // namespace Korva::DataModel::Objects
