/*
 * Draws the parts of controls (filled and framed rectangles, bezels, text, check marks and arrows)
 * on a draw surface. The surface holds one current path, source colour and line width shared by
 * all callers, so each drawing function clears the path and sets the colour it needs before it
 * paints. Colours come from the caller or from the system palette, with Mix giving the shades in
 * between, and text is measured and drawn with the same font so that alignment holds.
 */
#include "Korva/GUI/Widgets/ControlPainter.h"

#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"
#include "Korva/Graphics/Text/TextMeasuring.h"

#include <algorithm>

namespace Korva::GUI::Widgets::ControlPainter {
namespace {
void SetColour(Graphics::IDrawSurface& surface, const Core::CColor& colour, double alpha = 1.0)
{
  surface.GetSource().SetRGBA(colour.GetRed() / 255.0, colour.GetGreen() / 255.0, colour.GetBlue() / 255.0, alpha);
}

// Goes from a at t = 0 to b at t = 1, channel by channel. Adding 0.5 makes the cast round to
// nearest, and the clamp keeps it within a byte: 240 towards 0 at 0.25 is 180.5, stored as 180.
Core::CColor Mix(const Core::CColor& a, const Core::CColor& b, double t)
{
  auto channel = [t](int x, int y) { return static_cast<uint8_t>(std::clamp(x + (y - x) * t + 0.5, 0.0, 255.0)); };
  return {channel(a.GetRed(), b.GetRed()), channel(a.GetGreen(), b.GetGreen()), channel(a.GetBlue(), b.GetBlue())};
}

// Four quarter arcs in degrees, starting at the top right corner; the straight sides come from
// joining each arc to the next. The new subpath keeps a line from being drawn from an earlier
// point to the first arc. The radius must not exceed half of either side.
void RoundedRectangle(Graphics::IDrawSurface& surface, double x, double y, double w, double h, double r)
{
  Graphics::IDrawPath& path = surface.GetPath();
  path.NewSubPath();
  path.Arc(x + w - r, y + r, r, -90, 0);
  path.Arc(x + w - r, y + h - r, r, 0, 90);
  path.Arc(x + r, y + h - r, r, 90, 180);
  path.Arc(x + r, y + r, r, 180, 270);
  path.Close();
}
} // namespace

const Graphics::IFont& GetControlFont()
{
  return Graphics::CFontManager::GetDefaultFont();
}

Core::CColor SystemColor(int index)
{
  return GetSystemColor(index);
}

void FillRect(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const Core::CColor& colour)
{
  surface.GetPath().Clear();
  SetColour(surface, colour);
  surface.GetPath().Rectangle(area.GetX(), area.GetY(), area.GetWidth(), area.GetHeight());
  surface.FillPath();
  surface.GetPath().Clear();
}

// The path runs half a line width inside the area, because a stroke spreads evenly to both sides
// of it. For 100 by 20 at the origin and width 1 it is 99 by 19 at (0.5, 0.5), and the ink ends
// exactly at the area's edges.
void StrokeRect(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const Core::CColor& colour,
                double width)
{
  surface.GetPath().Clear();
  SetColour(surface, colour);
  surface.GetSettings().SetLineWidth(width);
  surface.GetPath().Rectangle(area.GetX() + width / 2, area.GetY() + width / 2, area.GetWidth() - width,
                              area.GetHeight() - width);
  surface.StrokePath();
  surface.GetPath().Clear();
}

void DrawBezel(Graphics::IDrawSurface& surface, const Core::C2DRectangle& area, const SState& state, bool rounded,
               bool isDefault)
{
  const Core::CColor face = SystemColor(3);
  const Core::CColor text = SystemColor(0);
  // Pressed wins over highlighted, and both are the face colour shifted towards the text colour,
  // so they follow the palette.
  const Core::CColor fill = state.pressed ? Mix(face, text, 0.25) : state.highlighted ? Mix(face, text, 0.08) : face;
  const double frame = isDefault ? 2.0 : 1.0;
  const double x = area.GetX() + frame / 2;
  const double y = area.GetY() + frame / 2;
  const double w = area.GetWidth() - frame;
  const double h = area.GetHeight() - frame;
  surface.GetPath().Clear();
  // The radius shrinks for low controls: a height of 6 gives 3 instead of 4, so the arcs of one
  // side still meet.
  if (rounded)
    RoundedRectangle(surface, x, y, w, h, std::min(4.0, h / 2));
  else
    surface.GetPath().Rectangle(x, y, w, h);
  SetColour(surface, fill);
  surface.FillPath();
  // The outline is laid again for the stroke, so the frame does not depend on FillPath leaving the
  // path in place.
  if (rounded)
    RoundedRectangle(surface, x, y, w, h, std::min(4.0, h / 2));
  else
    surface.GetPath().Rectangle(x, y, w, h);
  SetColour(surface, state.focused ? Core::CColor(53, 132, 228) : Mix(face, text, state.enabled ? 0.45 : 0.25));
  surface.GetSettings().SetLineWidth(frame);
  surface.StrokePath();
  surface.GetPath().Clear();
}

// Null and empty texts measure 0, and a null font means the control font, the same choice DrawText
// makes.
double MeasureTextWidth(const char* text, const Graphics::IFont* font)
{
  if (text == nullptr || *text == 0)
    return 0;
  return Graphics::MeasureText(text, font != nullptr ? font : &GetControlFont(), nullptr, 1.0).sizeX;
}

void DrawText(Graphics::IDrawSurface& surface, const char* text, const Core::C2DRectangle& area, EAlign align,
              const Core::CColor& colour, const Graphics::IFont* font)
{
  if (text == nullptr || *text == 0)
    return;
  const Graphics::IFont& used = font != nullptr ? *font : GetControlFont();
  surface.GetFont().SetFont(&used);
  const double size = used.GetNativeSize(nullptr);
  const double width = MeasureTextWidth(text, &used);
  // A text wider than its area is not cut here: centred, 120 in an area of 100 starts 10 left of
  // it, and right-aligned 20 left.
  double x = area.GetX();
  if (align == EAlign::kCenter)
    x += (area.GetWidth() - width) / 2;
  else if (align == EAlign::kRight)
    x += area.GetWidth() - width;
  // The baseline lies 0.36 of the font size below the area's middle, so the letters rather than
  // the baseline look centred. A height of 20 and a size of 12 give (20 + 8.64) / 2 = 14.32.
  const double baseline = area.GetY() + (area.GetHeight() + size * 0.72) / 2;
  SetColour(surface, colour);
  surface.GetPath().Clear();
  surface.GetPath().MoveTo(x, baseline);
  surface.WriteText(text);
  surface.GetPath().Clear();
}

void DrawCheckBox(Graphics::IDrawSurface& surface, const Core::C2DRectangle& box, bool checked, const SState& state)
{
  FillRect(surface, box, state.pressed ? SystemColor(3) : SystemColor(1));
  StrokeRect(surface, box, state.focused ? Core::CColor(53, 132, 228) : Mix(SystemColor(1), SystemColor(0), 0.5));
  if (!checked)
    return;
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  const double x = box.GetX();
  const double y = box.GetY();
  // The tick is laid out in fractions of the shorter side, so it scales with the box: at 16 it
  // runs from (3.52, 8.32) through (6.72, 11.52) to (12.48, 4.48).
  const double s = std::min(box.GetWidth(), box.GetHeight());
  path.MoveTo(x + s * 0.22, y + s * 0.52);
  path.LineTo(x + s * 0.42, y + s * 0.72);
  path.LineTo(x + s * 0.78, y + s * 0.28);
  SetColour(surface, state.enabled ? SystemColor(0) : Mix(SystemColor(1), SystemColor(0), 0.5));
  surface.GetSettings().SetLineWidth(2.0);
  surface.StrokePath();
  path.Clear();
}

// The point given is inside the arrow, not at its corner: for (10, 10) the corners are (6, 8),
// (14, 8) and the tip (10, 13).
void DrawDownArrow(Graphics::IDrawSurface& surface, double x, double y, const Core::CColor& colour)
{
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  path.MoveTo(x - 4, y - 2);
  path.LineTo(x + 4, y - 2);
  path.LineTo(x, y + 3);
  path.Close();
  SetColour(surface, colour);
  surface.FillPath();
}
} // namespace Korva::GUI::Widgets::ControlPainter
