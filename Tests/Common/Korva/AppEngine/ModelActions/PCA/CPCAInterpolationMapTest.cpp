// The map of the first two components: the triangulation is Delaunay (and
// the same as scipy's), synthesis at an item gives the item back, projection
// after synthesis gives the point back, and degenerate sets give the Part's
// results without NaN.

#include "Korva/AppEngine/ModelActions/PCA/CDelaunayTriangulation.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"

#include "PCAReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace Korva::AppEngine::ModelActions {
namespace {
using Testing::Triangle;

// Brings a flat index list into a form that ignores the order of the triangles and of their
// corners: 5, 2, 9 and 9, 5, 2 both become 2, 5, 9. Without this, two equal triangulations could
// compare as different.
std::set<Triangle> SortedTriangles(const std::vector<uint64_t>& list)
{
  std::set<Triangle> triangles;
  for (std::size_t t = 0; t + 2 < list.size(); t += 3)
  {
    Triangle triangle{list[t], list[t + 1], list[t + 2]};
    std::sort(triangle.begin(), triangle.end());
    triangles.insert(triangle);
  }
  return triangles;
}

// Whether some point lies strictly inside some triangle's circumcircle
// (beyond a rounding margin relative to the circle).
bool AnyPointInsideACircumcircle(const std::vector<double>& xy, const std::vector<uint64_t>& triangles)
{
  // Each triangle takes three indices, and point i has its coordinates at 2i and 2i + 1.
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
  {
    const double ax = xy[2 * triangles[t]], ay = xy[2 * triangles[t] + 1];
    const double bx = xy[2 * triangles[t + 1]], by = xy[2 * triangles[t + 1] + 1];
    const double cx = xy[2 * triangles[t + 2]], cy = xy[2 * triangles[t + 2] + 1];
    // Four times the signed area, the divisor of both centre coordinates; it is zero for collinear
    // corners. For (0,0), (1,0), (0,1) it is 2, the centre is (0.5, 0.5) and the radius about
    // 0.707.
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double ux =
        ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
    const double uy =
        ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
    const double radius = std::hypot(ax - ux, ay - uy);
    // The triangle's own corners are tested as well. They lie on the circle, and the 1e-9 margin
    // keeps rounding from counting them as inside.
    for (std::size_t p = 0; p < xy.size() / 2; ++p)
      if (std::hypot(xy[2 * p] - ux, xy[2 * p + 1] - uy) < radius * (1.0 - 1e-9))
        return true;
  }
  return false;
}

// Coordinates as a flat x, y list, twice as many numbers as points. The fixed seed repeats the
// same set on each run.
std::vector<double> RandomPoints(int count, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  std::vector<double> xy(2 * count);
  for (double& value : xy)
    value = coordinate(generator);
  return xy;
}

// Random points practically never put four on one empty circle, so the Delaunay triangulation is
// unique and the two results can be compared as sets. On a regular grid both could be right and
// still differ in the diagonals they choose.
TEST(CDelaunayTriangulation, IsDelaunayAndMatchesScipy)
{
  for (const auto& [count, seed] : {std::pair{3, 1u}, std::pair{7, 2u}, std::pair{40, 3u}, std::pair{300, 4u}})
  {
    SCOPED_TRACE(count);
    const std::vector<double> xy = RandomPoints(count, seed);
    const CDelaunayTriangulation triangulation(xy);
    EXPECT_FALSE(AnyPointInsideACircumcircle(xy, triangulation.GetTriangles()));
    const std::set<Triangle> scipy = Testing::TriangulateWithScipy(xy);
    // Stops here when the reference gave nothing, so that a missing result is not reported as a
    // difference between triangulations.
    ASSERT_FALSE(scipy.empty());
    EXPECT_EQ(SortedTriangles(triangulation.GetTriangles()), scipy);
  }
}

TEST(CDelaunayTriangulation, DegenerateSetsGiveNoTriangle)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> sets = {
      {},
      {0.5, 0.5},
      {0, 0, 1, 1},
      {0, 0, 1, 1, 2, 2, 3, 3},       // collinear
      {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}, // identical
      {0, 0, 1, 0, 0, inf},
      {0, 0, 1, 0, nan, 1},
  };
  for (const std::vector<double>& xy : sets)
    EXPECT_TRUE(CDelaunayTriangulation(xy).GetTriangles().empty()) << xy.size();
  // Duplicates of a triangulated point are left out: only 0..3 appear.
  const std::vector<double> square = {0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0};
  // Points 4 and 5 repeat points 3 and 0. The four corners share one circle, so either diagonal is
  // valid and only the number of triangles is checked. The indices are sorted, so the check of the
  // last one covers all three.
  const std::set<Triangle> triangles = SortedTriangles(CDelaunayTriangulation(square).GetTriangles());
  EXPECT_EQ(triangles.size(), 2u);
  for (const Triangle& triangle : triangles)
    EXPECT_LT(triangle[2], 4u);
}

