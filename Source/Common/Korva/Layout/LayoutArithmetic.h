#pragma once

#include "Korva/Core/Geometry/C2DSize.h"

#include <cstdint>

namespace Korva::Layout {

enum ELayoutType : int
{
  kLayoutHorizontal = 0,
  kLayoutVertical = 1,
  kLayoutStack = 2,
};

// Halves away from zero. A value that is not a number, or that an int cannot
// hold, never reaches the conversion: NaN gives 0 and the rest is clamped.
int Round(double value);

// Drops the fraction toward zero, with the same guards as Round.
int Truncate(double value);

// A sum of extents, worked out wide and clamped into an int: sizes, margins
// and spacings a skin gives can add up past what an int holds.
int SaturatedSum(std::int64_t sum);

// The weights and factors a skin or a script may give: anything that is not a
// finite number would poison the arithmetic of a whole tree.
double SanitizedFlex(double flex);         // non-finite or negative: 0
double SanitizedScaling(double scaling);   // non-finite: 1 (the default)
double SanitizedRelativeSize(double size); // non-finite: -1 (none)

// Where a content block starts along an axis of a larger cell, for an
// internal alignment code (0 start, 1 center, 2 end); the halving truncates.
int InternalStart(int alignment, int outer, int content);

// size × factor, each component rounded.
Core::C2DSize ScaledSize(const Core::C2DSize& size, double factor);

// size converted by 1/scaling; (0, 0) when the scaling is 0 or less.
Core::C2DSize UnscaledSize(const Core::C2DSize& size, double scaling);

} // namespace Korva::Layout
