/*
 * Evaluates the macro response curves and solves them backwards, with the formulas written out in
 * two switches over the same curve numbers. A formula changed in one switch needs its inverse
 * changed in the other. Numbers without a case of their own pass the value through.
 */
#include "Korva/Audio/PluginHost/MappingCurves.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::PluginHost {

double ApplyMappingCurve(int curve, double x)
{
  switch (static_cast<MappingCurve>(curve))
  {
  case MappingCurve::kSquare:
    return x * x;
  case MappingCurve::kInvertedSquare:
    return 1.0 - (1.0 - x) * (1.0 - x);
  case MappingCurve::kSCurve:
    return x <= 0.5 ? 2.0 * x * x : 1.0 - 2.0 * (1.0 - x) * (1.0 - x);
  case MappingCurve::kInvertedSCurve:
    return x <= 0.5 ? 0.5 - 0.5 * (1.0 - 2.0 * x) * (1.0 - 2.0 * x) : 2.0 * (x - 0.5) * (x - 0.5) + 0.5;
  case MappingCurve::kTriangle:
    return 1.0 - 2.0 * std::abs(x - 0.5);
  case MappingCurve::kArch:
    return 1.0 - (2.0 * x - 1.0) * (2.0 * x - 1.0);
  case MappingCurve::kPeak:
    return x <= 0.5 ? 4.0 * x * x : 4.0 * (x - 1.0) * (x - 1.0);
  case MappingCurve::kLinear:
  default:
    return x;
  }
}

double InvertMappingCurve(int curve, double y, double current)
{
  y = std::clamp(y, 0.0, 1.0);
  const bool leftHalf = current < 0.5;
  switch (static_cast<MappingCurve>(curve))
  {
  case MappingCurve::kSquare:
    return std::sqrt(y);
  case MappingCurve::kInvertedSquare:
    return 1.0 - std::sqrt(1.0 - y);
  // For y = 0.125 the lower branch gives sqrt(0.0625) = 0.25, the x that the forward curve maps to
  // 0.125.
  case MappingCurve::kSCurve:
    return y <= 0.5 ? std::sqrt(y / 2.0) : 1.0 - std::sqrt(0.5 - y / 2.0);
  case MappingCurve::kInvertedSCurve:
    return y <= 0.5 ? 0.5 - 0.5 * std::sqrt(1.0 - 2.0 * y) : 0.5 * std::sqrt(2.0 * y - 1.0) + 0.5;
  // Here and in the next two cases two positions share each y below 1: y = 0.5 gives 0.25 on the
  // left and 0.75 on the right.
  case MappingCurve::kTriangle:
    return leftHalf ? y / 2.0 : 1.0 - y / 2.0;
  case MappingCurve::kArch:
    return leftHalf ? 0.5 - 0.5 * std::sqrt(1.0 - y) : 0.5 + 0.5 * std::sqrt(1.0 - y);
  case MappingCurve::kPeak:
    return leftHalf ? 0.5 * std::sqrt(y) : 1.0 - 0.5 * std::sqrt(y);
  case MappingCurve::kLinear:
  default:
    return y;
  }
}

} // namespace Korva::Audio::PluginHost
