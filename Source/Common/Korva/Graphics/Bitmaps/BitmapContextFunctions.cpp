/*
 * Makes native bitmap contexts and wraps the calls on them so that a null context is accepted:
 * queries answer a default size, 0 or null, and release, save and restore do nothing. CBitmap
 * relies on this to describe an empty bitmap without checks of its own. Creation maps the
 * requested depths to two layouts, so the depth of the result can differ from the one asked for.
 */
#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"

namespace Korva::Graphics {
NativeContextRef CreateBitmapContext(const Core::C2DSize& size, int bitsPerPixel)
{
  if (size.width <= 0 || size.height <= 0)
    return nullptr;
  switch (bitsPerPixel)
  {
  // A request for 1 gets the same 8-bit memory as 8, just as 24 gets that of 32.
  case 1:
  case 8:
    return Platform::CGBitmapContext::Create(size.width, size.height, 8);
  case 24:
  case 32:
    return Platform::CGBitmapContext::Create(size.width, size.height, 32);
  default:
    return nullptr;
  }
}

NativeContextRef CreateTopDownBitmapContext(const Core::C2DSize& size, int bitsPerPixel)
{
  return CreateBitmapContext(size, bitsPerPixel);
}

NativeContextRef LoadImageFileAsBitmapContext(const char* path, bool* flag)
{
  // Cleared before decoding, so the caller reads false after a failure too.
  if (flag != nullptr)
    *flag = false;
  return Platform::CGBitmapContext::CreateFromPNGFile(path);
}

Core::C2DSize GetBitmapContextSize(NativeContextRef context)
{
  return context == nullptr ? Core::C2DSize() : Core::C2DSize(context->GetWidth(), context->GetHeight());
}

int GetBitmapContextBitsPerPixel(NativeContextRef context)
{
  return context == nullptr ? 0 : context->GetBitsPerPixel();
}

void* GetBitmapContextPixels(NativeContextRef context) { return context == nullptr ? nullptr : context->GetData(); }

NativeContextRef AsBitmapContext(NativeContextRef context)
{
  return GetBitmapContextPixels(context) != nullptr ? context : nullptr;
}

void ReleaseNativeObject(NativeContextRef context)
{
  if (context != nullptr)
    context->Release();
}

void SaveNativeContextState(NativeContextRef context)
{
  if (context != nullptr)
    context->SaveState();
}

void RestoreNativeContextState(NativeContextRef context)
{
  if (context != nullptr)
    context->RestoreState();
}
} // namespace Korva::Graphics
