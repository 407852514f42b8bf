#pragma once

#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
class CairoDrawSurface;

// A cairo pattern made by a draw surface. It points back at the surface
// without holding it, so it must not outlive it.
class CairoPattern : public virtual IDrawPattern
{
public:
  // Takes a reference of its own to the pattern.
  CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern);
  CairoPattern(const CairoPattern&) = delete;
  CairoPattern& operator=(const CairoPattern&) = delete;

  void SelectAsSource() override;
  void SelectAsMask() override;
  void SetExtend(PatternExtend extend) override;
  void SetFilter(PatternFilter filter) override;

  cairo_pattern_t* GetCairoPattern() const { return m_pattern.get(); }

protected:
  CairoDrawSurface& m_surface;
  Platform::CairoPatternHandle m_pattern;
};

class CairoGradientPattern : public CairoPattern, public IGradientDrawPattern
{
public:
  using CairoPattern::CairoPattern;
  ~CairoGradientPattern() override = default;

  void AddColorStopRGB(double offset, double r, double g, double b) override;
  void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};
} // namespace Korva::Graphics
