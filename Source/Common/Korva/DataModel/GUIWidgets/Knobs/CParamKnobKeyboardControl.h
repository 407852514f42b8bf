#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
class CFineEditDialogSlot;

// The keys of a knob, shared by sliders, invisible knobs and parameter
// texts: arrows step one position (Shift for fine), page keys five, "+" and
// "-" follow the reverse setting, "d" resets, "e" opens the fine edit
// dialog. A key's capture lasts until the key goes up or the focus goes.
// The enable switch is the skin's default-keys switch: while off, keys only
// go to the delegate. GUI thread only.
class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable
{
public:
  CParamKnobKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::ILightWidget& widget,
                            Controls::IParamControl& control);
  CParamKnobKeyboardControl(const CParamKnobKeyboardControl&) = delete;
  CParamKnobKeyboardControl& operator=(const CParamKnobKeyboardControl&) = delete;
  ~CParamKnobKeyboardControl() override;

  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;
  void OnFocusLost(const GUI::IEvent& event) override;

  void SetPixelRange(int pixels) { m_pixelRange = pixels; }
  double GetPixelRange() const { return m_pixelRange; }
  void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }
  CFineEditDialogSlot& GetFineEditDialog() { return *m_dialog; }

private:
  // Positions by units: steps, or pages of GetFixedFactor steps.
  void Step(double units);
  bool IsOwnKey(const GUI::IKeyEvent& event) const;

  bool m_fineEditEnabled = true;
  Controls::IParamControl& m_control;
  double m_pixelRange = 60.0;
  std::unique_ptr<CFineEditDialogSlot> m_dialog;
  GUI::ILightWidget& m_widget;
};
} // namespace Korva::DataModel::GUIWidgets
