/*
 * Maps bit depths to cairo's image formats, with an empty optional for a depth that has none.
 */
#include "Platform/CoreGraphics/CairoFormats.h"

namespace Korva::Platform {
std::optional<cairo_format_t> CairoFormatOfDepth(int bitsPerPixel)
{
  switch (bitsPerPixel)
  {
  case 1:
    return CAIRO_FORMAT_A1;
  case 8:
    return CAIRO_FORMAT_A8;
  case 32:
    return CAIRO_FORMAT_ARGB32;
  default:
    return std::nullopt;
  }
}
} // namespace Korva::Platform
