#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/Pads/CScratchPadKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Pads/CScratchPadMouseControl.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The invisible pads' graphics: nothing drawn, the whole rectangle hit.
class CPadEmptyGraphics : public Graphics::C2DEmptyGraphics
{
public:
  CPadEmptyGraphics(CPushableWidgetState&, Controls::IParamViewer&, Controls::IParamViewer&)
      : C2DEmptyGraphics(true, true)
  {
  }
};

// What the three XYZ pads share: the X, Y and Z controls, the pushable
// state, the graphics (Graphics), the pad's mouse control (Mouse) and the
// keyboard control, in that order of construction. The graphics is built on
// the pushable state and the X and Y controls. GUI thread only.
template <class Graphics, class Mouse>
class TXYZPadWidget : public GUI::CLightWidget
{
public:
  TXYZPadWidget(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z, System::ITimerProvider* timers)
      : m_x(x), m_y(y), m_z(z), m_state(*this), m_graphics(m_state, m_x, m_y),
        m_mouse(CLightWidget::GetMouseTarget(), *this, m_x, m_y, m_z, &m_state, timers),
        m_keys(CLightWidget::GetKeyboardTarget(), *this, m_x, m_y, m_z)
  {
    ConnectGraphics();
    SetAutoFocus(true);
  }
  ~TXYZPadWidget() override { DisconnectGraphics(); }

  ::Korva::Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  void SetFineEditDialogEnabled(bool enabled)
  {
    m_mouse.SetFineEditDialogEnabled(enabled);
    m_keys.SetFineEditDialogEnabled(enabled);
  }
  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }
  Controls::CParamControl& GetZControl() { return m_z; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  Mouse& GetMouseControl() { return m_mouse; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return m_keys; }

protected:
  // Both controls' X and Y ranges.
  void SetXYRanges(double x, double y)
  {
    m_mouse.SetXPixelRange(x);
    m_keys.SetXPixelRange(x);
    m_mouse.SetYPixelRange(y);
    m_keys.SetYPixelRange(y);
  }
  Graphics& GetPadGraphics() { return m_graphics; }

  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_z;
  CPushableWidgetState m_state;
  Graphics m_graphics;
  Mouse m_mouse;
  CScratchPadKeyboardControl m_keys;
};
} // namespace Korva::DataModel::GUIWidgets
