/*
 * Lets several image objects share one native image through a counted CImageData. Share adds a
 * holder on the same data, and the destructor of the last holder frees it. Null data is accepted:
 * the handle is then null, the count 0, and Share makes fresh data with a null handle.
 */
#include "Korva/Graphics/Images/CImage.h"

#include "Korva/Graphics/Images/CSharedImage.h"

namespace Korva::Graphics {
NativeImageRef CImage::GetNativeImage() const { return m_data != nullptr ? m_data->image : nullptr; }

NativeImageRef CImage::GetNativeImage() { return m_data != nullptr ? m_data->image : nullptr; }

Core::C2DSize CImage::GetSize() const { return GetImageSize(GetNativeImage()); }

int CImage::GetBitsPerPixel() const { return GetImageBitsPerPixel(GetNativeImage()); }

CImage::~CImage()
{
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
  // acquire-release order makes the other holders' use of the data finish before it is deleted.
  if (m_data == nullptr || m_data->count.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  if (m_data->owned)
    ReleaseImage(m_data->image);
  delete m_data;
}

namespace {
CImageData* NewImageData(NativeImageRef image, bool owned)
{
  auto* data = new CImageData;
  data->image = image;
  data->owned = owned;
  return data;
}
} // namespace

CSharedImage::CSharedImage(NativeImageRef image) : CImage(NewImageData(image, true)) {}

ISharedImage* CSharedImage::Share() const
{
  if (m_data == nullptr)
    return new CSharedImage(NewImageData(nullptr, true));
  // Relaxed order is enough, because this object's own share keeps the data alive meanwhile.
  m_data->count.fetch_add(1, std::memory_order_relaxed);
  m_data->shared.Notify();
  return new CSharedImage(m_data);
}

// The cast picks the const overload; without it this method would call itself forever.
ISharedImage* CSharedImage::Share() { return static_cast<const CSharedImage*>(this)->Share(); }

std::int32_t CSharedImage::GetRefCount() const
{
  return m_data != nullptr ? m_data->count.load(std::memory_order_acquire) : 0;
}
} // namespace Korva::Graphics
