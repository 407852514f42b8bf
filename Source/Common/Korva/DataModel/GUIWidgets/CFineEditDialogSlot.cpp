#include "Korva/DataModel/GUIWidgets/CFineEditDialogSlot.h"

namespace Korva::DataModel::GUIWidgets {
// The dialog itself comes with the system widgets; until then the slot
// records the requests.
class CGUISysParamFineEditDialog
{
};

CFineEditDialogSlot::CFineEditDialogSlot(Controls::IParamControl& control) : m_control(control) {}

CFineEditDialogSlot::~CFineEditDialogSlot() = default;

void CFineEditDialogSlot::Open(GUI::ILightWidget&, const Core::C2DPoint& screenPoint)
{
  Close();
  ++m_opened;
  m_lastPoint = screenPoint;
}

bool CFineEditDialogSlot::IsOpen() const { return false; }

void CFineEditDialogSlot::Close() { m_dialog.reset(); }
} // namespace Korva::DataModel::GUIWidgets
