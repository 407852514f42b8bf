/*
 * Gives tests light widgets whose behaviour follows from the constructor's arguments: size,
 * colour, shape and opacity support go into a graphics, and the widget built around it is
 * hit-tested, clipped and drawn by those values. The widget hands the same graphics back, so a
 * test can recolour it or read its draw count. A separate counter listens to one event from
 * construction to destruction, so that event must outlive it.
 */
#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <cmath>

namespace Korva::GUI::Testing {

// A graphics for the tests: an opaque block of colour, or with transparent
// set a disc in its rectangle (opaque only inside the disc); it applies an
// opacity itself only when told it may, and counts its drawings.
class CTestGraphics : public Graphics::C2DGraphicsBase
{
public:
  CTestGraphics(const Core::C2DSize& size, const Core::CColor& colour, bool transparent = false,
                bool acceptsOpacity = false)
      : m_colour(colour), m_transparent(transparent), m_acceptsOpacity(acceptsOpacity)
  {
    SetSize(size);
  }

  void Draw(Graphics::IDrawSurface& surface) override
  {
    ++draws;
    const Core::C2DSize size = GetSize();
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    if (m_transparent)
      path.Arc(size.width / 2.0, size.height / 2.0, std::min(size.width, size.height) / 2.0, 0, 360);
    else
      path.Rectangle(0, 0, size.width, size.height);
    // The channels go from 0..255 to 0..1, so 255 becomes 1.0, and the stored opacity is used as
    // the alpha.
    surface.GetSource().SetRGBA(m_colour.red / 255.0, m_colour.green / 255.0, m_colour.blue / 255.0, m_opacity);
    surface.FillPath();
    path.Clear();
  }
  bool IsOpaqueAt(const Core::C2DPoint& point) override
  {
    const Core::C2DSize size = GetSize();
    // The right and bottom edges lie outside: a width of 20 covers x from 0 to 19.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
      return false;
    if (!m_transparent)
      return true;
    // Measures from the pixel's centre. In a 20 x 20 disc, (0, 0) gives 9.5² + 9.5² = 180.5, more
    // than 10² = 100, and so misses.
    const double dx = point.x + 0.5 - size.width / 2.0;
    const double dy = point.y + 0.5 - size.height / 2.0;
    const double radius = std::min(size.width, size.height) / 2.0;
    return dx * dx + dy * dy <= radius * radius;
  }
  bool SetOpacity(double opacity) override
  {
    // A refusal leaves m_opacity at 1.0 and tells the caller that the opacity was not applied
    // here.
    if (!m_acceptsOpacity)
      return false;
    m_opacity = opacity;
    return true;
  }
  bool IsTransparent() override { return m_transparent || m_opacity < 1.0; }

  void SetColour(const Core::CColor& colour)
  {
    m_colour = colour;
    RedrawAll();
  }
  const Core::CColor& GetColour() const { return m_colour; }
  bool AcceptsOpacity() const { return m_acceptsOpacity; }
  bool IsDisc() const { return m_transparent; }

  int draws = 0;

private:
  Core::CColor m_colour;
  bool m_transparent;
  bool m_acceptsOpacity;
  double m_opacity = 1.0;
};

// A light widget showing a CTestGraphics of its own.
class CTestLight : public LightWidgets::CGraphicsLightWidget
{
public:
  CTestLight(const Core::C2DPoint& position, const Core::C2DSize& size,
             const Core::CColor& colour = Core::CColor(40, 80, 120), bool disc = false, bool acceptsOpacity = false)
      : CGraphicsLightWidget(new CTestGraphics(size, colour, disc, acceptsOpacity), true)
  {
    SetPosition(position);
  }
  // Throws std::bad_cast if the widget's graphics is of another type.
  CTestGraphics& Graphics() { return dynamic_cast<CTestGraphics&>(*GetGraphics()); }
};

// Counts the notifications of an event, removing itself when it goes.
class CCount : public virtual Core::ICommand
{
public:
  explicit CCount(Core::IEventProvider& event) : m_event(event) { m_event.AddListener(*this); }
  ~CCount() override { m_event.RemoveListener(this); }
  // A copy would not be registered as a listener, yet its destructor would remove itself from the
  // event.
  CCount(const CCount&) = delete;
  CCount& operator=(const CCount&) = delete;
  void Execute() override { ++count; }
  int Take()
  {
    const int taken = count;
    count = 0;
    return taken;
  }
  int count = 0;

private:
  Core::IEventProvider& m_event;
};

} // namespace Korva::GUI::Testing
