/*
 * Keeps the pad's X and Y pixel ranges equal to the graphics' area inside the margins: the
 * constructor sets them once, then a size or margin change recomputes them until the destructor
 * detaches the listener.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CGUIImageParamJoystick.h"

namespace Korva::DataModel::GUIWidgets {
CGUIImageParamJoystick::CGUIImageParamJoystick(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z,
                                               System::ITimerProvider* timers)
    : TXYZPadWidget(x, y, z, timers)
{
  m_graphics.GetSizeChangedEvent().AddListener(m_rangesListener);
  m_graphics.GetMarginsChangedEvent().AddListener(m_rangesListener);
  UpdateRanges();
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
  m_graphics.GetMarginsChangedEvent().RemoveListener(&m_rangesListener);
  m_graphics.GetSizeChangedEvent().RemoveListener(&m_rangesListener);
}

void CGUIImageParamJoystick::UpdateRanges()
{
  const Core::C2DSize size = m_graphics.GetSize();
  // A width of 100 with a margin of 10 leaves a range of 80.
  SetXYRanges(size.width - 2 * m_graphics.GetHMargin(), size.height - 2 * m_graphics.GetVMargin());
}
} // namespace Korva::DataModel::GUIWidgets
