#include "Korva/Graphics/SVG/CSharedSVGResource.h"

#include "Korva/Graphics/Bitmaps/BitmapContextFunctions.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Images/ImageBudget.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/DevicePlacement.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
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
  if (const ISharedBitmap* raster = DeviceRasterFor(surface))
  {
    // The raster has one pixel per device pixel: undoing the device scale
    // leaves a whole translation, which cairo paints as a plain copy.
    const CScopedDrawState saved(surface);
    const Core::C2DSize pixels = raster->GetSize();
    surface.GetTransform().Scale(double(m_size.width) / pixels.width, double(m_size.height) / pixels.height);
    surface.GetSource().SetBitmap(*raster, 0, 0, kExtendNone, kFilterNearest);
    surface.Paint();
    return;
  }
  const IConstSVGImage& image = m_holder->Get();
  if (image.GetWidth() > 0 && image.GetHeight() > 0)
    surface.GetTransform().Scale(m_size.width / image.GetWidth(), m_size.height / image.GetHeight());
  image.Draw(surface);
}

const ISharedBitmap* CSharedSVGResource::DeviceRasterFor(IDrawSurface& surface)
{
  const IConstSVGImage& image = m_holder->Get();
  if (!(image.GetWidth() > 0 && image.GetHeight() > 0) || m_size.width <= 0 || m_size.height <= 0)
    return nullptr;
  const std::optional<CDevicePlacement> placement = GetDevicePlacement(surface);
  if (!placement || !placement->IsPixelAlignedFor(m_size.width, m_size.height))
    return nullptr;
  for (const CDeviceRaster& raster : m_deviceRasters)
    if (raster.scaleX == placement->scaleX && raster.scaleY == placement->scaleY)
      return raster.bitmap.get();
  // A raster that cannot be made is remembered as none: the vectors are
  // drawn, and the raster is not tried again on every frame.
  CDeviceRaster made{placement->scaleX, placement->scaleY, Rasterize(placement->scaleX, placement->scaleY)};
  const ISharedBitmap* result = made.bitmap.get();
  if (m_deviceRasters.size() < kMaxDeviceRasters)
    m_deviceRasters.push_back(std::move(made));
  else
  {
    m_deviceRasters[m_nextReplaced] = std::move(made);
    m_nextReplaced = (m_nextReplaced + 1) % kMaxDeviceRasters;
  }
  return result;
}

// The same transform as drawing the vectors on the surface (the device
// scale, then the document's scale to the resource's size), into a bitmap
// whose origin is the device pixel the resource starts on.
std::unique_ptr<ISharedBitmap> CSharedSVGResource::Rasterize(double scaleX, double scaleY) const
{
  const double width = std::round(m_size.width * scaleX), height = std::round(m_size.height * scaleY);
  if (!IsWithinImageBudget(width, height))
    return nullptr;
  const IConstSVGImage& image = m_holder->Get();
  // The manager's copy at this scale, shared by every resource of the
  // document (forty knobs of one strip keep one raster), when it is the
  // same picture: the manager renders at the rounded scaled size, which is
  // this one when the resource's size scales to it.
  const double scale = m_scale * scaleX;
  if (m_manager != nullptr && scaleX == scaleY && std::round(image.GetWidth() * scale) == width &&
      std::round(image.GetHeight() * scale) == height)
    if (ISharedBitmap* shared = m_manager->GetScaledBitmap(m_name.c_str(), false, scale))
    {
      if (shared->GetSize() == Core::C2DSize(int(width), int(height)))
        return std::unique_ptr<ISharedBitmap>(shared);
      delete shared;
    }
  NativeContextRef context = CreateTopDownBitmapContext(Core::C2DSize(int(width), int(height)), 32);
  if (context == nullptr)
    return nullptr;
  auto bitmap = std::make_unique<CSharedBitmap>(context); // takes the context over
  std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface());
  if (surface == nullptr)
    return nullptr;
  surface->GetTransform().Scale(scaleX, scaleY);
  surface->GetTransform().Scale(m_size.width / image.GetWidth(), m_size.height / image.GetHeight());
  image.Draw(*surface);
  return bitmap;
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
