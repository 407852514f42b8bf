/*
 * Tests a resizable vector that stores its elements itself and hands them out as interface
 * pointers. SetCount is reached through ICount and the elements through IVector, so both views
 * must act on the same storage. The count of live shapes shows whether resizing or destruction
 * leaks elements.
 */
#include "Korva/Containers/Vector.h"

#include "Common/Korva/Containers/TestElements.h"

#include <gtest/gtest.h>

using Korva::Containers::ICount;
using Korva::Containers::IVector;
using Korva::Containers::Vector;
using Korva::Testing::CShape;
using Korva::Testing::IShape;

TEST(VectorTest, SetCountKeepsTheFirstItemsAndShrinks)
{
  CShape::s_live = 0;
  {
    Vector<IShape, CShape> vector;
    ICount& counted = vector;
    IVector<IShape>& shapes = vector;
    counted.SetCount(3);
    for (int i = 0; i < 3; ++i)
      shapes.GetAt(i)->SetId(i + 1);
    counted.SetCount(5);
    EXPECT_EQ(shapes.GetCount(), 5);
    EXPECT_EQ(shapes.GetAt(2)->GetId(), 3);
    EXPECT_EQ(shapes.GetAt(4)->GetId(), 0);

    counted.SetCount(2);
    // Shrinking from 5 to 2 gives up storage as well: the capacity follows the count and the three
    // dropped shapes are destroyed.
    EXPECT_EQ(vector.GetItems().GetCapacity(), 2);
    EXPECT_EQ(CShape::s_live, 2);
    const IVector<IShape>& readOnly = vector;
    EXPECT_EQ(readOnly.GetAt(1)->GetId(), 2);
  }
  EXPECT_EQ(CShape::s_live, 0);
}

TEST(VectorTest, PointerItemsAreHandedOutAsTheirObjects)
{
  CShape a(1);
  Vector<IShape, CShape*> pointers;
  pointers.SetCount(2);
  pointers[1] = &a;
  // A new pointer slot starts as null.
  EXPECT_EQ(pointers.GetAt(0), nullptr);
  EXPECT_EQ(pointers.GetAt(1), &a);
}
