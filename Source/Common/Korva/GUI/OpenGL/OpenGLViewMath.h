#pragma once

#include <array>

// The maths of the 3-D view: its rotation matrix from three angles and
// back, the trackball that turns mouse moves into a rotation, and the
// projection of window points onto a plane of the scene. Matrices are 4 × 4
// floats in OpenGL's column-major order; angles are radians.
namespace Korva::GUI::OpenGL::ViewMath {
using CMatrix = std::array<float, 16>;
struct SVector
{
  double x = 0;
  double y = 0;
  double z = 0;
};
struct SAngles
{
  float x = 0;
  float y = 0;
  float z = 0;
};

constexpr double kEpsilon = 4.37114e-5;
constexpr float kNear = 0.1f;
constexpr float kFar = 100.0f;
constexpr double kFieldOfViewDegrees = 45.0;

CMatrix Identity();
// A · B for column vectors.
CMatrix Multiply(const CMatrix& a, const CMatrix& b);
// Rx(-a) · Ry(-b) · Rz(-c).
CMatrix RotationMatrix(const SAngles& angles);
// Angles whose RotationMatrix is the rotation part of the matrix, the sign
// of the middle angle kept through ±90 degrees.
SAngles AnglesOfMatrix(const CMatrix& m);
// The perspective of the view (45 degrees, near 0.1, far 100) for an aspect.
CMatrix Perspective(double aspect);
// A point of the view (pixels, y down) on the unit sphere around the
// centre, for a view of width × height pixels; the zero vector at the
// centre's limit.
SVector TrackballVector(double x, double y, double centreX, double centreY, double width, double height);
SVector Cross(const SVector& a, const SVector& b);
double Dot(const SVector& a, const SVector& b);
double Length(const SVector& v);
// The rotation (degrees about a unit axis) from one trackball vector to
// another; false when they are too close to turn.
bool RotationBetween(const SVector& from, const SVector& to, double& degrees, SVector& axis);
// The point of the plane z = plane under the window point (pixels, as
// OpenGL's window coordinates), through gluUnProject with an identity
// modelview.
SVector UnprojectToPlane(double x, double y, double plane, const CMatrix& projection, const std::array<int, 4>& viewport);
} // namespace Korva::GUI::OpenGL::ViewMath
