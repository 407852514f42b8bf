#pragma once

#include <string>
#include <vector>

namespace Korva::Graphics {
class IDrawSurface;
class IFont;

// The text broken into lines whose measured width (MeasureText's, in the
// font, on the surface or the shared measuring surface) is at most width:
// at spaces, and between characters inside a word that is wider on its own;
// a line feed always ends a line. A line keeps at least one character, so
// a width narrower than any character gives one character a line. The
// spaces at a break are dropped. An empty text gives one empty line.
std::vector<std::string> WrapText(const char* text, const IFont* font, IDrawSurface* surface, double scale,
                                  double width);
} // namespace Korva::Graphics
