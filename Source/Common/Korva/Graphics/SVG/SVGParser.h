#pragma once

#include "Korva/Graphics/SVG/SVGDocument.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korva::Graphics {
// Limits of the SVG reader: skins come from anyone, so a document may not
// make the reader or the renderer spend without bound. Content past a limit
// is dropped (deeper elements, further shapes, points or stops); a text
// larger than kMaxSVGTextBytes is refused.
struct SVGLimits
{
  static constexpr std::size_t kMaxTextBytes = 8 * 1024 * 1024;
  static constexpr int kMaxElementDepth = 64;
  static constexpr int kMaxShapes = 20000;
  static constexpr std::size_t kMaxPointsPerDocument = 2'000'000;
  static constexpr int kMaxGradientStops = 256;
  static constexpr int kMaxGradientReferences = 8;
  // Coordinates and sizes are clamped to this magnitude; lengths are finite.
  static constexpr double kMaxCoordinate = 1e7;
};

// Parses SVG mark-up in "px" at 96 DPI: paths, rect, circle, ellipse, line,
// polyline, polygon, groups, transforms, fill and stroke paints with
// opacities, linear and radial gradients, presentation and style attributes.
// Colours as SVGValues::ParseColour reads them; "currentcolor" takes the
// current colour (0x00BBGGRR) and a "color" attribute replaces it for every
// later element; "inherit" keeps the parent's value. Null when the text is no
// SVG document.
std::unique_ptr<CSVGDocument> ParseSVGText(const char* text, std::size_t length, std::uint32_t currentColour);
std::unique_ptr<CSVGDocument> ParseSVGFile(const char* path);
} // namespace Korva::Graphics
