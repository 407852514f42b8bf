#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
class CGUISysParamFineEditDialog;

// The fine edit dialog a control opened last: opening another deletes it
// first, and it goes with the slot. The control edited must outlive the
// slot. GUI thread only.
class CFineEditDialogSlot
{
public:
  explicit CFineEditDialogSlot(Controls::IParamControl& control);
  CFineEditDialogSlot(const CFineEditDialogSlot&) = delete;
  CFineEditDialogSlot& operator=(const CFineEditDialogSlot&) = delete;
  ~CFineEditDialogSlot();

  // A new dialog on the control, a child of the widget's window, at a point
  // in screen coordinates.
  void Open(GUI::ILightWidget& widget, const Core::C2DPoint& screenPoint);
  // The dialog's window is showing.
  bool IsOpen() const;
  void Close();
  // How often a dialog was asked for and where the last one was placed.
  int GetOpenCount() const { return m_opened; }
  Core::C2DPoint GetLastPoint() const { return m_lastPoint; }
  CGUISysParamFineEditDialog* GetDialog() const { return m_dialog.get(); }

private:
  Controls::IParamControl& m_control;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
  int m_opened = 0;
  Core::C2DPoint m_lastPoint;
};
} // namespace Korva::DataModel::GUIWidgets
