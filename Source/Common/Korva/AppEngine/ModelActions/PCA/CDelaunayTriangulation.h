#pragma once

#include <cstdint>
#include <vector>

namespace Korva::AppEngine::ModelActions {
// A Delaunay triangulation of points of the plane by the sweep-hull method
// (the Delaunator algorithm): the seed triangle nearest the points' centre,
// the other points added in order of their distance from its circumcentre,
// each joined to the part of the convex hull it sees, and the new edges
// flipped until every triangle's circumcircle is empty.
//
// Points that coincide within 2^-52 are triangulated once; collinear sets,
// sets of fewer than three distinct points and sets with a coordinate that
// is not finite give no triangle. Triangles list three point indices each,
// in clockwise order on a y-up plane.
//
// Not handled: a point that lies exactly on the hull edge between two points
// added before it sees no hull edge and is left out. The PCA map's items on
// the edges of their bounding box are added before the box's corners, which
// lie farther from the sweep centre, so they are triangulated.
class CDelaunayTriangulation
{
public:
  static constexpr uint64_t kNone = UINT64_MAX;

  // coordinates holds x0, y0, x1, y1, ...
  explicit CDelaunayTriangulation(const std::vector<double>& coordinates);

  const std::vector<uint64_t>& GetTriangles() const { return m_triangles; }
  // For half-edge e (edge from point e to point next(e) of its triangle),
  // the half-edge of the neighbouring triangle on the same edge, or kNone.
  const std::vector<uint64_t>& GetHalfEdges() const { return m_halfEdges; }

private:
  bool ChooseSeed(uint64_t& i0, uint64_t& i1, uint64_t& i2) const;
  void Triangulate();
  void AddPoint(uint64_t i);
  uint64_t HashKey(double x, double y) const;
  uint64_t AddTriangle(uint64_t a, uint64_t b, uint64_t c, uint64_t ha, uint64_t hb, uint64_t hc);
  void Link(uint64_t a, uint64_t b);
  uint64_t Legalise(uint64_t a);
  double X(uint64_t i) const { return m_coordinates[2 * i]; }
  double Y(uint64_t i) const { return m_coordinates[2 * i + 1]; }
  bool Ccw(uint64_t p, uint64_t q, uint64_t r) const;

  const std::vector<double>& m_coordinates;
  uint64_t m_count;
  double m_centreX = 0.0;
  double m_centreY = 0.0;
  double m_squaredDiagonal = 0.0;
  std::vector<uint64_t> m_triangles;
  std::vector<uint64_t> m_halfEdges;

  // The hull: a ring with a successor, a predecessor and a hull half-edge per
  // point; a point off the hull is its own successor.
  std::vector<uint64_t> m_hullNext;
  std::vector<uint64_t> m_hullPrevious;
  std::vector<uint64_t> m_hullTriangle;
  std::vector<uint64_t> m_hullHash; // kNone for an empty bucket
  uint64_t m_hullStart = 0;
  uint64_t m_seed[3] = {};
  std::vector<uint64_t> m_edgeStack;
};
} // namespace Korva::AppEngine::ModelActions
