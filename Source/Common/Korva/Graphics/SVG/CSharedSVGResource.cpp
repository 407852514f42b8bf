#include "Korva/Graphics/SVG/CSharedSVGResource.h"

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Korva/Graphics/SVG/SVGRasterizer.h"

#include <cmath>

namespace Korva::Graphics {
CSharedSVGResource::CSharedSVGResource(const CSVGImagePtr& holder, double scale, IGraphicResourcesManager* manager,
                                       const char* name)
    : m_holder(holder), m_scale(scale), m_manager(manager), m_name(name != nullptr ? name : "")
{
  const IConstSVGImage& image = m_holder->Get();
  const double w = image.GetWidth() * scale, h = image.GetHeight() * scale;
  m_size = Core::C2DSize(std::isfinite(w) ? int(std::lround(std::min(w, 1e9))) : 0,
                         std::isfinite(h) ? int(std::lround(std::min(h, 1e9))) : 0);
}

CSharedSVGResource::~CSharedSVGResource()
{
  delete m_hitBitmap;
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
  const IConstSVGImage& image = m_holder->Get();
  if (image.GetWidth() > 0 && image.GetHeight() > 0)
    surface.GetTransform().Scale(m_size.width / image.GetWidth(), m_size.height / image.GetHeight());
  image.Draw(surface);
}

ISharedBitmap* CSharedSVGResource::GetBitmap(double scale)
{
  if (m_manager != nullptr)
    if (ISharedBitmap* bitmap = m_manager->GetScaledBitmap(m_name.c_str(), false, m_scale * scale))
      return bitmap;
  NativeContextRef context = RasterizeSVG(m_holder->Get(), nullptr, m_scale * scale);
  return context != nullptr ? new CSharedBitmap(context) : nullptr;
}

void CSharedSVGResource::MakeHitBitmap()
{
  if (m_hitBitmapMade)
    return;
  m_hitBitmapMade = true;
  m_hitBitmap = GetBitmap(1.0);
  m_hasTransparency = m_hitBitmap == nullptr || HasTransparentPixel(*m_hitBitmap);
}

bool CSharedSVGResource::IsOpaqueAt(const Core::C2DPoint& point)
{
  if (point.x < 0 || point.y < 0 || point.x >= m_size.width || point.y >= m_size.height)
    return false;
  MakeHitBitmap();
  return m_hitBitmap != nullptr && IsBrightPixel(*m_hitBitmap, point);
}

bool CSharedSVGResource::IsTransparent()
{
  MakeHitBitmap();
  return m_hasTransparency;
}
} // namespace Korva::Graphics
