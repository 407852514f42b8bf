/*
 * Draws the single image held in slot 0 of the catalog as it is, tiled or stretched. Draw works
 * out the target rectangle, clips to it, moves the origin there and hands over to the routine of
 * the fill mode. The plain mode draws the resource directly, while the other two paint m_cache,
 * which their refresh routines fill first. Both share that one bitmap and m_cacheDirty, so
 * whatever makes its content stale has to set the flag before the next drawing.
 */
#include "Korva/Graphics/Images/CImageGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <cmath>
#include <memory>

namespace Korva::Graphics {
namespace {
// True for a scale such as 1.5, false for 1.0 or 2.0.
bool IsFractional(double value) { return value != std::floor(value); }

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

bool IsEmpty(const Core::C2DSize& size) { return size.width == 0 || size.height == 0; }

void ClipToRectangle(IDrawSurface& surface, double x, double y, double w, double h)
{
  // The surface's one path is reused, so shapes left in it by earlier drawing must go before the
  // rectangle is added.
  IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(x, y, w, h);
  surface.ClipWithPath();
}
} // namespace

// The slot starts with a resource in it, as the drawing routines use GetResource(0) without a null
// test.
CImageGraphics::CImageGraphics() { m_catalog.SetImage(0, new CEmptyResource, nullptr); }

void CImageGraphics::SetImage(ISharedImageResource* resource, I2DDrawer* mouseMask)
{
  m_catalog.SetImage(0, resource, mouseMask);
  // The cache still shows the previous image; the flag has it repainted by the next tiled or
  // stretched drawing.
  m_cacheDirty = true;
}

void CImageGraphics::SetFillMode(int mode)
{
  if (mode == m_fillMode)
    return;
  m_fillMode = mode;
  // Tiling and stretching can ask for a cache of the same size, for example 100 x 100 for both, so
  // the size check in ResizeCache alone would keep the other mode's picture.
  m_cacheDirty = true;
  RedrawAll();
}

void CImageGraphics::SetSnappedEdges(int edges)
{
  if (edges == m_snappedEdges)
    return;
  // The cache stays valid: snapping only changes the rectangle it is painted into.
  m_snappedEdges = edges;
  RedrawAll();
}

void CImageGraphics::SetStretchHorizontally(bool stretch)
{
  if (stretch == m_stretchHorizontally)
    return;
  m_stretchHorizontally = stretch;
  RedrawAll();
}

void CImageGraphics::SetStretchVertically(bool stretch)
{
  if (stretch == m_stretchVertically)
    return;
  m_stretchVertically = stretch;
  RedrawAll();
}

// Returns the rectangle to fill in the drawer's own coordinates. Without snapped edges, or unless
// the scale is fractional on both axes, it is simply the drawer's size at 0, 0.
Geometry::Rectangle<double> CImageGraphics::GetDrawingRectangle(IDrawSurface& surface) const
{
  const Core::C2DSize own = GetSize();
  Geometry::Rectangle<double> rectangle{0, 0, double(own.width), double(own.height)};
  const CDoublePair scale = surface.GetDeviceScale();
  if (m_snappedEdges == 0 || !IsFractional(scale.x) || !IsFractional(scale.y))
    return rectangle;
  // Both corners are snapped in place, then each edge takes the snapped or the plain value by its
  // flag. A drawer 101 wide at scale 1.5 that starts on a device pixel ends at 151.5, between two
  // pixels, which is what snapping the right edge avoids.
  double x0 = 0, y0 = 0, x1 = own.width, y1 = own.height;
  surface.SnapToDevicePixels(x0, y0);
  surface.SnapToDevicePixels(x1, y1);
  const double top = (m_snappedEdges & kSnapTop) != 0 ? y0 : 0;
  const double left = (m_snappedEdges & kSnapLeft) != 0 ? x0 : 0;
  const double bottom = (m_snappedEdges & kSnapBottom) != 0 ? y1 : own.height;
  const double right = (m_snappedEdges & kSnapRight) != 0 ? x1 : own.width;
  // The size follows from the edges, so moving only the left edge from 0 to 0.33 narrows a width
  // of 101 to 100.67.
  return {left, top, right - left, bottom - top};
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
  // This also protects the routines below, which divide by the image's and the drawer's sides.
  if (IsEmpty(GetImageSize()) || IsEmpty(GetSize()))
    return;
  const Geometry::Rectangle<double> rectangle = GetDrawingRectangle(surface);
  const CScopedDrawState saved(surface);
  // Clipping comes before the translation because the rectangle is still given in untranslated
  // coordinates; the fill routines then work from 0, 0.
  ClipToRectangle(surface, rectangle.originX, rectangle.originY, rectangle.sizeX, rectangle.sizeY);
  if (IsClipEmpty(surface))
    return;
  surface.GetTransform().Translate(rectangle.originX, rectangle.originY);
  switch (m_fillMode)
  {
  case kFillNormal:
    DrawNormal(surface, rectangle.sizeX, rectangle.sizeY);
    break;
  case kFillRepeat:
    DrawRepeated(surface, rectangle.sizeX, rectangle.sizeY);
    break;
  case kFillStretch:
    DrawStretched(surface, rectangle.sizeX, rectangle.sizeY);
    break;
  default:
    break;
  }
}

// An axis that isn't stretched keeps the image's size, cut by the clip Draw has set. A stretched
// one is scaled to fill: 200 over an image width of 50 gives 4. Opacity doesn't appear here
// because SetOpacity passes it to the resource in this mode.
void CImageGraphics::DrawNormal(IDrawSurface& surface, double w, double h)
{
  ISharedImageResource* resource = m_catalog.GetResource(0);
  const Core::C2DSize image = GetImageSize();
  if (m_stretchHorizontally)
    surface.GetTransform().Scale(w / image.width, 1.0);
  if (m_stretchVertically)
    surface.GetTransform().Scale(1.0, h / image.height);
  const bool stretched = m_stretchHorizontally || m_stretchVertically;
  if (stretched)
    resource->SetStretched(true);
  resource->Draw(surface);
  if (stretched)
    resource->SetStretched(false);
}

void CImageGraphics::PaintCache(IDrawSurface& surface, double opacity)
{
  if (opacity == 1.0)
    surface.Paint();
  else
    surface.PaintWithAlpha(opacity);
}

void CImageGraphics::DrawRepeated(IDrawSurface& surface, double w, double h)
{
  const CDoublePair scale = surface.GetDeviceScale();
  RefreshRepeatCache(scale.x, scale.y);
  const Core::C2DSize cache = m_cache.GetSize();
  if (IsEmpty(cache))
    return;
  const Core::C2DSize own = GetSize();
  // Cache pixels to drawer units: a drawer 100 wide with a cache of 200 gives 0.5, and the clip
  // below then spans 100 / 0.5 = 200 cache pixels.
  const double kx = double(own.width) / cache.width;
  const double ky = double(own.height) / cache.height;
  IDrawTransform& transform = surface.GetTransform();
  transform.Scale(kx, ky);
  if (m_stretchHorizontally)
  {
    // Spreads the tiles over the snapped width. From here on w counts in the scaled units, so it
    // returns to the plain width for the clip.
    transform.Scale(w / own.width, 1.0);
    w = own.width;
  }
  if (m_stretchVertically)
  {
    transform.Scale(1.0, h / own.height);
    h = own.height;
  }
  surface.GetSource().SetBitmap(m_cache, 0, 0, kExtendNone, kFilterBilinear);
  ClipToRectangle(surface, 0, 0, w / kx, h / ky);
  PaintCache(surface, m_opacity);
}

void CImageGraphics::DrawStretched(IDrawSurface& surface, double w, double h)
{
  const CDoublePair scale = surface.GetDeviceScale();
  RefreshStretchCache(scale.x, scale.y);
  const Core::C2DSize cache = m_cache.GetSize();
  if (IsEmpty(cache))
    return;
  // A drawer 100 wide at scale 1.5 has a cache of 150 pixels; 100 / 150 cancels the device scale,
  // so that cache pixels meet device pixels one to one.
  surface.GetTransform().Scale(w / cache.width, h / cache.height);
  surface.GetSource().SetBitmap(m_cache, 0, 0, kExtendNone, kFilterBilinear);
  ClipToRectangle(surface, 0, 0, cache.width, cache.height);
  surface.PaintWithAlpha(m_opacity);
}

void CImageGraphics::ResizeCache(const Core::C2DSize& size)
{
  if (size == m_cache.GetSize())
    return;
  m_cache.SetSize(size);
  m_cache.Clear();
  // The new size holds no picture yet, so the refresh routine that called must paint.
  m_cacheDirty = true;
}

void CImageGraphics::RefreshRepeatCache(double sx, double sy)
{
  // GetBitmap takes one scale for both axes; the larger one keeps enough detail for either.
  const double scale = std::max(sx, sy);
  if (scale == m_lastCacheScale && !m_cacheDirty)
    return;
  m_lastCacheScale = scale;
  std::unique_ptr<ISharedBitmap> bitmap(m_catalog.GetResource(0)->GetBitmap(scale));
  const Core::C2DSize image = GetImageSize();
  if (bitmap != nullptr && !IsEmpty(image))
  {
    const Core::C2DSize own = GetSize();
    const Core::C2DSize tile = bitmap->GetSize();
    // The cache is sized in the bitmap's pixels: an image 16 wide with a bitmap of 32 and a drawer
    // of 100 give 100 * 32 / 16 = 200, which holds 6.25 tiles.
    ResizeCache(Core::C2DSize(RoundHalfAway(double(own.width) * tile.width / image.width),
                              RoundHalfAway(double(own.height) * tile.height / image.height)));
    // A new scale that leads to the same cache size keeps the painted tiles.
    if (!m_cacheDirty)
      return;
    m_cache.Clear();
    std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
    if (surface != nullptr)
    {
      surface->GetSource().SetBitmap(*bitmap, 0, 0, kExtendRepeat, kFilterBilinear);
      surface->Paint();
    }
    m_cacheDirty = false;
    return;
  }
  // Without a bitmap the tile shows nothing: a cleared cache, so that the
  // drawer lets the background through instead of painting black.
  if (bitmap == nullptr && m_cacheDirty)
  {
    m_cache.Clear();
    m_cacheDirty = false;
  }
}

void CImageGraphics::RefreshStretchCache(double sx, double sy)
{
  const Core::C2DSize own = GetSize();
  // Device pixels, rounded: 101 at scale 1.5 is 151.5 and becomes 152. A change of size or scale
  // that alters the result marks the cache dirty.
  ResizeCache(Core::C2DSize(RoundHalfAway(own.width * sx), RoundHalfAway(own.height * sy)));
  if (!m_cacheDirty)
    return;
  m_cache.Clear();
  std::unique_ptr<IDrawSurface> surface(m_cache.CreateDrawSurface());
  const Core::C2DSize image = GetImageSize();
  if (surface != nullptr && !IsEmpty(image))
  {
    const Core::C2DSize cache = m_cache.GetSize();
    ISharedImageResource* resource = m_catalog.GetResource(0);
    surface->GetTransform().Scale(double(cache.width) / image.width, double(cache.height) / image.height);
    resource->SetStretched(true);
    resource->Draw(*surface);
    resource->SetStretched(false);
  }
  // Reset even if nothing could be painted; the cache then stays cleared and isn't tried again at
  // each drawing.
  m_cacheDirty = false;
}

bool CImageGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DSize image = GetImageSize();
  const Core::C2DSize own = GetSize();
  Core::C2DPoint tested = point;
  if (m_fillMode == kFillStretch)
  {
    if (IsEmpty(own))
      return false;
    // Takes the point back to the image: with an image 50 wide in a drawer of 100, x = 30 tests
    // pixel 15.
    const double kx = double(image.width) / own.width;
    const double ky = double(image.height) / own.height;
    if (kx != 0 && ky != 0)
      tested = Core::C2DPoint(RoundHalfAway(kx * point.x), RoundHalfAway(ky * point.y));
  }
  else if (m_fillMode == kFillRepeat)
  {
    if (IsEmpty(image))
      return false;
    // Each tile repeats the first: with an image 16 wide, x = 35 tests pixel 3.
    tested = Core::C2DPoint(point.x % image.width, point.y % image.height);
  }
  return m_catalog.IsOpaqueAt(0, tested, Core::C2DPoint(0, 0));
}

bool CImageGraphics::IsTransparent()
{
  const bool transparent = m_catalog.IsTransparent(0);
  // These modes cover the whole drawer, so the image alone decides. Otherwise an image smaller
  // than the drawer leaves part of it bare.
  if (m_fillMode == kFillRepeat || m_fillMode == kFillStretch)
    return transparent;
  const Core::C2DSize image = GetImageSize();
  const Core::C2DSize own = GetSize();
  return transparent || image.width < own.width || image.height < own.height;
}

bool CImageGraphics::SetOpacity(double opacity)
{
  if (m_fillMode == kFillRepeat || m_fillMode == kFillStretch)
  {
    // Applied when the cache is painted, so the cache needs no refresh for it.
    m_opacity = opacity;
    return true;
  }
  if (m_catalog.SetOpacity(0, opacity))
  {
    m_opacity = opacity;
    return true;
  }
  // The resource refused, so the drawer counts as fully opaque again.
  m_opacity = 1.0;
  return false;
}
} // namespace Korva::Graphics
