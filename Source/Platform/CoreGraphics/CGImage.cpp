/*
 * Makes image views over a bitmap context and, on release, ends the arrangement that kept its
 * pixels alive.
 */
#include "Platform/CoreGraphics/CGImage.h"

namespace Korva::Platform {
CGImage* CGImage::Create(CGBitmapContext* context, ReleaseCallback release, void* info)
{
  if (context == nullptr || context->GetData() == nullptr)
    return nullptr;
  // A callback takes the place of the reference, so Release does one or the other.
  if (release == nullptr)
    context->Retain();
  return new CGImage(context, release, info);
}

void CGImage::Release()
{
  if (m_release != nullptr)
    m_release(m_info);
  else
    m_context->Release();
  delete this;
}
} // namespace Korva::Platform
