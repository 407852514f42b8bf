#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace Korva::AppEngine::ModelActions {
class CPCAModel;

// The plane of the first two principal components of a PCA model, linked to
// the full parameter space: every analysed item is a point of the plane, the
// four corners of the items' bounding box are added with their other
// components blended from the items that define the box, and all points are
// triangulated (Delaunay). A pad point (0..1 over the items' range of each
// component) is synthesised by interpolation inside the triangle that holds
// it; a parameter set is projected onto the pad.
//
// Used by one thread at a time, with the model it is bound to.
class CPCAInterpolationMap
{
public:
  explicit CPCAInterpolationMap(const CPCAModel& model) : m_model(model) {}
  CPCAInterpolationMap(const CPCAInterpolationMap&) = delete;
  CPCAInterpolationMap& operator=(const CPCAInterpolationMap&) = delete;

  // Rebuilds everything from the model's table and decomposition; empty for
  // a model without items, with fewer than 2 variables or not decomposed.
  void Update();

  // values: one normalised position per variable, used as scratch (it holds
  // component coordinates afterwards). x and y are left alone by an empty
  // map; otherwise they become the pad point, (0, 0) when PC1 or PC2 is
  // constant over the items.
  void Project(double* values, double& x, double& y) const;
  // Fills values (one per variable) with the positions of the pad point and
  // answers the closest analysed item of the triangle that holds the point;
  // -1 for a point in no triangle or a map that cannot synthesise.
  int Synthesize(double* values, double x, double y) const;

  bool CanProject() const { return m_points.cols() >= 2; }
  bool CanSynthesize() const { return CanProject() && !m_triangles.empty(); }
  const Eigen::MatrixXd& GetPoints() const { return m_points; }
  const std::vector<uint64_t>& GetTriangles() const { return m_triangles; }

private:
  // The corner row of the points matrix made from item p's PC1 and item q's
  // PC2, with the other components weighted by how far each item lies from
  // the corner along the other axis.
  void SetCorner(Eigen::Index row, Eigen::Index p, Eigen::Index q);
  int ClosestItem(const uint64_t corners[3], const double weights[3]) const;

  const CPCAModel& m_model; // the value's own model
  Eigen::MatrixXd m_points; // (items + 4) × variables
  Eigen::Index m_items = 0;
  double m_min1 = 0.0;
  double m_max1 = 0.0;
  double m_min2 = 0.0;
  double m_max2 = 0.0;
  std::vector<uint64_t> m_triangles; // three point indices each
};
} // namespace Korva::AppEngine::ModelActions
