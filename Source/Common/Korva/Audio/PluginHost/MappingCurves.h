#pragma once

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

// Any curve outside 1 to 7 acts as linear. Plain arithmetic: safe on the
// audio thread.
double ApplyMappingCurve(int curve, double x);
// The macro position whose curve value is y (clamped to [0, 1], so the result
// is never NaN). The two-sided curves 5 to 7 take the solution on the side of
// current, the macro's position now (below 0.5: the left half).
double InvertMappingCurve(int curve, double y, double current);

} // namespace Korva::Audio::PluginHost
