#pragma once

#include <cairo.h>

#include <optional>

namespace Korva::Platform {
// The cairo image format of pixel memory of a bit depth: 1 is a one-bit mask
// (A1), 8 an alpha or grey byte (A8), 32 premultiplied BGRA words (ARGB32);
// nothing for other depths. Callers that cannot hold every one of these
// refuse the rest themselves (bitmap contexts are 8 or 32 bits deep).
std::optional<cairo_format_t> CairoFormatOfDepth(int bitsPerPixel);
} // namespace Korva::Platform
