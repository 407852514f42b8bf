#include "Korva/Graphics/Resources/CSharedBitmapResource.h"

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CBitmapBlit.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Resources/IGraphicResourcesManager.h"
#include "Korva/Graphics/Images/ImageFileFunctions.h"

#include <cmath>

namespace Korva::Graphics {
namespace {
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Whether a part lies within a resource of that size.
bool IsWithinBounds(const Geometry::Rectangle<double>& part, const Core::C2DSize& size)
{
  return part.originX >= 0 && part.originY >= 0 && part.originX + part.sizeX <= size.width &&
         part.originY + part.sizeY <= size.height;
}
} // namespace

CSharedBitmapResource::CSharedBitmapResource(ISharedBitmap* bitmap, bool grayBitmaps, double loadScale,
                                             double displayScale, bool hasTransparency,
                                             IGraphicResourcesManager* manager, const char* name)
    : m_bitmap(bitmap), m_displayScale(displayScale),
      m_bitmapSize(bitmap != nullptr ? bitmap->GetSize() : Core::C2DSize()), m_size(DrawnSize()),
      m_hasTransparency(hasTransparency), m_grayBitmaps(grayBitmaps), m_loadScale(loadScale), m_manager(manager),
      m_name(name != nullptr ? name : "")
{
}

CSharedBitmapResource::~CSharedBitmapResource()
{
  delete m_deviceBitmap;
  delete m_bitmap;
}

// The bitmap was made at the load scale already: its size times the display
// scale is the size it draws at (the load scale is not applied twice).
Core::C2DSize CSharedBitmapResource::DrawnSize() const
{
  if (m_bitmap == nullptr)
    return {};
  const Core::C2DSize size = m_bitmap->GetSize();
  if (m_displayScale == 1.0)
    return size;
  return {RoundHalfAway(size.width * m_displayScale), RoundHalfAway(size.height * m_displayScale)};
}

ISharedBitmap* CSharedBitmapResource::GetBitmap(double scale)
{
  if (m_bitmap == nullptr)
    return nullptr;
  double factor = m_loadScale * m_displayScale * scale;
  const Core::C2DSize size = m_bitmap->GetSize();
  const Core::C2DSize own = GetSize();
  if (own.width != 0 && own.height != 0 && size.width > 0 && size.height > 0)
  {
    // The factor relative to the bitmap, chosen so the result has exactly
    // the wanted size along the longer side.
    const Core::C2DSize target(RoundHalfAway(own.width * scale), RoundHalfAway(own.height * scale));
    double relative = factor / m_loadScale;
    if (RoundHalfAway(size.width * relative) != target.width || RoundHalfAway(size.height * relative) != target.height)
      relative = size.width > size.height ? double(target.width) / size.width : double(target.height) / size.height;
    factor = relative * m_loadScale;
  }
  if (m_manager != nullptr)
    if (ISharedBitmap* scaled = m_manager->GetScaledBitmap(m_name.c_str(), m_grayBitmaps, factor))
      return scaled;
  return ScaleBitmap(*m_bitmap, factor / m_loadScale);
}

CSharedBitmapResource::CChosenBitmap CSharedBitmapResource::ChooseBitmap(const CDoublePair& deviceScale,
                                                                       const Core::C2DSize& size)
{
  if (m_bitmap == nullptr)
    return {};
  CChosenBitmap chosen{m_bitmap, m_bitmapSize};
  if (deviceScale.x == deviceScale.y && deviceScale.x > 0)
  {
    const double w = size.width * deviceScale.x, h = size.height * deviceScale.y;
    if (w == std::floor(w) && h == std::floor(h))
    {
      const Core::C2DSize wanted{int(w), int(h)};
      if (m_deviceBitmap == nullptr || m_deviceBitmapSize != wanted)
      {
        delete m_deviceBitmap;
        m_deviceBitmap = wanted == m_bitmapSize ? nullptr : GetBitmap(deviceScale.x);
        m_deviceBitmapSize = m_deviceBitmap != nullptr ? m_deviceBitmap->GetSize() : Core::C2DSize();
      }
      if (m_deviceBitmap != nullptr)
        chosen = {m_deviceBitmap, m_deviceBitmapSize};
    }
  }
  if (chosen.size.width == 0 || chosen.size.height == 0)
    return {};
  return chosen;
}

void CSharedBitmapResource::PaintBitmap(IDrawSurface& surface, const CChosenBitmap& chosen, const Core::C2DSize& size,
                                        bool clipToBounds)
{
  const Core::C2DSize bitmapSize = chosen.size;
  // A bitmap at the resource's own size needs no scale (scaling by one
  // changes nothing but costs a matrix product).
  if (bitmapSize != size)
    surface.GetTransform().Scale(double(size.width) / bitmapSize.width, double(size.height) / bitmapSize.height);
  surface.GetSource().SetBitmap(*chosen.bitmap, 0, 0, kExtendNone, kFilterBilinear);
  if (clipToBounds)
  {
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, bitmapSize.width, bitmapSize.height);
    surface.ClipWithPath();
  }
  if (m_opacity == 1.0)
    surface.Paint();
  else
    surface.PaintWithAlpha(m_opacity);
}

