#include "Korva/GUI/LightWidget/CLightWidgetParts.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CBitmapBlit.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Korva::GUI {
namespace {
using Graphics::IDrawSurface;

void ClipTo(IDrawSurface& surface, double x, double y, double width, double height)
{
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(x, y, width, height);
  surface.ClipWithPath();
}

// Whether the two share any area: GetIntersection(...).IsEmpty() negated,
// inline for the walk over every child.
bool Overlap(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
  const std::int64_t left = std::max(a.GetX(), b.GetX());
  const std::int64_t top = std::max(a.GetY(), b.GetY());
  const std::int64_t right = std::min(std::int64_t(a.GetX()) + a.GetWidth(), std::int64_t(b.GetX()) + b.GetWidth());
  const std::int64_t bottom = std::min(std::int64_t(a.GetY()) + a.GetHeight(), std::int64_t(b.GetY()) + b.GetHeight());
  return left < right && top < bottom;
}

bool HasFraction(double value)
{
  return value != std::floor(value);
}

// Halves away from zero.
int RoundToPixels(double value)
{
  return static_cast<int>(std::lround(value));
}

} // namespace

using CTree = CLightWidget::CRecursiveGraphics;

CTree::CRecursiveGraphics(CLightWidget& owner) : m_owner(owner) {}

CTree::~CRecursiveGraphics() = default;

Core::IEventProvider& CTree::GetSizeChangedEvent()
{
  return m_owner.GetSizeChangedEvent();
}

void CTree::SetBuffered(bool buffered)
{
  if (buffered == m_owner.m_buffered)
    return;
  m_owner.m_buffered = buffered;
  if (!buffered)
    m_cache.reset();
}

bool CTree::IsTransparent()
{
  Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
  return graphics == nullptr || graphics->IsTransparent();
}

bool CTree::IsOpaqueAt(const Core::C2DPoint& point)
{
  Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
  if (graphics != nullptr && graphics->IsOpaqueAt(point))
    return true;
  for (size_t index = 0; index < m_owner.m_drawn.size(); ++index)
  {
    ILightWidget* child = m_owner.m_drawn[index].widget;
    if (child->GetTreeGraphics()->IsOpaqueAt(point - child->GetPosition()))
      return true;
  }
  return false;
}

bool CTree::SetOpacity(double opacity)
{
  if (!m_owner.m_buffered)
  {
    Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
    if (!m_owner.m_children.empty() || graphics == nullptr || !graphics->SetOpacity(opacity))
      return false;
  }
  m_owner.m_opacity = opacity;
  return true;
}

void CTree::Refresh(double scaleFactor)
{
  m_owner.RefreshSubtree(scaleFactor);
}

bool CTree::MayExclude(CLightWidget& owner)
{
  if (!owner.IsVisible() || owner.m_opacity != 1.0 || owner.m_blendMode != 2)
    return false;
  if (owner.m_seenTransparent && owner.m_children.empty())
    return false;
  Graphics::I2DGraphics* graphics = owner.GetGraphics();
  return graphics != nullptr && (!graphics->IsTransparent() || !owner.m_children.empty());
}

// The part of a widget of that size that the surface's clip leaves, in
// whole units around it.
Core::C2DRectangle DrawnPart(IDrawSurface& surface, const Core::C2DSize& size)
{
  const Graphics::CDrawRectangle drawn = surface.GetClipping().GetClipExtents();
  const int left = static_cast<int>(std::floor(drawn.originX));
  const int top = static_cast<int>(std::floor(drawn.originY));
  const int right = static_cast<int>(std::ceil(drawn.originX + drawn.sizeX));
  const int bottom = static_cast<int>(std::ceil(drawn.originY + drawn.sizeY));
  return Core::C2DRectangle(Core::C2DPoint(0, 0), size)
      .GetIntersection(Core::C2DRectangle(left, top, std::max(0, right - left), std::max(0, bottom - top)));
}

// Removes from the clip what visible, fully opaque children cover, walking
// while something of the clip is left. The clip is asked whether it is
// empty only after a child that took something from it (not after each of
// the hundreds of children outside the area of a small redraw).
void CTree::ExcludeOpaqueChildren(IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip)
{
  bool mayBeEmpty = true;
  for (size_t index = 0; index < m_owner.m_drawn.size(); ++index)
  {
    if (mayBeEmpty && Graphics::IsClipEmpty(surface))
      return;
    mayBeEmpty = false;
    const SDrawnChild entry = m_owner.m_drawn[index];
    CLightWidget* light = entry.light;
    ILightWidget* child = entry.widget;
    // MayExclude tests a light child's visibility.
    if (light != nullptr ? !MayExclude(*light) : !child->IsVisible())
      continue;
    Core::C2DPoint at = offset;
    at += light != nullptr ? light->GetPosition() : child->GetPosition();
    // A child outside the clip has nothing to take from it.
    const Core::C2DSize size = light != nullptr ? light->GetSize() : child->GetSize();
    if (Core::C2DRectangle(at, size).GetIntersection(clip).IsEmpty())
      continue;
    child->GetTreeGraphics()->DrawAt(surface, at, clip);
    mayBeEmpty = true;
  }
}

