/*
 * Checks a collection that owns the objects in its slots and shows them through an interface
 * vector. The static count of live shapes tells whether items are deleted, and at the right
 * moment.
 */
#include "Korva/CoreUtilities/TCollection.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using Korva::Containers::IConstVector;
using Korva::Containers::IVector;
using Korva::CoreUtilities::TCollection;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

TEST(TCollectionTest, OwnsItsItemsAndDeletesThemOnce)
{
  CShape::s_live = 0;
  {
    TCollection<CShape, IShape> empty;
    EXPECT_EQ(empty.GetCount(), 0);

    TCollection<CShape, IShape> collection(3);
    collection.SetItem(0, new CShape(1));
    collection.SetItem(2, new CShape(3));
    const IConstVector<IShape>& shapes = collection;
    EXPECT_EQ(shapes.GetCount(), 3);
    // Slot 1 was never filled: it reads as null but counts towards the size.
    EXPECT_EQ(shapes.GetAt(1), nullptr);
    EXPECT_EQ(shapes.GetAt(2)->GetId(), 3);

    // Replacing deletes the old item; storing the same item again does not.
    collection.SetItem(0, new CShape(10));
    // Deleting the old item without comparing first would leave the slot pointing at a dead
    // object.
    collection.SetItem(0, collection.GetItem(0));
    // The shapes with ids 10 and 3 are alive; id 1 was deleted on replacement.
    EXPECT_EQ(CShape::s_live, 2);
    EXPECT_EQ(shapes.GetAt(0)->GetId(), 10);

    // A smaller count deletes the cut items; a larger one adds empty slots.
    collection.SetCount(1);
    EXPECT_EQ(CShape::s_live, 1);
    collection.SetCount(4);
    EXPECT_EQ(collection.GetItem(3), nullptr);
    EXPECT_EQ(shapes.GetAt(0)->GetId(), 10);
  }
  EXPECT_EQ(CShape::s_live, 0);

  // With IVector as its interface, items can be changed through it as well.
  TCollection<CShape, IShape, IVector<IShape>> writable(1);
  writable.SetItem(0, new CShape(2));
  IVector<IShape>& shapes = writable;
  shapes.GetAt(0)->SetId(20);
  EXPECT_EQ(writable.GetItem(0)->GetId(), 20);
}
