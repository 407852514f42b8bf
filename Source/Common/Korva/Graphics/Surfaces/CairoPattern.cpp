/*
 * Wraps a cairo pattern so that it can be tuned, given colour stops and then selected on the
 * surface that made it. As a source it goes straight to the cairo context, while as a mask it is
 * handed to the surface.
 */
#include "Korva/Graphics/Surfaces/CairoPattern.h"

#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>

namespace Korva::Graphics {
CairoPattern::CairoPattern(CairoDrawSurface& surface, cairo_pattern_t* pattern)
    : m_surface(surface), m_pattern(cairo_pattern_reference(pattern))
{}

void CairoPattern::SelectAsSource() { cairo_set_source(m_surface.GetCairoContext(), m_pattern.get()); }

// cairo has no current mask to set, so the surface is told which pattern to use.
void CairoPattern::SelectAsMask() { m_surface.SetMaskPattern(m_pattern.get()); }

void CairoPattern::SetExtend(PatternExtend extend)
{
  cairo_pattern_set_extend(m_pattern.get(), static_cast<cairo_extend_t>(extend));
}

void CairoPattern::SetFilter(PatternFilter filter)
{
  cairo_pattern_set_filter(m_pattern.get(), static_cast<cairo_filter_t>(filter));
}

void CairoGradientPattern::AddColorStopRGB(double offset, double r, double g, double b)
{
  cairo_pattern_add_color_stop_rgb(m_pattern.get(), offset, r, g, b);
}

void CairoGradientPattern::AddColorStopRGBA(double offset, double r, double g, double b, double a)
{
  cairo_pattern_add_color_stop_rgba(m_pattern.get(), offset, r, g, b, a);
}
} // namespace Korva::Graphics