void CTree::DrawAt(IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip)
{
  if (!m_owner.IsVisible() || m_owner.m_opacity != 1.0 || m_owner.m_blendMode != 2)
    return;
  Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
  if (graphics == nullptr)
    return;
  graphics->DrawAt(surface, offset, clip);
  if (!graphics->IsTransparent() || m_owner.m_children.empty())
    return;
  const Core::C2DRectangle inner = Core::C2DRectangle(offset, m_owner.GetSize()).GetIntersection(clip);
  if (!inner.IsEmpty())
    ExcludeOpaqueChildren(surface, offset, inner);
}

// The own graphics, then the children. At whole device scales the own
// graphics draws only where the opaque children leave something; at a
// fractional one the exclusions are not made at all (their edges would fall
// inside pixels and show seams) and the own graphics draws under the children.
void CTree::DrawContents(IDrawSurface& surface, int blendMode)
{
  Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
  // A leaf excludes nothing and draws within the state its caller saved,
  // clipped to the leaf's rectangle, and restores right after.
  if (m_owner.m_children.empty())
  {
    if (graphics != nullptr)
      graphics->DrawInCallerState(surface);
    return;
  }
  const Core::C2DSize size = m_owner.GetSize();
  {
    const Graphics::CScopedDrawState own(surface);
    const Graphics::CDoublePair scale = surface.GetDeviceScale();
    const bool fractional = HasFraction(scale.x) || HasFraction(scale.y);
    if (!fractional)
      ExcludeOpaqueChildren(surface, Core::C2DPoint(0, 0), DrawnPart(surface, size));
    if (graphics != nullptr && (fractional || !Graphics::IsClipEmpty(surface)))
      graphics->Draw(surface);
  }
  DrawChildren(surface, blendMode);
}

// Children first to last, each clipped to its rectangle (children wholly
// outside this widget are passed over); a light child of the framework is
// clipped once, here, instead of again by its own drawing.
void CTree::DrawChildren(IDrawSurface& surface, int blendMode)
{
  const Core::C2DRectangle bounds(Core::C2DPoint(0, 0), m_owner.GetSize());
  // Children wholly outside the area being drawn (a redraw of one knob of
  // hundreds) are passed over without a state change.
  const Graphics::CDrawRectangle drawn = surface.GetClipping().GetClipExtents();
  const auto outsideDrawn = [&drawn](const Core::C2DRectangle& area) {
    return area.GetX() >= drawn.originX + drawn.sizeX || area.GetX() + area.GetWidth() <= drawn.originX ||
           area.GetY() >= drawn.originY + drawn.sizeY || area.GetY() + area.GetHeight() <= drawn.originY;
  };
  // The children are only translated: they all draw at this device scale.
  const Graphics::CDoublePair deviceScale = surface.GetDeviceScale();
  // A frame of hundreds of children meets each child's lines once, and
  // those of the next ones are rarely still cached: while a child's blit
  // runs, the memory brings in the light child two ahead (the fields read
  // below) and the face of the next one (its interface's table pointer,
  // read first by every call on it). Hints and a getter: nothing changes.
  const auto fetchAhead = [this](size_t index) {
    const size_t count = m_owner.m_drawn.size();
    if (index + 2 < count)
    {
      if (const CLightWidget* ahead = m_owner.m_drawn[index + 2].light)
      {
        __builtin_prefetch(ahead);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
      }
    }
    if (index + 1 < count)
    {
      if (CLightWidget* next = m_owner.m_drawn[index + 1].light)
        __builtin_prefetch(next->GetGraphics());
    }
  };
  for (size_t index = 0; index < m_owner.m_drawn.size(); ++index)
  {
    fetchAhead(index);
    const SDrawnChild entry = m_owner.m_drawn[index];
    CLightWidget* light = entry.light;
    ILightWidget* child = entry.widget;
    // The framework's own children are read without virtual calls.
    if (light != nullptr ? !light->IsVisible() : !child->IsVisible())
      continue;
    // A light child's size is its graphics' (CLightWidget::GetSize), asked
    // here once for the size and the blit.
    Graphics::I2DGraphics* graphics = light != nullptr ? light->GetGraphics() : nullptr;
    const Core::C2DRectangle area =
        light != nullptr
            ? Core::C2DRectangle(light->GetPosition(), graphics != nullptr ? graphics->GetSize() : Core::C2DSize(0, 0))
            : Core::C2DRectangle(child->GetPosition(), child->GetSize());
    if (!Overlap(area, bounds) || outsideDrawn(area))
      continue;
    if (graphics != nullptr && PaintAsBlit(*light, surface, *graphics, area, deviceScale, blendMode))
      continue;
    if (light != nullptr)
      light->m_seenTransparent = false; // asked afresh by the exclusion walk
    const Graphics::CScopedDrawState clipped(surface);
    ClipTo(surface, area.GetX(), area.GetY(), area.GetWidth(), area.GetHeight());
    surface.GetTransform().Translate(area.GetX(), area.GetY());
    if (light != nullptr)
      light->m_treeGraphics->DrawClipped(surface);
    else if (!Graphics::IsClipEmpty(surface))
      child->GetTreeGraphics()->Draw(surface);
  }
}

