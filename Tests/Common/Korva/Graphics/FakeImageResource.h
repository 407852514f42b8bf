/*
 * Stands in for an image resource in tests: the constructor's flags and source pointer fix what it
 * answers, and public fields record what it was asked. GetBitmap paints through Draw, so direct
 * drawing and bitmaps show the same rectangle.
 */
#pragma once

#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/Resources/ISharedImageResource.h"

namespace Korva::Graphics::Testing {
// An opaque red rectangle of a size, with a switch for opacity support and
// for handing out bitmaps; it counts its stretch hints.
class CFakeImageResource : public ISharedImageResource
{
public:
  explicit CFakeImageResource(Core::C2DSize size, bool acceptsOpacity = true, bool givesBitmaps = true,
                              const void* source = nullptr)
      : m_size(size), m_acceptsOpacity(acceptsOpacity), m_givesBitmaps(givesBitmaps), m_source(source)
  {
  }
  void Draw(IDrawSurface& surface) override
  {
    // Cleared first so that an earlier path is not filled too, and again at the end so that
    // nothing is left for the next caller.
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, m_size.width, m_size.height);
    surface.GetSource().SetRGBA(1, 0, 0, 1);
    surface.FillPath();
    surface.GetPath().Clear();
  }
  bool IsOpaqueAt(const Core::C2DPoint& point) override
  {
    // Recorded for misses as well as hits.
    lastHit = point;
    return point.x >= 0 && point.y >= 0 && point.x < m_size.width && point.y < m_size.height;
  }
  // The value itself is ignored; Draw keeps painting at full alpha.
  bool SetOpacity(double) override { return m_acceptsOpacity; }
  Core::C2DSize GetSize() override { return m_size; }
  ISharedBitmap* GetBitmap(double scale) override
  {
    if (!m_givesBitmaps)
      return nullptr;
    // Each call creates a new bitmap and keeps no pointer to it. Sizes are cut to whole pixels: 5
    // at scale 1.5 gives 7.
    auto* bitmap = new CDIBBitmap(Core::C2DSize(int(m_size.width * scale), int(m_size.height * scale)), 32);
    if (IDrawSurface* surface = bitmap->CreateDrawSurface())
    {
      // Has to come before Draw, which works in unscaled units.
      surface->GetTransform().Scale(scale, scale);
      Draw(*surface);
      delete surface;
    }
    return bitmap;
  }
  bool IsTransparent() override { return false; }
  // Counts just the calls that pass true.
  void SetStretched(bool stretched) override { stretchHints += stretched ? 1 : 0; }
  const void* GetSourceHandle() override { return m_source; }

  Core::C2DPoint lastHit{-1000, -1000};
  int stretchHints = 0;

private:
  Core::C2DSize m_size;
  bool m_acceptsOpacity;
  bool m_givesBitmaps;
  const void* m_source;
};
} // namespace Korva::Graphics::Testing
