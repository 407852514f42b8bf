/*
 * Tests vectors that hand out values through a separate holder type: plain numbers and texts,
 * reference-counted items, and pointers to objects kept elsewhere. For counted items the tests
 * follow two numbers, the item's own reference count and CShape::s_live, which falls when an
 * item's last reference goes and its shape is deleted. Each test that reads s_live sets it to 0
 * first, because the counter is shared by the whole program.
 */
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Containers/ValueVector.h"
#include "Korva/Core/Lifetime/RefCountItem.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using Korva::Containers::IValueVector;
using Korva::Containers::TPointersValueVector;
using Korva::Containers::ValueVector;
using Korva::Core::IRefCountItem;
using Korva::Core::RefCountItem;
using Korva::Core::RefCountItemPtr;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

namespace {

using CShapeItem = IRefCountItem<const IShape&>;
using CShapeValues = ValueVector<CShapeItem&, RefCountItemPtr<const IShape&>>;

// Items are made with one reference, held here until Drop; the vector's
// references come on top.
CShapeItem* MakeItem(int id)
{
  return new RefCountItem<const IShape&>(new CShape(id));
}

} // namespace

TEST(ValueVectorTest, NumbersKeepTheirValuesAcrossGrowth)
{
  ValueVector<double, double> values;
  IValueVector<double>& vector = values;
  vector.SetCount(2);
  vector.SetValue(0, 1.5);
  vector.SetValue(1, -2.0);
  vector.SetCount(4);
  EXPECT_EQ(vector.GetCount(), 4);
  EXPECT_EQ(vector.GetValue(0), 1.5);
  EXPECT_EQ(vector.GetValue(1), -2.0);
  // New storage comes with empty slots.
  EXPECT_EQ(vector.GetValue(3), 0.0);
  vector.SetCount(1);
  EXPECT_EQ(vector.GetValue(0), 1.5);

  ValueVector<const char*, const char*> texts;
  texts.SetCount(3);
  EXPECT_EQ(texts.GetValue(2), nullptr);
}

TEST(ValueVectorTest, SetValueHoldsOneReferenceOnTheNewItemAndReleasesTheOld)
{
  CShape::s_live = 0;
  CShapeItem* first = MakeItem(1);
  CShapeItem* second = MakeItem(2);
  {
    // The inner scope destroys the vector while first and second are still at hand, so the effect
    // of its destructor can be checked below.
    CShapeValues values;
    values.SetCount(1);
    values.SetValue(0, *first);
    EXPECT_EQ(first->GetRefCount(), 2);

    values.SetValue(0, *second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_EQ(values.GetValue(0).Get().GetId(), 2);

    // Storing the item a slot already holds must not free it in between.
    second->Release();
    // The slot's reference is the only one left here. Taking the new reference before dropping the
    // old one moves the count 1, 2, 1; the other order would reach 0 and delete the item that is
    // being stored.
    values.SetValue(0, values.GetValue(0));
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(CShape::s_live, 2);
  }
  // The vector's destruction released the last reference on the second item.
  EXPECT_EQ(CShape::s_live, 1);
  EXPECT_EQ(first->GetRefCount(), 1);
  first->Release();
  EXPECT_EQ(CShape::s_live, 0);
}

TEST(ValueVectorTest, ReallocationMovesReferencesAndShrinkingReleasesDroppedItems)
{
  CShape::s_live = 0;
  CShapeItem* items[3] = {MakeItem(10), MakeItem(11), MakeItem(12)};
  CShapeValues values;
  values.SetCount(3);
  for (int i = 0; i < 3; ++i)
  {
    values.SetValue(i, *items[i]);
    // Drops the reference from MakeItem, which leaves the vector's as the only one. From here the
    // pointers in items are valid only while the vector still holds the items.
    items[i]->Release();
  }

  values.SetCount(6);
  // A count of 1 after growing from 3 to 6 slots shows that the old storage left no extra
  // reference behind and took none away.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(items[i]->GetRefCount(), 1) << "item " << i;
  // Asks the holder, because GetValue returns a reference in this form and an empty slot has no
  // item to refer to.
  EXPECT_TRUE(values.GetHolders()[5].IsNull());

  // Going from 6 slots to 1 releases items 11 and 12 at once, so s_live falls from 3 to 1.
  values.SetCount(1);
  EXPECT_EQ(CShape::s_live, 1);
  EXPECT_EQ(values.GetValue(0).Get().GetId(), 10);
  values.SetCount(0);
  EXPECT_EQ(CShape::s_live, 0);
}

TEST(ValueVectorTest, PointerFormReadsEmptySlotsAsNull)
{
  CShape::s_live = 0;
  {
    // With a pointer as value type, null can stand for an empty slot, both when reading and when
    // storing.
    ValueVector<CShapeItem*, RefCountItemPtr<const IShape&>> values;
    values.SetCount(2);
    EXPECT_EQ(values.GetValue(1), nullptr);
    CShapeItem* item = MakeItem(4);
    values.SetValue(1, item);
    item->Release();
    EXPECT_EQ(values.GetValue(1)->Get().GetId(), 4);
    // Storing null releases the slot's reference, which is the last one after item->Release(), so
    // the shape is deleted.
    values.SetValue(1, nullptr);
    EXPECT_EQ(CShape::s_live, 0);
  }
}

TEST(TPointersValueVectorTest, ValuesAreThePointedObjects)
{
  CShape a(1);
  CShape b(2);
  TPointersValueVector<IShape, const IShape&> shapes;
  EXPECT_EQ(shapes.GetCount(), 0);
  shapes.GetPointers().SetSize(2);
  shapes.GetPointers()[0] = &a;
  shapes.GetPointers()[1] = &b;
  EXPECT_EQ(shapes.GetValue(1).GetId(), 2);
  EXPECT_EQ(&shapes.GetValue(0), &a);

  const char* texts[] = {"one", "two"};
  TPointersValueVector<const char*, const char*> names;
  names.GetPointers().SetSize(1);
  names.GetPointers()[0] = &texts[1];
  // Growing from one pointer to two must keep the first, which still has to read "two" below.
  names.GetPointers().SetSize(2);
  names.GetPointers()[1] = &texts[0];
  EXPECT_STREQ(names.GetValue(0), "two");
  EXPECT_STREQ(names.GetValue(1), "one");
}
