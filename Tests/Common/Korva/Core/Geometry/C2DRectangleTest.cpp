#include "Korva/Core/Geometry/C2DRectangle.h"

#include <gtest/gtest.h>

#include <climits>

using Korva::Core::C2DPoint;
using Korva::Core::C2DRectangle;
using Korva::Core::C2DSize;
using Korva::Core::C2DVector;

namespace {

struct CRectangleCase
{
  C2DRectangle self;
  C2DRectangle other;
  C2DRectangle expected;
};

} // namespace

namespace Korva::Core {
// Readable failure messages; internal linkage so other tests may print
// rectangles their own way.
static void PrintTo(const C2DRectangle& r, std::ostream* os)
{
  *os << "(" << r.GetX() << ", " << r.GetY() << ", " << r.GetWidth() << ", " << r.GetHeight() << ")";
}
} // namespace Korva::Core

TEST(C2DRectangleTest, CornerConstructorCountsBothCornersInclusive)
{
  EXPECT_EQ(C2DRectangle(C2DPoint(1, 1), C2DPoint(1, 1)).GetSize(), C2DSize(1, 1));
  EXPECT_EQ(C2DRectangle(C2DPoint(2, 3), C2DPoint(11, 5)), C2DRectangle(2, 3, 10, 3));
}

TEST(C2DRectangleTest, GetIntersection)
{
  const CRectangleCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      // Disjoint: the origin is the computed one, the extents clamp to 0.
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      // Touching edges share no pixel.
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}},
      // Edges beyond the int range must not wrap around.
      {{INT_MAX - 5, 0, 10, 10}, {0, 0, INT_MAX, 10}, {INT_MAX - 5, 0, 5, 10}},
  };
  for (const CRectangleCase& c : cases)
  {
    EXPECT_EQ(c.self.GetIntersection(c.other), c.expected);
    EXPECT_EQ(c.other.GetIntersection(c.self), c.expected);
  }
}

TEST(C2DRectangleTest, Subtract)
{
  const CRectangleCase cases[] = {
      // Spanned vertically: the part left or right of other remains.
      {{0, 0, 10, 10}, {5, -5, 10, 20}, {0, 0, 5, 10}},
      {{0, 0, 10, 10}, {-5, -5, 10, 20}, {5, 0, 5, 10}},
      // Spanned horizontally: the part above or below other remains.
      {{0, 0, 10, 10}, {-1, 6, 12, 4}, {0, 0, 10, 6}},
      {{0, 0, 10, 10}, {0, 0, 10, 3}, {0, 3, 10, 7}},
      // Other inside, or crossing the middle: what would remain is not one rectangle.
      {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {-5, 4, 20, 2}, {0, 0, 10, 10}},
      // Other touching the bottom edge from outside covers nothing.
      {{0, 0, 10, 10}, {0, 10, 10, 5}, {0, 0, 10, 10}},
      // Fully covered: empty.
      {{0, 0, 10, 10}, {-1, -1, 12, 12}, {0, 11, 10, 0}},
      // Disjoint.
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 10, 10}},
  };
  for (const CRectangleCase& c : cases)
  {
    C2DRectangle result = c.self;
    result.Subtract(c.other);
    EXPECT_EQ(result, c.expected) << "subtracting (" << c.other.GetX() << ", " << c.other.GetY() << ", "
                                  << c.other.GetWidth() << ", " << c.other.GetHeight() << ")";
  }
}

TEST(C2DRectangleTest, FullyCoveredRectangleBecomesEmpty)
{
  C2DRectangle rectangle(0, 0, 10, 10);
  rectangle.Subtract(C2DRectangle(0, 0, 10, 10));
  EXPECT_TRUE(rectangle.IsEmpty());
}

TEST(C2DRectangleTest, NormalizeKeepsTheCoveredPixels)
{
  C2DRectangle rectangle(10, 20, -4, -6);
  rectangle.Normalize();
  EXPECT_EQ(rectangle, C2DRectangle(6, 14, 4, 6));

  C2DRectangle positive(1, 2, 3, 4);
  positive.Normalize();
  EXPECT_EQ(positive, C2DRectangle(1, 2, 3, 4));
}

TEST(C2DRectangleTest, OffsetMovesOnlyThePosition)
{
  C2DRectangle rectangle(1, 2, 3, 4);
  rectangle.Offset(C2DVector(-5, 7));
  EXPECT_EQ(rectangle, C2DRectangle(-4, 9, 3, 4));
}
