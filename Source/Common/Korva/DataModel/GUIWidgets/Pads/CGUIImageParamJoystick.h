#pragma once

#include "Korva/DataModel/GUIWidgets/Pads/CImageJoystickGraphics.h"
#include "Korva/DataModel/GUIWidgets/Pads/TXYZPadWidget.h"

namespace Korva::DataModel::GUIWidgets {
// The scratch pad with a thumb image at the point X and Y designate: the X
// and Y ranges are the area inside the margins, so a drag moves the thumb
// with the pointer and a key step moves it one pixel. GUI thread only.
class CGUIImageParamJoystick : public TXYZPadWidget<CImageJoystickGraphics, CScratchPadMouseControl>
{
public:
  CGUIImageParamJoystick(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z, System::ITimerProvider* timers);
  ~CGUIImageParamJoystick() override;

  CImageJoystickGraphics& GetJoystickGraphics() { return m_graphics; }

private:
  void UpdateRanges();

  Core::TCommand<CGUIImageParamJoystick> m_rangesListener{this, &CGUIImageParamJoystick::UpdateRanges};
};
} // namespace Korva::DataModel::GUIWidgets
