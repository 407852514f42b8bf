/*
 * Supplies the matrix and vector arithmetic behind a trackball camera. For turning, two mouse
 * points become unit vectors through TrackballVector, RotationBetween gives the angle and axis
 * between them, and AnglesOfMatrix recovers three angles from a matrix. For moving,
 * UnprojectToPlane finds where a window point meets a plane of the scene under a given projection.
 * The functions keep no state, and element (row, column) of a matrix is at column * 4 + row.
 */
#include "Korva/GUI/OpenGL/OpenGLViewMath.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Korva::GUI::OpenGL::ViewMath {
namespace {
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesPerRadian = 180 * 0.3183098861837907;
} // namespace

CMatrix Identity()
{
  CMatrix m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

CMatrix Multiply(const CMatrix& a, const CMatrix& b)
{
  CMatrix result{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
    {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a[k * 4 + row] * b[column * 4 + k];
      result[column * 4 + row] = sum;
    }
  return result;
}

CMatrix RotationMatrix(const SAngles& angles)
{
  CMatrix x = Identity();
  x[5] = std::cos(angles.x);
  x[6] = -std::sin(angles.x);
  x[9] = std::sin(angles.x);
  x[10] = std::cos(angles.x);
  CMatrix y = Identity();
  y[0] = std::cos(angles.y);
  y[2] = std::sin(angles.y);
  y[8] = -std::sin(angles.y);
  y[10] = std::cos(angles.y);
  CMatrix z = Identity();
  z[0] = std::cos(angles.z);
  z[1] = -std::sin(angles.z);
  z[4] = std::sin(angles.z);
  z[5] = std::cos(angles.z);
  return Multiply(Multiply(x, y), z);
}

// At ±90 degrees only the difference of the outer angles counts: the last
// is 0, and the middle keeps the sign of the general case's limit.
SAngles AnglesOfMatrix(const CMatrix& m)
{
  SAngles angles;
  // Float rounding can push the element slightly past ±1, where asin would return NaN.
  const double m8 = std::clamp(static_cast<double>(m[8]), -1.0, 1.0);
  if (std::fabs(m8) >= 1.0 - 1e-7)
  {
    angles.y = static_cast<float>(-std::copysign(kHalfPi, m8));
    // Here the cosine of the middle angle is almost 0, so the elements the general case divides
    // between x and z vanish. With z fixed at 0, m[5] is cos x and m[6] is -sin x.
    angles.x = static_cast<float>(std::atan2(-m[6], m[5]));
    angles.z = 0;
    return angles;
  }
  // RotationMatrix puts -sin(y) in m[8], so -0.5 gives back 30 degrees.
  const double y = -std::asin(m8);
  const double s = std::cos(y) >= 0 ? 1.0 : -1.0;
  angles.y = static_cast<float>(y);
  angles.x = static_cast<float>(std::atan2(m[9] * s, m[10] * s));
  angles.z = static_cast<float>(std::atan2(m[4] * s, m[0] * s));
  return angles;
}

// The matrix gluPerspective makes.
CMatrix Perspective(double aspect)
{
  // The cotangent of half the field of view: for 45 degrees, 1 / tan(22.5°) is about 2.414.
  const double f = 1.0 / std::tan(kFieldOfViewDegrees / 2 / kDegreesPerRadian);
  const double near = static_cast<double>(kNear);
  const double far = static_cast<double>(kFar);
  CMatrix m{};
  // An aspect that is not positive counts as 1, which avoids dividing by zero.
  m[0] = static_cast<float>(f / (aspect > 0 ? aspect : 1.0));
  m[5] = static_cast<float>(f);
  m[10] = static_cast<float>((far + near) / (near - far));
  m[11] = -1.0f;
  m[14] = static_cast<float>(2 * far * near / (near - far));
  return m;
}

SVector TrackballVector(double x, double y, double centreX, double centreY, double width, double height)
{
  // Maps the view to -1..1 with y turned upwards: at width 101 and centre 50, x = 100 gives 1. The
  // max keeps a view one pixel wide or high from dividing by zero.
  SVector v{(x - centreX) * 2 / std::max(1.0, width - 1), (y - centreY) * -2 / std::max(1.0, height - 1), 0};
  const double r2 = v.x * v.x + v.y * v.y;
  // Outside the unit circle z is 0 and the scaling below pulls the point to the rim: (1.2, 1.6)
  // has length 2 and becomes (0.6, 0.8, 0).
  v.z = 1 - r2 > 0 ? std::sqrt(1 - r2) : 0;
  const double length = Length(v);
  if (length <= kEpsilon)
    return {};
  return {v.x / length, v.y / length, v.z / length};
}

SVector Cross(const SVector& a, const SVector& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const SVector& a, const SVector& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

double Length(const SVector& v)
{
  return std::sqrt(Dot(v, v));
}

bool RotationBetween(const SVector& from, const SVector& to, double& degrees, SVector& axis)
{
  axis = Cross(from, to);
  const double length = Length(axis);
  // Opposite vectors have a vanishing cross product too, so they also return false. In that case
  // degrees is untouched, but axis already holds the raw product.
  if (length <= kEpsilon)
    return false;
  // Expects unit vectors, and the clamp keeps rounding from giving acos a NaN. From (0, 0, 1) to
  // (1, 0, 0) is 90 degrees about (0, 1, 0).
  degrees = std::acos(std::clamp(Dot(from, to), -1.0, 1.0)) * kDegreesPerRadian;
  axis = {axis.x / length, axis.y / length, axis.z / length};
  return true;
}

SVector UnprojectToPlane(double x, double y, double plane, const CMatrix& projection,
                         const std::array<int, 4>& viewport)
{
  GLdouble model[16];
  GLdouble project[16];
  const CMatrix identity = Identity();
  for (int i = 0; i < 16; ++i)
  {
    model[i] = identity[static_cast<size_t>(i)];
    project[i] = projection[static_cast<size_t>(i)];
  }
  const GLint view[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
  GLdouble x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  // Window depths 0 and 1 are the near and far planes, so the two points span the line of sight
  // through the pixel.
  gluUnProject(x, y, 0, model, project, view, &x0, &y0, &z0);
  gluUnProject(x, y, 1, model, project, view, &x1, &y1, &z1);
  // Equal depths give no line to follow and would divide by zero below.
  if (z0 == z1)
    return {0, 0, plane};
  // The fraction of the way from near to far: for depths -0.1 and -100 and a plane at -5, t = 4.9
  // / 99.9, about 0.049.
  const double t = (z0 - plane) / (z0 - z1);
  return {x0 + t * (x1 - x0), y0 + t * (y1 - y0), plane};
}
} // namespace Korva::GUI::OpenGL::ViewMath
