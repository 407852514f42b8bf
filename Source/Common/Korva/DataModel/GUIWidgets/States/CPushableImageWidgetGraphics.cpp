/*
 * Shows one image per pushable state by letting the state's value choose the index in an inner
 * drawer. State changes reach the drawer through OnStateChanged, and its redraw event is listened
 * to here. The state is used by the destructor too, so it must outlive this object.
 */
#include "Korva/DataModel/GUIWidgets/States/CPushableImageWidgetGraphics.h"

namespace Korva::DataModel::GUIWidgets {
CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state)
    : m_state(state)
{
  // The slots are made before the current state is used as an index below.
  m_drawer.GetCatalog().SetCount(PushableWidget::kStatesCount);
  m_state.GetValueChangedEvent().AddListener(m_stateListener);
  m_drawer.GetRedrawEvent().AddListener(m_redrawForwarder);
  m_drawer.SetImageIndex(m_state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
  m_drawer.GetRedrawEvent().RemoveListener(&m_redrawForwarder);
  m_state.GetValueChangedEvent().RemoveListener(&m_stateListener);
}

void CPushableImageWidgetGraphics::SetSize(const Core::C2DSize& size)
{
  m_drawer.SetSize(size);
  // The base is named explicitly, as a plain SetSize would call this method again.
  C2DGraphicsBase::SetSize(size);
}

void CPushableImageWidgetGraphics::SetImage(int state, Graphics::ISharedImageResource* image,
                                            Graphics::I2DDrawer* mask)
{
  m_drawer.GetCatalog().SetImage(state, image, mask);
  // An image for another state needs no redraw until that state is entered.
  if (state == m_drawer.GetImageIndex())
    RedrawAll();
}

void CPushableImageWidgetGraphics::SizeToImages() { SetSize(m_drawer.GetMaxImageSize()); }

void CPushableImageWidgetGraphics::OnStateChanged() { m_drawer.SetImageIndex(m_state.GetValue()); }
} // namespace Korva::DataModel::GUIWidgets
