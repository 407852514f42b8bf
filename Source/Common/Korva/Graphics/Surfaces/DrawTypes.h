#pragma once

namespace Korva::Graphics {
// The numbers of these enumerations are cairo's own and reach cairo
// unchanged (CairoDrawSurface.cpp checks them against cairo's headers).

// Compositing operators; any other cairo operator number is passed through.
enum BlendMode : int
{
  kDrawOpOver = 2,
  kDrawOpXor = 11,
  kDrawOpAdd = 12,
  kDrawOpMultiply = 14,
  kDrawOpDifference = 23,
};

enum PatternExtend : int
{
  kExtendNone = 0,
  kExtendRepeat = 1,
  kExtendReflect = 2,
  kExtendPad = 3,
};

enum PatternFilter : int
{
  kFilterFast = 0,
  kFilterGood = 1,
  kFilterBest = 2,
  kFilterNearest = 3,
  kFilterBilinear = 4,
  kFilterGaussian = 5,
};

enum FontSlant : int
{
  kFontSlantNormal = 0,
  kFontSlantItalic = 1,
};

enum FontWeight : int
{
  kFontWeightNormal = 0,
  kFontWeightBold = 1,
};

// kTextBoundaries measures the ink; kTextAsTypographicLine measures the
// font's whole line (ascent to descent), the same height for every text.
enum TextExtentMode : int
{
  kTextBoundaries = 0,
  kTextAsTypographicLine = 1,
};

// A pair of doubles: sizes, scales.
struct CDoublePair
{
  double x = 0;
  double y = 0;

  constexpr bool operator==(const CDoublePair& other) const = default;
};

// The corners of a path's extents, as cairo gives them.
struct CPathExtents
{
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};
} // namespace Korva::Graphics
