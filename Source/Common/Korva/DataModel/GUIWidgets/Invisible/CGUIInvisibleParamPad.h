#pragma once

#include "Korva/DataModel/GUIWidgets/Pads/CParamPadMouseTarget.h"
#include "Korva/DataModel/GUIWidgets/Pads/TXYZPadWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A click pad: a click jumps X and Y to the clicked point, then drags as the
// scratch pad; the X and Y ranges are the pad's width and height. GUI
// thread only.
class CGUIInvisibleParamPad : public TXYZPadWidget<CPadEmptyGraphics, CParamPadMouseTarget>
{
public:
  CGUIInvisibleParamPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z, System::ITimerProvider* timers);
  ~CGUIInvisibleParamPad() override;

private:
  void UpdateRanges();

  Core::TCommand<CGUIInvisibleParamPad> m_sizeListener{this, &CGUIInvisibleParamPad::UpdateRanges};
};
} // namespace Korva::DataModel::GUIWidgets
