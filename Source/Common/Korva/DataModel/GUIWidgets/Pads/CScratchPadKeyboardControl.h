#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
class CFineEditDialogSlot;

// The keys of the XYZ pads: arrows step X and Y, page keys Y by pages, "+"
// and "-" step Z, "d" resets all three, "e" opens Z's fine edit dialog at
// the pad's centre. A key's captures last until it goes up, or until the
// focus goes (all three, so no gesture is left open). GUI thread only.
class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public Core::CEnable
{
public:
  CScratchPadKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::ILightWidget& widget, Controls::IParamControl& x,
                             Controls::IParamControl& y, Controls::IParamControl& z);
  CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
  CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;
  ~CScratchPadKeyboardControl() override;

  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;
  void OnFocusLost(const GUI::IEvent& event) override;

  void SetXPixelRange(double pixels) { m_xRange = pixels; }
  void SetYPixelRange(double pixels) { m_yRange = pixels; }
  void SetZPixelRange(double pixels) { m_zRange = pixels; }
  void SetFineEditDialogEnabled(bool enabled) { m_fineEditEnabled = enabled; }
  CFineEditDialogSlot& GetFineEditDialog() { return *m_dialog; }

private:
  void SetFine(bool fine);
  static void Step(Controls::IParamControl& control, double range, double count);
  void EndAll();
  static bool IsOwnKey(const GUI::IKeyEvent& event);

  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
  Controls::IParamControl& m_z;
  double m_xRange = 40.0;
  double m_yRange = 40.0;
  double m_zRange = 40.0;
  bool m_fineEditEnabled = true;
  std::unique_ptr<CFineEditDialogSlot> m_dialog;
};
} // namespace Korva::DataModel::GUIWidgets
