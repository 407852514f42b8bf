#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Graphics/Text/CTextFormat.h"
#include "Korva/Graphics/Surfaces/Rectangle.h"

namespace Korva::Graphics {
class IDrawSurface;

// How a text that is too wide for its box is shortened.
enum class EFitMode : int
{
  kNone = 0,
  kTruncate = 1,
  kEllipsis = 2,
  kAbbreviate = 3,
};

// Draws one line of text in the rectangle by the format's alignment and
// rotation, its origin snapped to device pixels. Known extents (the text's
// typographic-line extents on this surface) save measuring it again.
void DrawTextInRect(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rectangle,
                    const CTextFormat& format, const Geometry::Rectangle<double>* extents);

// The size of a text box from text extents (width, height): each plus a
// 3-unit margin, rounded, then grown to the bounding box of the rotated box.
Core::C2DSize GetRotatedTextSize(const double size[2], const CTextFormat& format);

// Shortens the text to at most maxLength bytes, dropping spaces first (those
// nearest the end), then punctuation, inner lower-case vowels, doubled
// letters and inner lower-case letters, the last words first. Upper-case
// letters, digits and non-ASCII characters are kept; a final cut, when one
// is still needed, falls between whole characters.
Core::CCharString AbbreviateText(const char* text, int maxLength);

// The text shortened by the mode until its width on the surface (in the
// surface's current font) is at most availableWidth. Cuts fall between whole
// characters (grapheme clusters), never inside a UTF-8 sequence, so a label
// keeps the characters that fit. The ellipsis mode appends "..." to a
// shortened text.
Core::CCharString FitTextToWidth(IDrawSurface& surface, const char* text, int availableWidth, EFitMode mode);
} // namespace Korva::Graphics
