#pragma once

#include "Korva/Core/Geometry/C2DRectangle.h"
#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::Graphics {
class IFont;
}

// How the toolkit draws the controls X11 has none of (buttons, check
// boxes, lists, tabs, scroll bars, text fields, pop-ups): one look over the
// system colours, drawn into a draw surface in the control's units.
namespace Korva::GUI::Widgets::ControlPainter {
enum class EAlign : int
{
  kLeft,
  kCenter,
  kRight,
};

struct SState
{
  bool enabled = true;
  bool pressed = false;
  bool focused = false;
  bool highlighted = false;
};

// Whether a point of a control lies on it.
inline bool IsInside(const Core::C2DSize& size, const Core::C2DPoint& point)
{
  return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}
// The font controls use when they are given none.
const Graphics::IFont& GetControlFont();
// A system colour (GUI system functions' indexes) as a colour.
Core::CColor SystemColor(int index);
void FillRect(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const Core::CColor& colour);
void StrokeRect(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const Core::CColor& colour,
                double width = 1.0);
// A push button's face: square (false) or rounded corners, a thicker
// frame for the default button.
void DrawBezel(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const SState& state, bool rounded,
               bool isDefault);
// One line of text, vertically centred in the area.
void DrawText(Graphics::IDrawSurface& surface, const char* text, const Core::C2DRectangle& area, EAlign align,
              const Core::CColor& colour, const Graphics::IFont* font = nullptr);
double MeasureTextWidth(const char* text, const Graphics::IFont* font = nullptr);
void DrawCheckBox(Graphics::IDrawSurface& surface, const Core::C2DRectangle& box, bool checked, const SState& state);
// A small triangle pointing down, centred on the point.
void DrawDownArrow(Graphics::IDrawSurface& surface, double x, double y, const Core::CColor& colour);
} // namespace Korva::GUI::Widgets::ControlPainter
