/*
 * Makes images over bitmap contexts and wraps the queries and release of an image so that null is
 * accepted.
 */
#include "Korva/Graphics/Bitmaps/ImageFunctions.h"

namespace Korva::Graphics {
NativeImageRef CreateImageFromBitmapContext(NativeContextRef context, Platform::CGImage::ReleaseCallback release,
                                            void* info)
{
  return Platform::CGImage::Create(context, release, info);
}

NativeImageRef CreateImageFromBitmapContextAndRelease(NativeContextRef context)
{
  NativeImageRef image = CreateImageFromBitmapContext(context, nullptr, nullptr);
  // The image's own reference keeps the pixels alive after this release. When no image was made,
  // the caller still owns the context and must release it.
  if (image != nullptr)
    context->Release();
  return image;
}

Core::C2DSize GetImageSize(NativeImageRef image)
{
  return image == nullptr ? Core::C2DSize() : Core::C2DSize(image->GetWidth(), image->GetHeight());
}

int GetImageBitsPerPixel(NativeImageRef image) { return image == nullptr ? 0 : image->GetBitsPerPixel(); }

void ReleaseImage(NativeImageRef image)
{
  if (image != nullptr)
    image->Release();
}
} // namespace Korva::Graphics
