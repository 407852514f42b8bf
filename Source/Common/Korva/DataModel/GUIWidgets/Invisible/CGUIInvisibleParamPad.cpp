/*
 * Keeps a pad's X range equal to its width and its Y range equal to its height, from construction
 * on and after each size change.
 */
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamPad.h"

namespace Korva::DataModel::GUIWidgets {
CGUIInvisibleParamPad::CGUIInvisibleParamPad(ICaptureParam* x, ICaptureParam* y, ICaptureParam* z,
                                             System::ITimerProvider* timers)
    : TXYZPadWidget(x, y, z, timers)
{
  m_graphics.GetSizeChangedEvent().AddListener(m_sizeListener);
  UpdateRanges();
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad() { m_graphics.GetSizeChangedEvent().RemoveListener(&m_sizeListener); }

// A 300 by 200 pad gets ranges of 300 and 200.
void CGUIInvisibleParamPad::UpdateRanges()
{
  const Core::C2DSize size = m_graphics.GetSize();
  SetXYRanges(size.width, size.height);
}
} // namespace Korva::DataModel::GUIWidgets
