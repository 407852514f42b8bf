#pragma once

#include "Korva/Graphics/IBitmap.h"

namespace Korva::Graphics {
class IConstSVGImage;

// Largest side of a rendered SVG, in pixels; bigger requests fail, so that
// a document's claimed size cannot ask for a huge surface.
constexpr int kMaxSVGRasterDimension = 16384;

// The image at scale times its size (each side rounded half away from zero)
// in a new 32-bit context, or null when a side rounds below 1 pixel, exceeds
// kMaxSVGRasterDimension, or no context can be made. The flag, when given,
// says whether any pixel lets the background through (true on failure).
NativeContextRef RasterizeSVG(const IConstSVGImage& image, bool* hasTransparency, double scale);
NativeContextRef RasterizeSVGFile(const char* path, bool* hasTransparency, double scale);
} // namespace Korva::Graphics
