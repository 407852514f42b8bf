#pragma once

#include <algorithm>
#include <cmath>

namespace Korva::Audio::PluginHost {

// The response curves of a macro mapping. x is the macro position in [0, 1];
// the result is the position along the mapped range [min, max].
enum class MappingCurve
{
  kLinear = 0,
  kSquare = 1,
  kInvertedSquare = 2,
  kSCurve = 3,
  kInvertedSCurve = 4,
  // Curves 5 to 7 rise from 0 to 1 at x = 0.5 and fall back to 0.
  kTriangle = 5,
  kArch = 6,
  kPeak = 7,
};

inline constexpr int kMappingCurvesCount = 8;

// A curve as a plain function of x, for loops that apply one curve many
// times without choosing it again.
using MappingCurveFunction = double (*)(double x);

// Any curve outside 1 to 7 acts as linear. Plain arithmetic: safe on the
// audio thread.
MappingCurveFunction GetMappingCurveFunction(int curve);
double ApplyMappingCurve(int curve, double x);
// The hosted position min + curved * (max - min), curved being a curve's
// value, kept to [0, 1] (an infinite one at the end it points to, min itself
// for an empty range): hosted plug-ins take positions in [0, 1] only, and a
// macro beyond its range must not push them outside. NaN when curved or the
// range is NaN: there is no position, the caller sends nothing and the
// hosted parameter keeps its value.
inline double HostedPositionAlong(double min, double max, double curved)
{
  if (std::isnan(curved))
    return curved;
  const double position = max != min ? min + curved * (max - min) : min;
  return std::isnan(position) ? position : std::clamp(position, 0.0, 1.0);
}
// The macro position whose curve value is y (clamped to [0, 1], so the result
// is never NaN). The two-sided curves 5 to 7 take the solution on the side of
// current, the macro's position now (below 0.5: the left half).
double InvertMappingCurve(int curve, double y, double current);
// The way back from a hosted position to the macro position (in [0, 1]) that
// drives it there: its place u in [min, max] (min itself when the range is
// empty), kept to [0, 1], through the inverse of the curve.
inline double MacroPositionFromHosted(double min, double max, int curve, double hostedPosition, double current)
{
  double u = max != min ? (hostedPosition - min) / (max - min) : min;
  u = std::isfinite(u) ? std::clamp(u, 0.0, 1.0) : 0.0;
  return InvertMappingCurve(curve, u, current);
}

} // namespace Korva::Audio::PluginHost
