#pragma once

#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobMouseControl.h"
#include "Korva/DataModel/GUIWidgets/Linear/TGUISkinParamLinearMeterGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// The knob's mouse handling with one addition: a press on the track away
// from the thumb first jumps the value to the pressed point, then drags
// relatively from there, all in one capture. Without slider graphics (the
// invisible slider) the whole widget is the track. GUI thread only.
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
  // The graphics may be null.
  CParamSliderMouseTarget(GUI::IMouseTarget* delegate, GUI::ILightWidget& widget, Controls::IParamControl& control,
                          CPushableWidgetState* pushed, CSkinParamLinearSliderGraphics* graphics,
                          System::ITimerProvider* timers)
      : CParamKnobMouseControl(delegate, widget, control, pushed, timers), m_graphics(graphics)
  {
  }

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
  // The position of a press, or -1 when it does not jump.
  double JumpPosition(const Core::C2DPoint& point);

  CSkinParamLinearSliderGraphics* m_graphics;
};
} // namespace Korva::DataModel::GUIWidgets
