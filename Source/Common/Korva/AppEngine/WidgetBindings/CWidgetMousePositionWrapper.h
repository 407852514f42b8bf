#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::GUI {
class ILightWidget;
} // namespace Korva::GUI

namespace Korva::AppEngine {
// The pointer's position over a widget, in skin units (widget coordinates
// divided by the skin's zoom) and on the screen, with one event per axis
// that fires only when that axis moved.
class CWidgetMousePositionWrapper
{
public:
  // A negative scale counts as 1. The widget must outlive the wrapper.
  CWidgetMousePositionWrapper(GUI::ILightWidget& widget, double scale);
  CWidgetMousePositionWrapper(const CWidgetMousePositionWrapper&) = delete;
  CWidgetMousePositionWrapper& operator=(const CWidgetMousePositionWrapper&) = delete;
  ~CWidgetMousePositionWrapper();

  double GetX() const { return m_position.x / m_scale; }
  double GetY() const { return m_position.y / m_scale; }
  double GetScreenX() const;
  double GetScreenY() const;
  Core::IEventProvider& GetXChangedEvent() { return m_xChanged; }
  Core::IEventProvider& GetYChangedEvent() { return m_yChanged; }

  void OnMousePosition(const Core::C2DPoint& position);

private:
  Core::CEventProvider m_xChanged;
  Core::CEventProvider m_yChanged;
  double m_scale;
  Core::TArgCommand<CWidgetMousePositionWrapper, const Core::C2DPoint&> m_positionCommand;
  Core::C2DPoint m_position;
  GUI::ILightWidget& m_widget;
};
} // namespace Korva::AppEngine
