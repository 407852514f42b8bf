/*
 * Builds triangles and their neighbour links in flat arrays, three half-edges per triangle, while
 * the constructor runs. Triangulate picks a seed triangle, sorts the points by distance from its
 * circumcentre and passes them one by one to AddPoint, which finds a visible hull edge, joins the
 * point to it and lets Legalise flip edges. These steps share the hull arrays and the sweep
 * centre: the centre must be final before a point is hashed, and the hull ring closed before the
 * next point. Input that yields no seed leaves the arrays empty.
 */
#include "Korva/AppEngine/ModelActions/PCA/CDelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace Korva::AppEngine::ModelActions {
namespace {
constexpr double kEpsilon = 0x1p-52;
constexpr double kMaxDouble = std::numeric_limits<double>::max();

// The squared radius of the circle through a, b and p; the largest double
// for a degenerate triangle.
double SquaredCircumradius(double ax, double ay, double bx, double by, double px, double py)
{
  const double dx = bx - ax;
  const double dy = by - ay;
  const double ex = px - ax;
  const double ey = py - ay;
  const double bl = dx * dx + dy * dy;
  const double cl = ex * ex + ey * ey;
  const double det = dx * ey - dy * ex;
  // det is twice the signed area, so zero means the points lie on one line. The largest double
  // fails ChooseSeed's strict comparison, so such a point is not chosen.
  if (bl == 0.0 || cl == 0.0 || det == 0.0)
    return kMaxDouble;
  const double x = (ey * bl - dy * cl) / (2.0 * det);
  const double y = (dx * cl - ex * bl) / (2.0 * det);
  const double radius = x * x + y * y;
  return std::isnan(radius) ? kMaxDouble : radius;
}

void Circumcentre(double ax, double ay, double bx, double by, double px, double py, double& x, double& y)
{
  const double dx = bx - ax;
  const double dy = by - ay;
  const double ex = px - ax;
  const double ey = py - ay;
  const double bl = dx * dx + dy * dy;
  const double cl = ex * ex + ey * ey;
  const double det = dx * ey - dy * ex;
  x = ax + (ey * bl - dy * cl) / (2.0 * det);
  y = ay + (dx * cl - ex * bl) / (2.0 * det);
}

// Whether p lies inside the circle through a, b and c.
bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
  const double dx = ax - px;
  const double dy = ay - py;
  const double ex = bx - px;
  const double ey = by - py;
  const double fx = cx - px;
  const double fy = cy - py;
  const double ap = dx * dx + dy * dy;
  const double bp = ex * ex + ey * ey;
  const double cp = fx * fx + fy * fy;
  // The sign assumes clockwise corners: (0, 0), (0, 1), (1, 0) with p (0.5, 0.5) gives -0.5,
  // inside; the reverse order would give 0.5. A point exactly on the circle gives 0 and causes no
  // flip.
  return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0.0;
}

// Monotone in the angle of (dx, dy), 0..1, without trigonometry.
double PseudoAngle(double dx, double dy)
{
  // West gives 0, south 0.25, east 0.5 and north 0.75. A zero vector divides 0 by 0 and gives NaN,
  // which HashKey catches.
  const double p = dx / (std::fabs(dx) + std::fabs(dy));
  return dy > 0.0 ? (3.0 - p) / 4.0 : (1.0 + p) / 4.0;
}

double SquaredDistance(double ax, double ay, double bx, double by)
{
  const double dx = ax - bx;
  const double dy = ay - by;
  return dx * dx + dy * dy;
}

bool Near(double ax, double ay, double bx, double by)
{
  return std::fabs(ax - bx) <= kEpsilon && std::fabs(ay - by) <= kEpsilon;
}
} // namespace

CDelaunayTriangulation::CDelaunayTriangulation(const std::vector<double>& coordinates)
    : m_coordinates(coordinates), m_count(coordinates.size() / 2)
{
  // An odd last value belongs to no point and is ignored. The coordinates are kept by reference
  // but read only while this constructor runs.
  if (std::all_of(coordinates.begin(), coordinates.begin() + 2 * m_count, [](double v) { return std::isfinite(v); }))
    Triangulate();
}

