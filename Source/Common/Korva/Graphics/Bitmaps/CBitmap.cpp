/*
 * Gives bitmap behaviour to a native context kept in a counted CBitmapData record. Size, depth and
 * pixels are read through the record on each call, so replacing the record changes all the answers
 * at once. Draw surfaces, images and pixel accessors work on the same memory, but only an image
 * takes a holder on the record.
 */
#include "Korva/Graphics/Bitmaps/CBitmap.h"

#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Images/CSharedImage.h"
#include "Korva/Graphics/Surfaces/CairoBridges.h"
#include "Korva/Graphics/Bitmaps/ImageFunctions.h"
#include "Korva/Graphics/Bitmaps/TDIBPixelAccess.h"

#include <cairo.h>

#include <cstring>

namespace Korva::Graphics {
// A null context still gets a record, so m_data can be used without a null check.
CBitmap::CBitmap(NativeContextRef context) : m_data(CBitmapData::Create(context)) {}

CBitmap::~CBitmap() { m_data->RemoveHolder(); }

NativeContextRef CBitmap::GetNativeContext() const { return m_data->GetNativeContext(); }

Core::C2DSize CBitmap::GetSize() const { return GetBitmapContextSize(GetNativeContext()); }

int CBitmap::GetBitsPerPixel() const { return GetBitmapContextBitsPerPixel(GetNativeContext()); }

const void* CBitmap::GetPixels() const { return GetBitmapContextPixels(GetNativeContext()); }

void* CBitmap::GetPixels() { return GetBitmapContextPixels(GetNativeContext()); }

IDrawSurface* CBitmap::CreateDrawSurface(const IDrawSurface*)
{
  NativeContextRef context = GetNativeContext();
  if (context == nullptr)
    return nullptr;
  return CreateDrawSurfaceForCairoSurface(context->GetSurface());
}

void CBitmap::Clear()
{
  void* pixels = GetPixels();
  if (pixels == nullptr)
    return;
  const Core::C2DSize size = GetSize();
  // The row bytes include padding: an 8-bit row 5 wide takes 8. The cast makes the product size_t,
  // as a large bitmap can exceed int.
  std::memset(pixels, 0, static_cast<size_t>(GetDIBRowBytes(size.width, GetBitsPerPixel())) * size.height);
  // Cairo has to be told that its pixels were written directly.
  cairo_surface_mark_dirty(GetNativeContext()->GetSurface());
}

namespace {
void RemoveImageHolder(void* data) { static_cast<CBitmapData*>(data)->RemoveHolder(); }
} // namespace

// The image reads the bitmap's memory directly; it holds the bitmap data
// until it is released, so the memory outlives the bitmap when needed.
CSharedImage* CBitmap::CreateImage()
{
  NativeContextRef context = GetNativeContext();
  if (context == nullptr || context->GetData() == nullptr)
    return nullptr;
  // The holder is added first because it belongs to the image, whose release callback drops it;
  // when no image is made, it is dropped here instead.
  m_data->AddHolder();
  NativeImageRef image = CreateImageFromBitmapContext(context, &RemoveImageHolder, m_data);
  if (image == nullptr)
  {
    m_data->RemoveHolder();
    return nullptr;
  }
  return new CSharedImage(image);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
  const Core::C2DSize size = GetSize();
  return CreateDIBPixelAccess(GetPixels(), size.width, size.height, GetBitsPerPixel());
}

void CBitmap::SetNativeContext(NativeContextRef context)
{
  // If this was the last holder, the old context goes now, and pointers from GetPixels with it.
  m_data->RemoveHolder();
  m_data = CBitmapData::Create(context);
}

void CBitmap::SetSize(const Core::C2DSize& size)
{
  if (size == GetSize())
    return;
  if (size.width <= 0 || size.height <= 0)
  {
    SetNativeContext(nullptr);
    return;
  }
  // The depth is read from the old context before it is replaced. The virtual call lets CDIBBitmap
  // answer its remembered depth when empty, where a plain CBitmap answers 0 and stays empty.
  SetNativeContext(CreateTopDownBitmapContext(size, GetBitsPerPixel()));
}
} // namespace Korva::Graphics