// Sets the whole table at once instead of adding rows. The update must follow, because the map is
// built from the decomposition.
CPCADataPropertyValue ValueOf(const Eigen::MatrixXd& data)
{
  CPCADataPropertyValue value;
  value.GetModel().SetData(data);
  value.Update();
  return value;
}

// The pad point of each item, as the analysis results give it.
Eigen::MatrixXd PadPoints(const CPCAModel& model)
{
  // The strongest component is the last column, so it gives x and the one before it gives y. With
  // 6 variables these are columns 5 and 4. The table needs at least two variables.
  const Eigen::MatrixXd projections = model.GetNormalizedProjections();
  Eigen::MatrixXd points(projections.rows(), 2);
  points.col(0) = projections.col(projections.cols() - 1);
  points.col(1) = projections.col(projections.cols() - 2);
  return points;
}

// Synthesis and projection are tested as inverses of each other, with the fewest items that span a
// triangle, with and without further components, and with a larger set.
TEST(CPCAInterpolationMap, SynthesisAtAnItemGivesTheItemAndProjectionGivesThePointBack)
{
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> position(0.0, 1.0);
  for (const auto& [items, variables] : {std::pair{3, 2}, std::pair{3, 5}, std::pair{12, 6}})
  {
    SCOPED_TRACE(testing::Message() << items << " x " << variables);
    Eigen::MatrixXd data(items, variables);
    for (Eigen::Index i = 0; i < data.size(); ++i)
      data.data()[i] = position(generator);
    const CPCADataPropertyValue value = ValueOf(data);
    const CPCAInterpolationMap& map = value.GetMap();
    // The map adds four corners to the items, which lets it cover the whole unit square and not
    // only the hull of the items.
    ASSERT_EQ(map.GetPoints().rows(), items + 4);
    const Eigen::MatrixXd pads = PadPoints(value.GetModel());
    std::vector<double> values(variables);
    for (int item = 0; item < items; ++item)
    {
      // Cleared before each synthesis, so values left from the item before cannot pass for a
      // result.
      std::fill(values.begin(), values.end(), 0.0);
      EXPECT_EQ(map.Synthesize(values.data(), pads(item, 0), pads(item, 1)), item);
      for (int k = 0; k < variables; ++k)
        EXPECT_NEAR(values[k], data(item, k), 1e-9);
    }
    // Every point of the unit square lies in a triangle; projecting the
    // synthesised set gives the point back.
    for (double x = 0.0; x <= 1.0; x += 0.125)
      for (double y = 0.0; y <= 1.0; y += 0.125)
      {
        std::fill(values.begin(), values.end(), 0.0);
        const int closest = map.Synthesize(values.data(), x, y);
        ASSERT_GE(closest, 0) << x << ", " << y;
        ASSERT_LT(closest, items);
        double px = 0.0, py = 0.0;
        map.Project(values.data(), px, py);
        EXPECT_NEAR(px, x, 1e-9);
        EXPECT_NEAR(py, y, 1e-9);
      }
    // Outside the square: no triangle, nothing synthesised.
    EXPECT_EQ(map.Synthesize(values.data(), 1.5, 0.5), -1);
    // A point barely below the lower edge is refused too; it is not moved onto the edge.
    EXPECT_EQ(map.Synthesize(values.data(), 0.5, -0.01), -1);
  }
}

