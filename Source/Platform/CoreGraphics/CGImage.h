#pragma once

#include "Platform/CoreGraphics/CGBitmapContext.h"

namespace Korva::Platform {
// The stand-in for the desktop's immutable images: a view of a bitmap
// context's pixel memory. Whoever made the image decides how the memory is
// kept alive: by a release callback, or (without one) by a reference to the
// context that the image holds.
class CGImage
{
public:
  using ReleaseCallback = void (*)(void* info);

  // Null for a null context or one without pixels.
  static CGImage* Create(CGBitmapContext* context, ReleaseCallback release, void* info);
  CGImage(const CGImage&) = delete;
  CGImage& operator=(const CGImage&) = delete;
  void Release();

  CGBitmapContext* GetContext() const { return m_context; }
  int GetWidth() const { return m_context->GetWidth(); }
  int GetHeight() const { return m_context->GetHeight(); }
  int GetBitsPerPixel() const { return m_context->GetBitsPerPixel(); }

private:
  CGImage(CGBitmapContext* context, ReleaseCallback release, void* info)
      : m_context(context), m_release(release), m_info(info)
  {
  }
  ~CGImage() = default;

  CGBitmapContext* m_context;
  ReleaseCallback m_release;
  void* m_info;
};

using CGImageRef = CGImage*;
} // namespace Korva::Platform
