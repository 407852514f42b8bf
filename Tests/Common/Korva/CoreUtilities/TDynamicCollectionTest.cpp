/*
 * Checks a growing collection that creates its items itself and shows them through an interface
 * vector of pointers. GetItem gives a reference to an item and GetAt a pointer to the same one, so
 * a change made through one is seen through the other.
 */
#include "Korva/CoreUtilities/TDynamicCollection.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using Korva::Containers::IConstVector;
using Korva::Containers::IVector;
using Korva::CoreUtilities::TDynamicCollection;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

TEST(TDynamicCollectionTest, ItemsAreSeenThroughTheirInterface)
{
  CShape::s_live = 0;
  {
    TDynamicCollection<CShape, IShape> collection;
    IVector<IShape>& shapes = collection;
    EXPECT_EQ(shapes.GetCount(), 0);
    collection.SetSize(2);
    collection.GetItem(0).SetId(4);
    shapes.GetAt(1)->SetId(5);
    EXPECT_EQ(collection.GetItem(1).GetId(), 5);

    // Growth beyond the capacity keeps the items.
    collection.SetSize(6);
    EXPECT_EQ(shapes.GetAt(0)->GetId(), 4);
    EXPECT_EQ(shapes.GetAt(1)->GetId(), 5);

    TDynamicCollection<CShape, IShape> copy(collection);
    EXPECT_EQ(copy.GetCount(), 6);
    EXPECT_EQ(copy.GetAt(1)->GetId(), 5);
    // The copy has items of its own, so the same index leads to another object.
    EXPECT_NE(copy.GetAt(1), shapes.GetAt(1));
  }
  EXPECT_EQ(CShape::s_live, 0);
}

TEST(TDynamicCollectionTest, ReadOnlyAndNonCopyingForms)
{
  using CNonCopying = Korva::Core::TNCDynamicVector<CShape, Korva::Core::CStepGrowthStrategy>;
  // The third argument limits the interface to reading, and the fourth swaps in storage that
  // cannot be copied. The collection then loses its copy constructor too, which the assertion
  // below checks at compile time.
  TDynamicCollection<CShape, IShape, IConstVector<IShape>, CNonCopying> collection;
  collection.SetSize(3);
  collection.GetItem(2).SetId(9);
  const IConstVector<IShape>& shapes = collection;
  EXPECT_EQ(shapes.GetCount(), 3);
  EXPECT_EQ(shapes.GetAt(2)->GetId(), 9);
  static_assert(!std::is_copy_constructible_v<decltype(collection)>);
}
