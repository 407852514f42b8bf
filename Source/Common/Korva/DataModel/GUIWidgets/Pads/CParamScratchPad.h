#pragma once

#include "Korva/DataModel/GUIWidgets/Pads/TXYZPadWidget.h"

namespace Korva::DataModel::GUIWidgets {
// An invisible area where a drag moves X and Y relative to its start and the
// wheel and "+" and "-" step Z. The pixel ranges are the skin's, 40 each by
// default. GUI thread only.
class CParamScratchPad : public TXYZPadWidget<CPadEmptyGraphics, CScratchPadMouseControl>
{
public:
  // Any may be null.
  CParamScratchPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z, System::ITimerProvider* timers)
      : TXYZPadWidget(x, y, z, timers)
  {
  }

  // Each sets the range of the mouse and the keyboard control together.
  void SetXPixelRange(int pixels);
  void SetYPixelRange(int pixels);
  void SetZPixelRange(int pixels);
  int GetXPixelRange() const;
  int GetYPixelRange() const;
  int GetZPixelRange() const;
};
} // namespace Korva::DataModel::GUIWidgets
