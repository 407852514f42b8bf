#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Images/ImageBudget.h"

namespace Korva::Graphics {
class IConstSVGImage;

// The image at scale times its size (each side rounded half away from zero)
// in a new 32-bit context, or null when a side rounds below 1 pixel, the
// size is outside the image budget (a document's claimed size may not ask
// for a huge surface), or no context can be made. The flag, when given,
// says whether any pixel lets the background through (true on failure); the
// report, when given, says how the render ended and at which size.
NativeContextRef RasterizeSVG(const IConstSVGImage& image, bool* hasTransparency, double scale,
                              CImageLoadReport* report = nullptr);
NativeContextRef RasterizeSVGFile(const char* path, bool* hasTransparency, double scale,
                                  CImageLoadReport* report = nullptr);
} // namespace Korva::Graphics
