#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Platform/CoreGraphics/CGImage.h"

namespace Korva::Graphics {
using NativeImageRef = Platform::CGImageRef;

// An image over the context's pixel memory (no copy), or null for a null
// context. Without a callback the image keeps the context alive itself.
NativeImageRef CreateImageFromBitmapContext(NativeContextRef context, Platform::CGImage::ReleaseCallback release,
                                            void* info);
// The same without callback; when an image was made, the caller's reference
// to the context is released (the image holds its own).
NativeImageRef CreateImageFromBitmapContextAndRelease(NativeContextRef context);
Core::C2DSize GetImageSize(NativeImageRef image);
int GetImageBitsPerPixel(NativeImageRef image);
void ReleaseImage(NativeImageRef image);
} // namespace Korva::Graphics
