/*
 * Joins a parameter's control, text viewer, pushable state, graphics and input handlers in one
 * light widget. The graphics takes its text from the viewer and its colour from the state; the
 * mouse handler is given both the control and the state, the key handler the control alone. The
 * getters return the widget's own members, so what they hand out is valid only while the widget
 * lives.
 */
#pragma once

#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobMouseControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/Text/CTextControlGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A parameter's text operated like a knob (drag, wheel, keys, reset, fine
// edit dialog), in a colour per widget state; optionally at half opacity
// while disabled. GUI thread only.
class CGUIParamTextControl : public GUI::CLightWidget
{
public:
  CGUIParamTextControl(ICaptureParam* param, System::ITimerProvider* timers, System::IThreadInvoker* invoker,
                       bool transparent, bool autoSize);
  ~CGUIParamTextControl() override;

  void SetEnabled(bool enabled) override;
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IKeyboardTarget* GetKeyboardTarget() override { return &m_keys; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  void SetPixelRange(int pixels);
  void SetHorizontalDrag(bool horizontal) { m_mouse.SetHorizontal(horizontal); }
  // Stores the flag without touching the opacity; the change shows at the next SetEnabled call.
  void SetDimWhenDisabled(bool dim) { m_dimWhenDisabled = dim; }

  Controls::CParamControl& GetControl() { return m_control; }
  Controls::CParamTextViewer& GetViewer() { return m_viewer; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CTextControlGraphics& GetTextGraphics() { return m_graphics; }
  CParamKnobMouseControl& GetMouseControl() { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keys; }

private:
  // The order matters: m_graphics is built from m_viewer and m_state, the input handlers from
  // m_control, so these come first and are destroyed later.
  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_viewer;
  CPushableWidgetState m_state;
  CTextControlGraphics m_graphics;
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keys;
  bool m_dimWhenDisabled = false;
};
} // namespace Korva::DataModel::GUIWidgets
