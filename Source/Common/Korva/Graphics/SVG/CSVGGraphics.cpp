/*
 * Stretches an SVG image to the drawer's size, both on the target surface and in a bitmap kept for
 * hit tests. Draw goes straight to the surface, while IsOpaqueAt and IsTransparent first call
 * RefreshHitCache and then answer from the bitmap. SetImage marks that bitmap dirty, so the next
 * query redraws it.
 */
#include "Korva/Graphics/SVG/CSVGGraphics.h"

#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include <memory>

namespace Korva::Graphics {
namespace {
// Each axis scales on its own: a 100 by 50 image at size 200 by 200 gets factors 2 and 4. The
// check keeps a zero-sized image from being divided by.
void ScaleToSize(IDrawSurface& surface, const IConstSVGImage& image, const Core::C2DSize& size)
{
  if (image.GetWidth() > 0 && image.GetHeight() > 0)
    surface.GetTransform().Scale(size.width / image.GetWidth(), size.height / image.GetHeight());
}
} // namespace

void CSVGGraphics::SetImage(IConstSVGImage* image, bool owned)
{
  m_image.Set(image, owned ? Core::TOwnership<IConstSVGImage>::Owned : Core::TOwnership<IConstSVGImage>::Borrowed);
  m_hitCacheDirty = true;
}

void CSVGGraphics::Draw(IDrawSurface& surface)
{
  const IConstSVGImage* image = m_image.Get();
  if (image == nullptr)
    return;
  ScaleToSize(surface, *image, GetSize());
  image->Draw(surface);
}

void CSVGGraphics::RefreshHitCache()
{
  const Core::C2DSize size = GetSize();
  if (!m_hitCacheDirty && m_hitCache.GetSize() == size)
    return;
  m_hitCache.SetSize(size);
  m_hitCache.Clear();
  std::unique_ptr<IDrawSurface> surface(m_hitCache.CreateDrawSurface());
  m_hasTransparency = true;
  if (surface == nullptr)
    return;
  if (const IConstSVGImage* image = m_image.Get())
  {
    ScaleToSize(*surface, *image, size);
    image->Draw(*surface);
  }
  m_hitCacheDirty = false;
  // Drawing ends here, before the pixels are read.
  surface.reset();
  m_hasTransparency = HasTransparentPixel(m_hitCache);
}

bool CSVGGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  RefreshHitCache();
  const Core::C2DSize size = GetSize();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
    return false;
  return IsBrightPixel(m_hitCache, point);
}

bool CSVGGraphics::IsTransparent()
{
  RefreshHitCache();
  return m_hasTransparency;
}
} // namespace Korva::Graphics
