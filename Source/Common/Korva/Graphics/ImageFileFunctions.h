#pragma once

#include "Korva/Core/C2DPoint.h"
#include "Korva/Core/CColor.h"
#include "Korva/Graphics/CSharedBitmap.h"

#include <cstdint>

namespace Korva::Graphics {
// Largest image the decoders accept, in pixels: a hostile file must not make
// us ask for more memory than any skin image needs (16384 x 16384).
constexpr std::int64_t kMaxDecodedPixels = std::int64_t(16384) * 16384;
constexpr int kMaxDecodedDimension = 16384;

// Every result is new (the caller owns it) or null; the flags, when given,
// say whether any pixel lets the background through.

// By lower-cased extension: ".png" through libpng, ".svg" rendered at scale
// 1, anything else through the platform image decoder.
NativeContextRef LoadImageFile(const char* path, bool* hasTransparency);
// A 32-bit premultiplied BGRA context; null for a file that cannot be read,
// is no PNG, is damaged, or is larger than kMaxDecodedPixels.
NativeContextRef LoadPNGFile(const char* path, bool* hasTransparency);
// The colour image with the mask's brightness as alpha. A mask of another
// size is scaled to the colour image's size first.
ISharedBitmap* ComposeWithMask(const IBitmap& colour, const IBitmap& mask);
// The alpha channel as an 8-bit grey bitmap.
ISharedBitmap* MakeAlphaMask(const IBitmap& bitmap);
void CopyBitmapInto(const IBitmap& source, IBitmap& destination);
// The bitmap at scale times its size (rounded), same depth; null when that
// size is empty.
ISharedBitmap* ScaleBitmap(const IBitmap& bitmap, double scale);
// Black outside the bitmap.
Core::CColor GetPixelRGB(const IBitmap& bitmap, const Core::C2DPoint& point);
std::int64_t GetBitmapMemorySize(const ISharedBitmap* bitmap);
// The test image resources use: (r + 2 g + b) / 4 / 255 above 0.2.
bool IsBrightPixel(const IBitmap& bitmap, const Core::C2DPoint& point);
// Whether any pixel of a 32-bit bitmap has an alpha below 255; true for a
// bitmap without pixel memory.
bool HasTransparentPixel(const IBitmap& bitmap);
} // namespace Korva::Graphics