void CSharedBitmapResource::Draw(IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  const CChosenBitmap chosen = ChooseBitmap(surface.GetDeviceScale(), size);
  if (chosen.bitmap == nullptr)
    return;
  const CScopedDrawState saved(surface);
  PaintBitmap(surface, chosen, size, /*clipToBounds=*/true);
}

// The same drawing as clipping to the part and drawing the whole resource,
// with one saved state and no clip that would take nothing away: none to
// the part when the clip lies within it already, none to the bitmap's
// bounds when the part lies within them (a film-strip frame).
void CSharedBitmapResource::DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& source, double x,
                                     double y)
{
  const Core::C2DSize size = GetSize();
  const CChosenBitmap chosen = ChooseBitmap(surface.GetDeviceScale(), size);
  if (chosen.bitmap == nullptr)
    return;
  const CScopedDrawState saved(surface);
  IDrawTransform& transform = surface.GetTransform();
  // Translating by nothing leaves the transform exactly as it is.
  if (x != 0 || y != 0)
    transform.Translate(x, y);
  transform.Translate(-source.originX, -source.originY);
  if (!IsClipWithin(surface, source))
  {
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(source.originX, source.originY, source.sizeX, source.sizeY);
    surface.ClipWithPath();
  }
  PaintBitmap(surface, chosen, size, !IsWithinBounds(source, size));
}

// DrawPart's drawing at (0, 0) with neither its saved state nor its clip to
// the part: the caller's clip lies within the part already.
void CSharedBitmapResource::DrawPartInCallerState(IDrawSurface& surface, const Geometry::Rectangle<double>& source)
{
  const Core::C2DSize size = GetSize();
  const CChosenBitmap chosen = ChooseBitmap(surface.GetDeviceScale(), size);
  if (chosen.bitmap == nullptr)
    return;
  surface.GetTransform().Translate(-source.originX, -source.originY);
  PaintBitmap(surface, chosen, size, !IsWithinBounds(source, size));
}

// DrawPartInCallerState's translation, scale, bounds clip and opacity.
bool CSharedBitmapResource::GetPartBlit(const CDoublePair& deviceScale, const Geometry::Rectangle<double>& source,
                                        double opacity, CBitmapBlit& blit)
{
  m_opacity = opacity;
  const Core::C2DSize size = GetSize();
  const CChosenBitmap chosen = ChooseBitmap(deviceScale, size);
  if (chosen.bitmap == nullptr)
    return false;
  blit.bitmap = chosen.bitmap;
  blit.x = -source.originX;
  blit.y = -source.originY;
  const bool scaled = chosen.size != size;
  blit.scaleX = scaled ? double(size.width) / chosen.size.width : 1.0;
  blit.scaleY = scaled ? double(size.height) / chosen.size.height : 1.0;
  blit.opacity = m_opacity;
  blit.clipToBitmap = !IsWithinBounds(source, size);
  return true;
}

bool CSharedBitmapResource::ShareBlitSource(const CDoublePair& deviceScale, CBlitSource& source)
{
  const CChosenBitmap chosen = ChooseBitmap(deviceScale, m_size);
  if (chosen.bitmap == nullptr)
    return false;
  source.bitmap.reset(chosen.bitmap->Share());
  source.size = m_size;
  source.bitmapSize = chosen.size;
  source.transparent = m_hasTransparency;
  return true;
}

bool CSharedBitmapResource::IsOpaqueAt(const Core::C2DPoint& point)
{
  if (m_bitmap == nullptr)
    return false;
  Core::C2DPoint tested = point;
  if (m_displayScale != 1.0 && m_displayScale != 0)
    tested = Core::C2DPoint(RoundHalfAway(point.x / m_displayScale), RoundHalfAway(point.y / m_displayScale));
  return IsBrightPixel(*m_bitmap, tested);
}

bool CSharedBitmapResource::SetOpacity(double opacity)
{
  m_opacity = opacity;
  return true;
}

const void* CSharedBitmapResource::GetSourceHandle()
{
  return m_bitmap != nullptr ? static_cast<const void*>(m_bitmap->GetNativeContext()) : nullptr;
}
} // namespace Korva::Graphics
