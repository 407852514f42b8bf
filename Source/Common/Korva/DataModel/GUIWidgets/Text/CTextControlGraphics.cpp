/*
 * Wraps a text drawer so that its colour follows a widget state. Listeners carry the drawer's
 * redraws and size changes outward and the state's changes inward; the destructor removes them
 * before the members go.
 */
#include "Korva/DataModel/GUIWidgets/Text/CTextControlGraphics.h"

namespace Korva::DataModel::GUIWidgets {
CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>& text, CPushableWidgetState& state,
                                           bool autoSize)
    : m_drawer(text, autoSize), m_state(state)
{
  m_drawer.GetRedrawEvent().AddListener(m_redrawForwarder);
  m_drawer.GetSizeChangedEvent().AddListener(m_sizeListener);
  m_state.GetValueChangedEvent().AddListener(m_stateListener);
  // Listeners hear only later changes, so the present size and colour are taken over here.
  C2DGraphicsBase::SetSize(m_drawer.GetSize());
  m_drawer.SetTextColor(m_colours[m_state.GetValue()]);
}

CTextControlGraphics::~CTextControlGraphics()
{
  m_state.GetValueChangedEvent().RemoveListener(&m_stateListener);
  m_drawer.GetSizeChangedEvent().RemoveListener(&m_sizeListener);
  m_drawer.GetRedrawEvent().RemoveListener(&m_redrawForwarder);
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
  m_drawer.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetStateTextColor(int state, const Core::CColor& colour)
{
  // An index outside the states is ignored; the range test must come first, since it guards the
  // array access beside it.
  if (state < 0 || state >= PushableWidget::kStatesCount || m_colours[state] == colour)
    return;
  m_colours[state] = colour;
  if (state == m_state.GetValue())
    m_drawer.SetTextColor(colour);
}

void CTextControlGraphics::OnStateChanged() { m_drawer.SetTextColor(m_colours[m_state.GetValue()]); }
} // namespace Korva::DataModel::GUIWidgets
