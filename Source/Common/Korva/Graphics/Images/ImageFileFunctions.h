#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Images/ImageBudget.h"

#include <cstdint>

namespace Korva::Graphics {
// Every result is new (the caller owns it) or null; the flags, when given,
// say whether any pixel lets the background through. Images outside the
// budget of ImageBudget.h are refused before they are decoded; the reports,
// when given, say how a load ended.

// By lower-cased extension: ".png" through libpng, ".svg" rendered at scale
// 1, anything else through the platform image decoder (a PNG file's header
// is checked against the budget first).
NativeContextRef LoadImageFile(const char* path, bool* hasTransparency, CImageLoadReport* report = nullptr);
// A 32-bit premultiplied BGRA context; null for a file that cannot be read,
// is no PNG, is damaged, or is outside the budget.
NativeContextRef LoadPNGFile(const char* path, bool* hasTransparency, CImageLoadReport* report = nullptr);
// The size a PNG file's header states; false when the file is no PNG or
// libpng cannot read its chunks up to the image data.
bool ReadPNGHeaderSize(const char* path, std::uint32_t& width, std::uint32_t& height);
// The colour image with the mask's brightness as alpha. A mask of another
// size is scaled to the colour image's size first.
ISharedBitmap* ComposeWithMask(const IBitmap& colour, const IBitmap& mask);
// The alpha channel as an 8-bit grey bitmap.
ISharedBitmap* MakeAlphaMask(const IBitmap& bitmap);
void CopyBitmapInto(const IBitmap& source, IBitmap& destination);
// The bitmap at scale times its size (rounded), same depth; null when that
// size is empty or outside the budget.
ISharedBitmap* ScaleBitmap(const IBitmap& bitmap, double scale, CImageLoadReport* report = nullptr);
// Black outside the bitmap.
Core::CColor GetPixelRGB(const IBitmap& bitmap, const Core::C2DPoint& point);
std::int64_t GetBitmapMemorySize(const ISharedBitmap* bitmap);
// The test image resources use: (r + 2 g + b) / 4 / 255 above 0.2.
bool IsBrightPixel(const IBitmap& bitmap, const Core::C2DPoint& point);
// Whether any pixel of a 32-bit bitmap has an alpha below 255; true for a
// bitmap without pixel memory.
bool HasTransparentPixel(const IBitmap& bitmap);
} // namespace Korva::Graphics
