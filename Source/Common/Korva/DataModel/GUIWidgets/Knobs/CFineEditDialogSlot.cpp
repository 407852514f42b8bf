/*
 * Holds at most one fine edit dialog for a control.
 */
#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"

#include "Korva/DataModel/GUIWidgets/System/CGUISysParamFineEditDialog.h"

namespace Korva::DataModel::GUIWidgets {
CFineEditDialogSlot::CFineEditDialogSlot(Controls::IParamControl& control) : m_control(control) {}

// Defined here because deleting the dialog needs its full type, which the header only forward
// declares.
CFineEditDialogSlot::~CFineEditDialogSlot() = default;

void CFineEditDialogSlot::Open(GUI::ILightWidget& widget, const Core::C2DPoint& screenPoint)
{
  Close();
  // Counts requests: it rises whatever the dialog's own Open returns, as that result is dropped.
  ++m_opened;
  m_lastPoint = screenPoint;
  m_dialog = std::make_unique<CGUISysParamFineEditDialog>(m_control);
  (void)m_dialog->Open(widget.GetParentWindow(), screenPoint);
}

bool CFineEditDialogSlot::IsOpen() const { return m_dialog != nullptr && m_dialog->IsOpen(); }

void CFineEditDialogSlot::Close() { m_dialog.reset(); }
} // namespace Korva::DataModel::GUIWidgets