TEST(CPCAInterpolationMap, DegenerateSetsGiveThePartsResultsWithoutNaN)
{
  struct SCase
  {
    const char* what;
    Eigen::MatrixXd data;
    // Whether the points span an area, so that the map can synthesise.
    bool triangulated;
  };
  // In the first four tables at least one of the two map components is constant. The corners only
  // combine coordinates of the items, so they lie on the same line or point and add no area.
  Eigen::MatrixXd one(1, 3), collinear(4, 2), identical(3, 3), samePC1(2, 2), twoItems(2, 3);
  one << 0.2, 0.4, 0.6;
  collinear << 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 1.0, 1.0;
  identical.setConstant(0.3);
  samePC1 << 0.2, 0.5, 0.2, 0.5;
  twoItems << 0.1, 0.2, 0.3, 0.9, 0.5, 0.4;
  const SCase cases[] = {
      {"one item", one, false},
      {"collinear items", collinear, false},
      {"identical items", identical, false},
      {"identical items of two variables", samePC1, false},
      // The four corners span a rectangle around the two items.
      {"two items", twoItems, true},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.what);
    const CPCADataPropertyValue value = ValueOf(test.data);
    const CPCAInterpolationMap& map = value.GetMap();
    EXPECT_EQ(map.GetPoints().rows(), test.data.rows() + 4);
    EXPECT_EQ(map.CanSynthesize(), test.triangulated);
    EXPECT_FALSE(map.GetPoints().hasNaN());
    std::vector<double> values(test.data.cols(), 0.0);
    // Without triangles the answer is -1, and the zeroed values must still hold numbers
    // afterwards.
    const int closest = map.Synthesize(values.data(), 0.5, 0.5);
    EXPECT_EQ(closest >= 0, test.triangulated);
    for (double v : values)
      EXPECT_FALSE(std::isnan(v));
    // The start lies away from the origin, so the zeros expected below have to be written by
    // Project.
    double x = 0.75, y = 0.75;
    std::vector<double> positions(test.data.row(0).data(), test.data.row(0).data() + test.data.cols());
    map.Project(positions.data(), x, y);
    EXPECT_FALSE(std::isnan(x) || std::isnan(y));
    if (!test.triangulated)
    {
      // A constant component: the pad point is the origin.
      EXPECT_EQ(x, 0.0);
      EXPECT_EQ(y, 0.0);
    }
  }

  // An empty map leaves the caller's point and values alone.
  const CPCADataPropertyValue empty;
  double x = 0.25, y = 0.75;
  double values[2] = {0.5, 0.5};
  empty.GetMap().Project(values, x, y);
  EXPECT_EQ(x, 0.25);
  EXPECT_EQ(y, 0.75);
  EXPECT_EQ(empty.GetMap().Synthesize(values, 0.5, 0.5), -1);
  EXPECT_EQ(values[0], 0.5);
}

TEST(CPCAInterpolationMap, OfItemsThatCoincideOnlyOneIsEverTheClosest)
{
  Eigen::MatrixXd data(5, 3);
  // The first two rows are equal, so items 0 and 1 share one point of the map.
  data << 0.1, 0.8, 0.3, 0.1, 0.8, 0.3, 0.9, 0.2, 0.6, 0.5, 0.5, 0.9, 0.3, 0.1, 0.2;
  const CPCADataPropertyValue value = ValueOf(data);
  std::set<int> answered;
  std::vector<double> values(3);
  // 0.05 has no exact binary form, so rounding decides whether 1.0 itself is visited. The checks
  // below do not depend on it.
  for (double x = 0.0; x <= 1.0; x += 0.05)
    for (double y = 0.0; y <= 1.0; y += 0.05)
      answered.insert(value.GetMap().Synthesize(values.data(), x, y));
  // The sum is 1 when exactly one of the two indices was ever returned; which one is left open.
  EXPECT_EQ(answered.count(0) + answered.count(1), 1u);
  EXPECT_EQ(answered.count(-1), 0u);
}

TEST(CPCAInterpolationMap, TwoVariablesInterpolateNoOtherComponent)
{
  Eigen::MatrixXd data(3, 2);
  data << 0.1, 0.2, 0.8, 0.3, 0.4, 0.9;
  const CPCADataPropertyValue value = ValueOf(data);
  ASSERT_TRUE(value.GetMap().CanSynthesize());
  // Each corner carries the PC1 of one item and the PC2 of another.
  const Eigen::MatrixXd& points = value.GetMap().GetPoints();
  // The items come first in the point list and the corners after them, here rows 3 to 6. The
  // reference binds to a temporary copy of the item rows, which it keeps alive.
  const Eigen::MatrixXd& items = points.topRows(3);
  for (Eigen::Index corner = 3; corner < 7; ++corner)
  {
    // Compared exactly, because a corner takes over the coordinates of items and does not compute
    // new ones.
    EXPECT_TRUE((items.col(1).array() == points(corner, 1)).any());
    EXPECT_TRUE((items.col(0).array() == points(corner, 0)).any());
  }
  // With two variables the synthesis is the pad point turned back.
  double values[2] = {0.0, 0.0};
  ASSERT_GE(value.GetMap().Synthesize(values, 0.3, 0.6), 0);
  double x = 0.0, y = 0.0;
  value.GetMap().Project(values, x, y);
  // Tighter than the 1e-9 used for larger tables: both components are on the pad, so no other
  // component has to be interpolated.
  EXPECT_NEAR(x, 0.3, 1e-12);
  EXPECT_NEAR(y, 0.6, 1e-12);
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
