#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Graphics/Bitmaps/IBitmap.h"

namespace Korva::Graphics {
// Native bitmap contexts. Depths 1 and 8 make 8-bit grey, 24 and 32 make
// 32-bit premultiplied BGRA; the stand-in of the desktop's contexts has no
// 16-bit layout, so 16 makes none. Null for a zero dimension.
NativeContextRef CreateBitmapContext(const Core::C2DSize& size, int bitsPerPixel);
// Native contexts here are top-down already (y grows downwards from the
// top-left corner), so this is the same context.
NativeContextRef CreateTopDownBitmapContext(const Core::C2DSize& size, int bitsPerPixel);
// Decodes an image file into a 32-bit top-down context; null on any failure.
// The flag is set to false (it is never set to true).
NativeContextRef LoadImageFileAsBitmapContext(const char* path, bool* flag);

Core::C2DSize GetBitmapContextSize(NativeContextRef context);
int GetBitmapContextBitsPerPixel(NativeContextRef context);
void* GetBitmapContextPixels(NativeContextRef context);
// The context itself when it is a bitmap context with pixels, else null.
NativeContextRef AsBitmapContext(NativeContextRef context);

void ReleaseNativeObject(NativeContextRef context);
void SaveNativeContextState(NativeContextRef context);
void RestoreNativeContextState(NativeContextRef context);
} // namespace Korva::Graphics
