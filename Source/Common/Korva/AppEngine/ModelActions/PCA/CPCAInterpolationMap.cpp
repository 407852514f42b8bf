/*
 * Turns the items of a PCA model into a triangulated plane and converts between points of that
 * plane and full rows of variables. Update copies the model's projections, adds four corner rows
 * and triangulates them; Project and Synthesize read what it stored, so a changed model needs
 * another Update first. Both work in place on the caller's array. PC1 is the last column and PC2
 * the one before it.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCAInterpolationMap.h"

#include "Korva/AppEngine/ModelActions/PCA/CDelaunayTriangulation.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAModel.h"

#include <cmath>

namespace Korva::AppEngine::ModelActions {
namespace {
// How far outside 0..1 a barycentric weight may lie and still count as
// inside. The pad's edges map to the items' extremes by a product that
// rounds: without the margin, the pad positions 0 and 1 (where the pad
// clamps a drag) and the items on the box's edges would lie just outside
// every triangle.
constexpr double kWeightMargin = 1e-9;

bool IsWeight(double weight)
{
  return weight >= -kWeightMargin && weight <= 1.0 + kWeightMargin;
}

// The last item whose coordinate in column equals value.
Eigen::Index LastItemAt(const Eigen::MatrixXd& projections, Eigen::Index column, double value)
{
  // The exact comparison finds a match because value is the minimum or maximum of this same
  // column.
  Eigen::Index found = 0;
  for (Eigen::Index item = 0; item < projections.rows(); ++item)
    if (projections(item, column) == value)
      found = item;
  return found;
}
} // namespace

void CPCAInterpolationMap::Update()
{
  // Emptied first, so that the early return leaves a map without columns, for which CanProject is
  // false.
  m_points.resize(0, 0);
  m_triangles.clear();
  m_items = 0;
  m_min1 = m_max1 = m_min2 = m_max2 = 0.0;
  if (m_model.GetData().rows() == 0 || m_model.GetVariablesCount() < 2 || !m_model.HasDecomposition())
    return;

  const Eigen::MatrixXd projections = m_model.GetProjections();
  m_items = projections.rows();
  const Eigen::Index pc1 = projections.cols() - 1;
  const Eigen::Index pc2 = projections.cols() - 2;
  m_min1 = projections.col(pc1).minCoeff();
  m_max1 = projections.col(pc1).maxCoeff();
  m_min2 = projections.col(pc2).minCoeff();
  m_max2 = projections.col(pc2).maxCoeff();
  const Eigen::Index a1 = LastItemAt(projections, pc1, m_min1);
  const Eigen::Index b1 = LastItemAt(projections, pc1, m_max1);
  const Eigen::Index a2 = LastItemAt(projections, pc2, m_min2);
  const Eigen::Index b2 = LastItemAt(projections, pc2, m_max2);

  m_points.resize(m_items + 4, projections.cols());
  // The items' rows must be in place before SetCorner, which reads them from m_points. ClosestItem
  // tells items from corners by an index below m_items.
  m_points.topRows(m_items) = projections;
  SetCorner(m_items, a1, a2);
  SetCorner(m_items + 1, b1, a2);
  SetCorner(m_items + 2, a1, b2);
  SetCorner(m_items + 3, b1, b2);

  std::vector<double> coordinates;
  coordinates.reserve(2 * m_points.rows());
  for (Eigen::Index row = 0; row < m_points.rows(); ++row)
  {
    coordinates.push_back(m_points(row, pc1));
    coordinates.push_back(m_points(row, pc2));
  }
  m_triangles = CDelaunayTriangulation(coordinates).GetTriangles();
}

void CPCAInterpolationMap::SetCorner(Eigen::Index row, Eigen::Index p, Eigen::Index q)
{
  const Eigen::Index pc1 = m_points.cols() - 1;
  const Eigen::Index pc2 = m_points.cols() - 2;
  const double dx = m_points(p, pc1) - m_points(q, pc1);
  const double dy = m_points(q, pc2) - m_points(p, pc2);
  const double squares = dx * dx + dy * dy;
  // Example: p at (0, 3) and q at (4, 0) give the corner (0, 0). dx is -4 and dy is -3, so p
  // weighs 16/25 = 0.64 and q 0.36: the nearer item counts more. squares is 0 when both items lie
  // on the corner, for instance as the same item.
  const double weightP = squares == 0.0 ? 0.5 : dx * dx / squares;
  const double weightQ = squares == 0.0 ? 0.5 : dy * dy / squares;
  for (Eigen::Index k = 0; k < pc2; ++k)
    m_points(row, k) = weightP * m_points(p, k) + weightQ * m_points(q, k);
  m_points(row, pc1) = m_points(p, pc1);
  m_points(row, pc2) = m_points(q, pc2);
}

void CPCAInterpolationMap::Project(double* values, double& x, double& y) const
{
  if (!CanProject())
    return;
  m_model.ToComponents(values);
  const Eigen::Index pc1 = m_points.cols() - 1;
  const Eigen::Index pc2 = m_points.cols() - 2;
  x = 0.0;
  y = 0.0;
  // A constant component has no pad axis: the point stays at the origin.
  if (m_min1 == m_max1 || m_min2 == m_max2)
    return;
  // Not clamped: with items from -2 to 6, a coordinate of 0 gives 0.25 and one of 8 gives 1.25.
  x = (values[pc1] - m_min1) / (m_max1 - m_min1);
  y = (values[pc2] - m_min2) / (m_max2 - m_min2);
}

int CPCAInterpolationMap::ClosestItem(const uint64_t corners[3], const double weights[3]) const
{
  // Ties go to the first corner, then the third, then the second.
  static constexpr int kPreference[3] = {0, 2, 1};
  int best = -1;
  for (int index : kPreference)
  {
    if (corners[index] >= static_cast<uint64_t>(m_items))
      continue;
    // The strict comparison keeps the earlier choice on a tie: weights 0.2, 0.4, 0.4 select the
    // third corner.
    if (best < 0 || weights[index] > weights[best])
      best = index;
  }
  return best < 0 ? 0 : static_cast<int>(corners[best]);
}

int CPCAInterpolationMap::Synthesize(double* values, double x, double y) const
{
  if (!CanProject())
    return -1;
  const Eigen::Index pc1 = m_points.cols() - 1;
  const Eigen::Index pc2 = m_points.cols() - 2;
  const double px = m_min1 + x * (m_max1 - m_min1);
  const double py = m_min2 + y * (m_max2 - m_min2);
  values[pc1] = px;
  values[pc2] = py;

  int result = -1;
  for (std::size_t t = 0; t + 2 < m_triangles.size(); t += 3)
  {
    const uint64_t corners[3] = {m_triangles[t], m_triangles[t + 1], m_triangles[t + 2]};
    const double xa = m_points(corners[0], pc1), ya = m_points(corners[0], pc2);
    const double xb = m_points(corners[1], pc1), yb = m_points(corners[1], pc2);
    const double xc = m_points(corners[2], pc1), yc = m_points(corners[2], pc2);
    // Example: a (0, 0), b (4, 0), c (0, 4) and the point (1, 1) give det 16, la 8/16 = 0.5, lb
    // 4/16 = 0.25 and lc 0.25. Corners in one line give det 0; la is then infinite or NaN, which
    // IsWeight refuses.
    const double det = (yb - yc) * (xa - xc) + (xc - xb) * (ya - yc);
    const double la = ((yb - yc) * (px - xc) + (xc - xb) * (py - yc)) / det;
    if (!IsWeight(la))
      continue;
    const double lb = ((yc - ya) * (px - xc) + (xa - xc) * (py - yc)) / det;
    if (!IsWeight(lb))
      continue;
    double lc = 1.0 - (la + lb);
    // lc gathers the rounding of la and lb, so a point on the edge from a to b may come out
    // slightly negative; it is snapped to 0 before the test.
    if (std::fabs(lc) < 1e-6)
      lc = 0.0;
    if (!IsWeight(lc))
      continue;
    const double weights[3] = {la, lb, lc};
    for (Eigen::Index k = 0; k < pc2; ++k)
      values[k] = la * m_points(corners[0], k) + lb * m_points(corners[1], k) + lc * m_points(corners[2], k);
    result = ClosestItem(corners, weights);
    break;
  }
  m_model.FromComponents(values);
  return result;
}
} // namespace Korva::AppEngine::ModelActions