bool CTree::PaintAsBlit(CLightWidget& owner, IDrawSurface& surface, Graphics::I2DGraphics& graphics,
                        const Core::C2DRectangle& area, const Graphics::CDoublePair& deviceScale, int blendMode)
{
  if (owner.m_buffered || !owner.m_children.empty())
    return false;
  Graphics::CBitmapBlit blit;
  if (!graphics.GetBlit(deviceScale, owner.m_opacity, blit))
    return false;
  // Asked while the face's data is at hand, for the next exclusion walk.
  owner.m_seenTransparent = graphics.IsTransparent();
  const Graphics::CDrawRectangle destination{double(area.GetX()), double(area.GetY()), double(area.GetWidth()),
                                             double(area.GetHeight())};
  surface.PaintBlit(destination, blit, owner.m_blendMode != blendMode ? owner.m_blendMode : -1);
  return true;
}

void CTree::DrawThroughBitmap(IDrawSurface& surface, double opacity)
{
  const Core::C2DSize size = m_owner.GetSize();
  if (!(opacity > 0) || size.width <= 0 || size.height <= 0)
    return;
  const Graphics::CDoublePair scale = surface.GetDeviceScale();
  Core::C2DSize pixels = size;
  double factorX = 1, factorY = 1;
  if (scale.x != 0 && scale.y != 0)
  {
    pixels = Core::C2DSize(RoundToPixels(size.width * scale.x), RoundToPixels(size.height * scale.y));
    factorX = static_cast<double>(pixels.width) / size.width;
    factorY = static_cast<double>(pixels.height) / size.height;
  }
  if (pixels.width <= 0 || pixels.height <= 0)
    return;
  if (m_cache != nullptr && m_cache->GetSize() != pixels)
    m_cache.reset();
  if (m_cache == nullptr)
  {
    m_cache = std::make_unique<Graphics::CDIBBitmap>(pixels, 32);
    m_owner.m_cacheDirty = true;
  }
  if (m_owner.m_cacheDirty || !m_owner.m_buffered)
  {
    if (m_owner.IsTransparent())
      m_cache->Clear();
    if (const std::unique_ptr<IDrawSurface> bitmapSurface(m_cache->CreateDrawSurface()); bitmapSurface != nullptr)
    {
      bitmapSurface->GetTransform().Scale(factorX, factorY);
      // A new surface draws with cairo's default blend mode.
      DrawContents(*bitmapSurface, Graphics::kDrawOpOver);
      m_owner.m_cacheDirty = false;
      ++m_renderCount;
    }
  }
  // The surface is clipped to the owner's rectangle already (by Draw, or by
  // the parent drawing this child), which is the bitmap's: no clip of its own.
  surface.GetTransform().Scale(static_cast<double>(size.width) / pixels.width,
                               static_cast<double>(size.height) / pixels.height);
  surface.GetSource().SetBitmap(*m_cache, 0, 0, Graphics::kExtendNone, Graphics::kFilterBilinear);
  if (opacity == 1.0)
    surface.Paint();
  else
    surface.PaintWithAlpha(opacity);
}

void CTree::Draw(IDrawSurface& surface)
{
  if (!m_owner.IsVisible())
    return;
  const Graphics::CScopedDrawState saved(surface);
  const Core::C2DSize size = m_owner.GetSize();
  ClipTo(surface, 0, 0, size.width, size.height);
  DrawClipped(surface);
}

// Within a saved state clipped to the owner's rectangle.
void CTree::DrawClipped(IDrawSurface& surface)
{
  const double opacity = m_owner.m_opacity;
  const bool childless = m_owner.m_children.empty();
  Graphics::I2DGraphics* graphics = m_owner.GetGraphics();
  bool opacityApplied = false;
  if (graphics != nullptr)
  {
    if (childless && !m_owner.m_buffered)
      opacityApplied = graphics->SetOpacity(opacity);
    else
      (void)graphics->SetOpacity(1.0);
  }
  surface.GetSettings().SetBlendMode(m_owner.m_blendMode);
  const bool direct =
      !m_owner.m_buffered && (opacity >= 1.0 || opacityApplied) && (m_owner.m_blendMode == 2 || childless);
  if (direct)
    DrawContents(surface, m_owner.m_blendMode);
  else
    DrawThroughBitmap(surface, opacity);
}

} // namespace Korva::GUI
