#pragma once

#include "Korva/DataModel/GUIWidgets/Pads/CScratchPadMouseControl.h"

namespace Korva::DataModel::GUIWidgets {
// The click pad's mouse: a press first jumps X and Y to the pressed point
// (y growing upwards), then drags as the scratch pad does. GUI thread only.
class CParamPadMouseTarget : public CScratchPadMouseControl
{
public:
  using CScratchPadMouseControl::CScratchPadMouseControl;

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
};
} // namespace Korva::DataModel::GUIWidgets
