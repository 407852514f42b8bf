#pragma once

#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::GUI {
class ILightWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine {
// A light widget, with its children, as a graphics object: the picture
// dragged under the pointer when the widget is a drag source. It draws what
// the widget shows now and never asks the widget to redraw.
class CRecursiveWidgetGraphics : public Graphics::I2DGraphics
{
public:
  // The widget must outlive the graphics.
  explicit CRecursiveWidgetGraphics(GUI::ILightWidget& widget) : m_widget(widget) {}

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  // A container is drawn opaque, whatever opacity is asked: its children
  // carry their own. A leaf combines its own opacity with the one asked.
  bool SetOpacity(double opacity) override;
  Graphics::CRedrawEventProvider& GetRedrawEvent() override { return m_redraw; }
  bool IsTransparent() override;
  void DrawAt(Graphics::IDrawSurface& surface, const Core::C2DPoint& offset, const Core::C2DRectangle& clip) override;
  void Refresh(double) override {}
  Core::C2DSize GetSize() const override;
  void SetSize(const Core::C2DSize& size) override;
  Core::IEventProvider& GetSizeChangedEvent() override;

private:
  bool HasChildren() const;

  GUI::ILightWidget& m_widget;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};
} // namespace Korva::AppEngine