bool CDelaunayTriangulation::Ccw(uint64_t p, uint64_t q, uint64_t r) const
{
  const double ux = X(q) - X(p);
  const double uy = Y(q) - Y(p);
  const double wx = X(r) - X(p);
  const double wy = Y(r) - Y(p);
  // For p (0, 0), q (1, 0) and r (1, 1e-15) det is 1e-15 and the ratio below about 2e15, so the
  // triple counts as not turning.
  const double det = ux * wy - uy * wx;
  // Nearly collinear triples count as not turning, so that rounding cannot
  // make a sliver triangle.
  if (det == 0.0 || std::fabs((ux * ux + uy * uy + wx * wx + wy * wy) / det) > 1e14)
    return false;
  return det > 0.0;
}

bool CDelaunayTriangulation::ChooseSeed(uint64_t& i0, uint64_t& i1, uint64_t& i2) const
{
  double nearest = kMaxDouble;
  i0 = 0;
  for (uint64_t i = 0; i < m_count; ++i)
  {
    const double distance = SquaredDistance(X(i), Y(i), m_centreX, m_centreY);
    if (distance < nearest)
    {
      nearest = distance;
      i0 = i;
    }
  }
  nearest = kMaxDouble;
  i1 = kNone;
  for (uint64_t i = 0; i < m_count; ++i)
  {
    const double distance = SquaredDistance(X(i), Y(i), X(i0), Y(i0));
    // A distance above zero rules out i0 itself and its exact copies.
    if (distance > 0.0 && distance < nearest)
    {
      nearest = distance;
      i1 = i;
    }
  }
  if (i1 == kNone)
    return false;
  double smallestRadius = kMaxDouble;
  i2 = kNone;
  for (uint64_t i = 0; i < m_count; ++i)
  {
    if (i == i0 || i == i1)
      continue;
    const double radius = SquaredCircumradius(X(i0), Y(i0), X(i1), Y(i1), X(i), Y(i));
    if (radius < smallestRadius)
    {
      smallestRadius = radius;
      i2 = i;
    }
  }
  return i2 != kNone;
}

uint64_t CDelaunayTriangulation::HashKey(double x, double y) const
{
  const uint64_t buckets = m_hullHash.size();
  const double angle = PseudoAngle(x - m_centreX, y - m_centreY);
  // The sweep centre itself has no angle: it goes to the first bucket.
  const double scaled = std::isfinite(angle) ? std::floor(angle * double(buckets)) : 0.0;
  // An angle of 1 scales to the bucket count itself and must wrap: with 4 buckets 0.5 gives 2, and
  // 1.0 gives 4, then 0.
  return static_cast<uint64_t>(std::clamp(scaled, 0.0, double(buckets))) % buckets;
}

void CDelaunayTriangulation::Link(uint64_t a, uint64_t b)
{
  m_halfEdges[a] = b;
  if (b != kNone)
    m_halfEdges[b] = a;
}

uint64_t CDelaunayTriangulation::AddTriangle(uint64_t a, uint64_t b, uint64_t c, uint64_t ha, uint64_t hb, uint64_t hc)
{
  const uint64_t t = m_triangles.size();
  // The new slots must exist before Link writes to them. The index returned is the triangle's
  // first half-edge: 6 for the third triangle.
  m_triangles.insert(m_triangles.end(), {a, b, c});
  m_halfEdges.insert(m_halfEdges.end(), {kNone, kNone, kNone});
  Link(t, ha);
  Link(t + 1, hb);
  Link(t + 2, hc);
  return t;
}

