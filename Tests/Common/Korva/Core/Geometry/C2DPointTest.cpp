/*
 * Checks which points count as inside a rectangle, including empty and near-overflow ones, and the
 * point and vector operators.
 */
#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/C2DRectangle.h"

#include <gtest/gtest.h>

#include <climits>

using Korva::Core::C2DPoint;
using Korva::Core::C2DRectangle;
using Korva::Core::C2DVector;

TEST(C2DPointTest, IsInRectangleIsHalfOpen)
{
  // With origin 0 and width 10 the covered columns are 0 to 9, so 10 is already outside.
  const C2DRectangle rectangle(0, 0, 10, 10);
  struct
  {
    C2DPoint point;
    bool inside;
  } const cases[] = {
      {{0, 0}, true}, {{9, 9}, true}, {{10, 10}, false}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.point.IsInRectangle(rectangle), c.inside) << c.point.x << ", " << c.point.y;

  // With zero width, no x is both at least 0 and below 0, so even the origin is outside.
  EXPECT_FALSE(C2DPoint(0, 0).IsInRectangle(C2DRectangle(0, 0, 0, 10)));
  // The right edge of a rectangle near the end of the int range does not wrap.
  EXPECT_TRUE(C2DPoint(INT_MAX - 1, 0).IsInRectangle(C2DRectangle(INT_MAX - 5, 0, 10, 1)));
}

TEST(C2DPointTest, Arithmetic)
{
  C2DPoint point(1, 2);
  point += C2DPoint(10, 20);
  point += C2DVector(100, 200);
  EXPECT_EQ(point, C2DPoint(111, 222));
  EXPECT_EQ(point - C2DPoint(11, 22), C2DPoint(100, 200));
  EXPECT_TRUE(point != C2DPoint(111, 0));
  EXPECT_EQ(-C2DVector(3, -4), C2DVector(-3, 4));
}
