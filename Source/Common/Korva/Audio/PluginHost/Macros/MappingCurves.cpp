/*
 * Computes the macro response curves and their inverses. The curves are small functions without
 * state: the table hands one out for repeated use, while the switch calls it directly, so both
 * ways give the same values. The inverse has formulas of its own, which must change together with
 * the curves, and the table must keep the order of the enum values that index it.
 */
#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::PluginHost {

namespace {

double Linear(double x)
{
  return x;
}
double Square(double x)
{
  return x * x;
}
double InvertedSquare(double x)
{
  return 1.0 - (1.0 - x) * (1.0 - x);
}
// Two parabolas that meet at x = 0.5 with equal slope: 0.25 gives 0.125 and 0.75 gives 0.875.
double SCurve(double x)
{
  return x <= 0.5 ? 2.0 * x * x : 1.0 - 2.0 * (1.0 - x) * (1.0 - x);
}
double InvertedSCurve(double x)
{
  return x <= 0.5 ? 0.5 - 0.5 * (1.0 - 2.0 * x) * (1.0 - 2.0 * x) : 2.0 * (x - 0.5) * (x - 0.5) + 0.5;
}
double Triangle(double x)
{
  return 1.0 - 2.0 * std::abs(x - 0.5);
}
double Arch(double x)
{
  return 1.0 - (2.0 * x - 1.0) * (2.0 * x - 1.0);
}
double Peak(double x)
{
  return x <= 0.5 ? 4.0 * x * x : 4.0 * (x - 1.0) * (x - 1.0);
}

// In the order of MappingCurve.
constexpr MappingCurveFunction kCurves[kMappingCurvesCount] = {Linear,         Square,   InvertedSquare, SCurve,
                                                               InvertedSCurve, Triangle, Arch,           Peak};

} // namespace

// An index outside the table falls back to Linear, so the result is never null.
MappingCurveFunction GetMappingCurveFunction(int curve)
{
  return curve >= 0 && curve < kMappingCurvesCount ? kCurves[curve] : Linear;
}

double ApplyMappingCurve(int curve, double x)
{
  // A switch, not the table: callers that pick the curve every time keep
  // their calls direct.
  switch (static_cast<MappingCurve>(curve))
  {
  case MappingCurve::kSquare: return Square(x);
  case MappingCurve::kInvertedSquare: return InvertedSquare(x);
  case MappingCurve::kSCurve: return SCurve(x);
  case MappingCurve::kInvertedSCurve: return InvertedSCurve(x);
  case MappingCurve::kTriangle: return Triangle(x);
  case MappingCurve::kArch: return Arch(x);
  case MappingCurve::kPeak: return Peak(x);
  case MappingCurve::kLinear:
  default: return Linear(x);
  }
}

double InvertMappingCurve(int curve, double y, double current)
{
  // Keeps the operands of the square roots below from going negative.
  y = std::clamp(y, 0.0, 1.0);
  const bool leftHalf = current < 0.5;
  switch (static_cast<MappingCurve>(curve))
  {
  case MappingCurve::kSquare: return std::sqrt(y);
  case MappingCurve::kInvertedSquare: return 1.0 - std::sqrt(1.0 - y);
  case MappingCurve::kSCurve: return y <= 0.5 ? std::sqrt(y / 2.0) : 1.0 - std::sqrt(0.5 - y / 2.0);
  // Split at y = 0.5 so that neither root gets a negative operand: 0.375 gives 0.5 - 0.5 * 0.5 =
  // 0.25.
  case MappingCurve::kInvertedSCurve:
    return y <= 0.5 ? 0.5 - 0.5 * std::sqrt(1.0 - 2.0 * y) : 0.5 * std::sqrt(2.0 * y - 1.0) + 0.5;
  case MappingCurve::kTriangle: return leftHalf ? y / 2.0 : 1.0 - y / 2.0;
  case MappingCurve::kArch: return leftHalf ? 0.5 - 0.5 * std::sqrt(1.0 - y) : 0.5 + 0.5 * std::sqrt(1.0 - y);
  case MappingCurve::kPeak: return leftHalf ? 0.5 * std::sqrt(y) : 1.0 - 0.5 * std::sqrt(y);
  case MappingCurve::kLinear:
  default: return y;
  }
}

} // namespace Korva::Audio::PluginHost
