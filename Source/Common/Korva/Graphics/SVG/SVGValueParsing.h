#pragma once

#include "Korva/Graphics/SVG/SVGDocument.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Korva::Graphics::SVGValues {
// The value syntaxes of SVG attributes. Every number is finite and clamped
// to the reader's coordinate limit.

// Skips white space and one comma; false at the end.
bool SkipSeparators(std::string_view& text);
// A number at the start of the text, consumed; nothing when there is none.
std::optional<double> ParseNumber(std::string_view& text);
// Every number of a list ("1,2 3-4").
std::vector<double> ParseNumberList(std::string_view text);

struct CLength
{
  double value = 0;
  bool percent = false;
};
// A length in px at 96 DPI (px, pt, pc, mm, cm, in, em, ex, %); nothing for
// text that is no length.
std::optional<CLength> ParseLength(std::string_view text);
// A length resolved against a reference for percentages.
double ResolveLength(std::string_view text, double reference, double fallback);

// What a colour name that is no keyword paints: grey, as nanosvg gives it,
// so that a misspelt or newer name still shows its shape.
constexpr std::uint32_t kUnknownColourName = 0x808080;

// A colour as 0x00BBGGRR: #rgb, #rrggbb, rgb(r, g, b) with numbers or
// percentages, one of the 147 colour keywords, "currentcolor" (keywords in
// any letter case), or kUnknownColourName for any other name. Nothing for
// empty text, "transparent" (which paints nothing, see IsTransparentColour)
// and a "#" or "rgb(" value that does not parse.
std::optional<std::uint32_t> ParseColour(std::string_view text, std::uint32_t currentColour);
bool IsCurrentColour(std::string_view text);
bool IsTransparentColour(std::string_view text);

// Keyword comparisons, in any letter case of the text.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix);
bool EqualsNoCase(std::string_view text, std::string_view lowerKeyword);

// A transform list (matrix, translate, scale, rotate, skewX, skewY),
// composed left to right; the identity for text that does not parse.
CSVGMatrix ParseTransform(std::string_view text);
CSVGMatrix Multiply(const CSVGMatrix& outer, const CSVGMatrix& inner);
// False when the matrix cannot be inverted.
bool Invert(const CSVGMatrix& matrix, CSVGMatrix& inverse);
void Apply(const CSVGMatrix& matrix, double& x, double& y);

std::string_view Trim(std::string_view text);
} // namespace Korva::Graphics::SVGValues