// Restores the empty-circle rule from half-edge a outwards, with the edges still to be tested on a
// stack. The result is the half-edge from the new point to the corner where the first edge
// started, which AddPoint keeps as a hull edge.
uint64_t CDelaunayTriangulation::Legalise(uint64_t a)
{
  m_edgeStack.clear();
  uint64_t ar = 0;
  // Every flip makes the triangulation more Delaunay in exact arithmetic; the
  // bound only stops a rounding cycle on hostile coordinates.
  uint64_t flipsLeft = 64 + 16 * m_triangles.size();
  while (true)
  {
    const uint64_t b = m_halfEdges[a];
    const uint64_t a0 = a - a % 3;
    // ar and al are the half-edges before and after a in its triangle: for a = 7, a0 is 6, ar is 6
    // and al is 8.
    ar = a0 + (a + 2) % 3;
    bool illegal = false;
    if (b != kNone)
    {
      const uint64_t b0 = b - b % 3;
      const uint64_t al = a0 + (a + 1) % 3;
      const uint64_t bl = b0 + (b + 2) % 3;
      const uint64_t p0 = m_triangles[ar];
      const uint64_t pr = m_triangles[a];
      const uint64_t pl = m_triangles[al];
      const uint64_t p1 = m_triangles[bl];
      illegal = flipsLeft > 0 && InCircle(X(p0), Y(p0), X(pr), Y(pr), X(pl), Y(pl), X(p1), Y(p1));
      if (illegal)
      {
        --flipsLeft;
        m_triangles[a] = p1;
        m_triangles[b] = p0;
        // Read before the links change, since Link(ar, bl) overwrites it; for the same reason b
        // takes over the old neighbour of ar before ar is relinked.
        const uint64_t hbl = m_halfEdges[bl];
        // The flipped edge was on the hull on the other side: the hull point
        // that named it names a now.
        if (hbl == kNone)
        {
          uint64_t e = m_hullStart;
          do
          {
            if (m_hullTriangle[e] == bl)
            {
              m_hullTriangle[e] = a;
              break;
            }
            e = m_hullPrevious[e];
          } while (e != m_hullStart);
        }
        Link(a, hbl);
        Link(b, m_halfEdges[ar]);
        Link(ar, bl);
        // The flip leaves two outer edges opposite p0 to test: a is tested again at once, the
        // other waits on the stack.
        m_edgeStack.push_back(b0 + (b + 1) % 3);
        continue;
      }
    }
    if (m_edgeStack.empty())
      break;
    a = m_edgeStack.back();
    m_edgeStack.pop_back();
  }
  return ar;
}

void CDelaunayTriangulation::Triangulate()
{
  if (m_count < 3)
    return;
  double minX = kMaxDouble, minY = kMaxDouble, maxX = -kMaxDouble, maxY = -kMaxDouble;
  for (uint64_t i = 0; i < m_count; ++i)
  {
    minX = std::min(minX, X(i));
    minY = std::min(minY, Y(i));
    maxX = std::max(maxX, X(i));
    maxY = std::max(maxY, Y(i));
  }
  // First the centre of the bounding box, for the seed search; the seed's circumcentre replaces it
  // before sorting and hashing.
  m_centreX = (minX + maxX) / 2.0;
  m_centreY = (minY + maxY) / 2.0;
  m_squaredDiagonal = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);

  uint64_t i0 = 0, i1 = 0, i2 = 0;
  if (!ChooseSeed(i0, i1, i2))
    return;
  // The seed must run clockwise, because the hull ring takes its direction from it and InCircle
  // relies on that order.
  if (Ccw(i0, i1, i2))
    std::swap(i1, i2);
  Circumcentre(X(i0), Y(i0), X(i1), Y(i1), X(i2), Y(i2), m_centreX, m_centreY);
  if (!std::isfinite(m_centreX) || !std::isfinite(m_centreY))
    return;

  std::vector<double> distances(m_count);
  std::vector<uint64_t> order(m_count);
  for (uint64_t i = 0; i < m_count; ++i)
    distances[i] = SquaredDistance(X(i), Y(i), m_centreX, m_centreY);
  std::iota(order.begin(), order.end(), uint64_t(0));
  // Adding points from near to far makes the hull grow outwards. The index breaks ties, so the
  // result does not depend on how the sort treats equal distances.
  std::sort(order.begin(), order.end(), [&distances](uint64_t left, uint64_t right) {
    return distances[left] < distances[right] || (distances[left] == distances[right] && left < right);
  });

  m_hullHash.assign(static_cast<uint64_t>(std::ceil(std::sqrt(double(m_count)))), kNone);
  m_hullNext.assign(m_count, 0);
  m_hullPrevious.assign(m_count, 0);
  m_hullTriangle.assign(m_count, 0);
  m_hullStart = i0;
  m_hullNext[i0] = m_hullPrevious[i2] = i1;
  m_hullNext[i1] = m_hullPrevious[i0] = i2;
  m_hullNext[i2] = m_hullPrevious[i1] = i0;
  m_hullTriangle[i0] = 0;
  m_hullTriangle[i1] = 1;
  m_hullTriangle[i2] = 2;
  m_hullHash[HashKey(X(i0), Y(i0))] = i0;
  m_hullHash[HashKey(X(i1), Y(i1))] = i1;
  m_hullHash[HashKey(X(i2), Y(i2))] = i2;
  m_seed[0] = i0;
  m_seed[1] = i1;
  m_seed[2] = i2;
  const uint64_t room = m_count < 3 ? 1 : 2 * m_count - 5;
  m_triangles.reserve(3 * room);
  m_halfEdges.reserve(3 * room);
  AddTriangle(i0, i1, i2, kNone, kNone, kNone);

  double lastX = 0.0, lastY = 0.0;
  for (uint64_t k = 0; k < m_count; ++k)
  {
    const uint64_t i = order[k];
    if (k > 0 && Near(X(i), Y(i), lastX, lastY))
      continue;
    lastX = X(i);
    lastY = Y(i);
    bool seedPoint = false;
    // The seed's corners are already triangulated, so they and their near copies are passed over.
    for (uint64_t seed : m_seed)
      seedPoint = seedPoint || Near(X(i), Y(i), X(seed), Y(seed));
    if (!seedPoint)
      AddPoint(i);
  }
}

void CDelaunayTriangulation::AddPoint(uint64_t i)
{
  const double x = X(i);
  const double y = Y(i);
  // A visible hull edge, starting from the hull point of the nearest angle.
  uint64_t start = m_hullStart;
  const uint64_t key = HashKey(x, y);
  const uint64_t buckets = m_hullHash.size();
  for (uint64_t j = 0; j < buckets; ++j)
  {
    const uint64_t candidate = m_hullHash[(key + j) % buckets];
    // Buckets are not cleared when a point leaves the hull; a stale entry is known by being its
    // own successor.
    if (candidate != kNone && candidate != m_hullNext[candidate])
    {
      start = candidate;
      break;
    }
  }
  start = m_hullPrevious[start];
  uint64_t e = start;
  uint64_t q = 0;
  while (true)
  {
    q = m_hullNext[e];
    if (SquaredDistance(x, y, X(e), Y(e)) / m_squaredDiagonal < 1e-20 ||
        SquaredDistance(x, y, X(q), Y(q)) / m_squaredDiagonal < 1e-20)
      return;
    // The ring runs clockwise, so an edge that turns counter-clockwise seen from i faces it: from
    // (1, 1) the edge (0, 1) to (1, 0) gives det 1. A full round without such an edge leaves the
    // point out.
    if (Ccw(i, e, q))
      break;
    e = q;
    if (e == start)
      return;
  }

  // Half-edge t runs from e to i, t + 1 from i to q, and t + 2 from q back to e along the old hull
  // edge. That edge is now inside, so it needs the circle test.
  uint64_t t = AddTriangle(e, i, q, kNone, kNone, m_hullTriangle[e]);
  m_hullTriangle[i] = Legalise(t + 2);
  m_hullTriangle[e] = t;

  // The walks are bounded by the points count: rounding on hostile
  // coordinates must not make them circle the hull for ever.
  uint64_t stepsLeft = m_count;
  uint64_t n = q;
  while (stepsLeft-- > 0 && Ccw(i, n, m_hullNext[n]))
  {
    q = m_hullNext[n];
    t = AddTriangle(n, i, q, m_hullTriangle[i], kNone, m_hullTriangle[n]);
    m_hullTriangle[i] = Legalise(t + 2);
    // n now lies behind the new triangles; naming itself as successor marks it as off the hull.
    m_hullNext[n] = n;
    n = q;
  }
  // If the search moved on from start, the edge before e was found not visible, so the backward
  // walk is needed only when the first edge tested was visible.
  if (e == start)
  {
    while (stepsLeft-- > 0 && Ccw(i, m_hullPrevious[e], e))
    {
      q = m_hullPrevious[e];
      t = AddTriangle(q, i, e, kNone, m_hullTriangle[e], m_hullTriangle[q]);
      Legalise(t + 2);
      m_hullTriangle[q] = t;
      m_hullNext[e] = e;
      e = q;
    }
  }
  // The ring closes as e, i, n, dropping the points between them. i and e are then hashed so that
  // later searches can start from points on the hull.
  m_hullStart = m_hullPrevious[i] = e;
  m_hullNext[e] = m_hullPrevious[n] = i;
  m_hullNext[i] = n;
  m_hullHash[HashKey(x, y)] = i;
  m_hullHash[HashKey(X(e), Y(e))] = e;
}
} // namespace Korva::AppEngine::ModelActions
